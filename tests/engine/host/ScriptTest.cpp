#include "engine/host/Script.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "engine/host/ScriptError.h"

namespace eng::host {
namespace {

using Kind = ScriptCommand::Kind;

TEST(Script, ReadsEveryCommandWithItsArguments) {
    const Script script = Script::fromString(R"(# a comment line
wait 3
wait-until //Home/Search shown 2.5

tap /Canvas/Home/Search
drag //List 0 -400
pinch //Photo 1.5
type //Search "hello world"
key back
pick /tmp/photo.jpg
dialog "Not now"
expect-log "catalogue ready"
expect-toast Saved
screenshot out.png
quit
)",
                                             "t.script");
    const auto& c = script.commands();
    ASSERT_EQ(c.size(), 13u);
    EXPECT_EQ(c[0].kind, Kind::Wait);
    EXPECT_EQ(c[0].frames, 3);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[1].kind, Kind::WaitUntil);
    EXPECT_EQ(c[1].path->text(), "//Home/Search");
    EXPECT_TRUE(c[1].path->searchesAnywhere());
    EXPECT_EQ(c[1].condition, ScriptCommand::Condition::Shown);
    EXPECT_DOUBLE_EQ(c[1].seconds, 2.5);
    EXPECT_EQ(c[2].kind, Kind::Tap);
    EXPECT_EQ(c[2].line, 5);
    EXPECT_FALSE(c[2].path->searchesAnywhere());
    EXPECT_EQ(c[3].kind, Kind::Drag);
    EXPECT_FLOAT_EQ(c[3].delta.y, -400.0f);
    EXPECT_EQ(c[4].kind, Kind::Pinch);
    EXPECT_DOUBLE_EQ(c[4].factor, 1.5);
    EXPECT_EQ(c[5].kind, Kind::Type);
    EXPECT_EQ(c[5].text, "hello world");
    EXPECT_EQ(c[6].kind, Kind::Key);
    EXPECT_EQ(c[6].text, "back");
    EXPECT_EQ(c[7].kind, Kind::Pick);
    EXPECT_EQ(c[7].text, "/tmp/photo.jpg");
    EXPECT_EQ(c[8].kind, Kind::Dialog);
    EXPECT_EQ(c[8].text, "Not now");
    EXPECT_EQ(c[9].kind, Kind::ExpectLog);
    EXPECT_EQ(c[10].kind, Kind::ExpectToast);
    EXPECT_EQ(c[11].kind, Kind::Screenshot);
    EXPECT_EQ(c[12].kind, Kind::Quit);
}

TEST(Script, TokensKeepQuotedSpacesAndEscapes) {
    const std::vector<std::string> expected{"type", "//Field", "say \"hi\" \\ bye", ""};
    EXPECT_EQ(Script::tokenize(R"(type  //Field "say \"hi\" \\ bye" "")"), expected);
    EXPECT_EQ(Script::tokenize("  tap\t/A  "), (std::vector<std::string>{"tap", "/A"}));
}

struct BadLine {
    const char* line;
    const char* reason;  // a fragment of the message
};

// Shown as the test's parameter, so a failing case names its line.
void PrintTo(const BadLine& c, std::ostream* os) {
    *os << c.line;
}

class ScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptErrors, NameTheFileLineAndReason) {
    const BadLine& c = GetParam();
    try {
        Script::fromString(std::string("wait 1\n") + c.line + "\n", "bad.script");
        FAIL() << "accepted: " << c.line;
    } catch (const ScriptError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("bad.script:2: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptErrors,
    ::testing::Values(
        BadLine{"jump //A", "unknown command \"jump\""}, BadLine{"wait", "usage: wait FRAMES"},
        BadLine{"wait -1", "whole number"}, BadLine{"wait 2.5", "whole number"},
        BadLine{"wait 1 2", "usage"},
        BadLine{"wait-until //A visible 2", "shown, hidden, exists or gone"},
        BadLine{"wait-until //A shown soon", "SECONDS must be a number"},
        BadLine{"wait-until //A shown -1", "not be negative"},
        BadLine{"tap Canvas/A", "must start with / or //"}, BadLine{"tap //", "names no object"},
        BadLine{"tap /A//B", "empty name"}, BadLine{"drag //A 10", "usage: drag PATH DX DY"},
        BadLine{"drag //A 10 x", "DY must be a number"}, BadLine{"pinch //A 0", "greater than 0"},
        BadLine{"pinch //A inf", "FACTOR must be a number"},
        BadLine{"type //A", "usage: type PATH TEXT"},
        BadLine{"type //A \"open", "unterminated quote"},
        BadLine{"type //A a\"b\"", "quote may only start"},
        BadLine{"key home", "unknown key \"home\""},
        BadLine{"expect-share", "usage: expect-share TEXT"},
        BadLine{"expect-text //Lyric", "usage: expect-text PATH TEXT"},
        BadLine{"expect-image //A 10 10", "usage: expect-image PATH WIDTH HEIGHT #RRGGBB"},
        BadLine{"expect-image //A 10 10 red", "#RRGGBB"},
        BadLine{"expect-image //A 10 10 #12345G", "#RRGGBB"},
        BadLine{"expect-image //A -1 10 #123456", "WIDTH must be a whole number"},
        BadLine{"mark-textures now", "usage: mark-textures"},
        BadLine{"screenshot out.jpg", "must end in .png"}, BadLine{"quit now", "usage: quit"}));

TEST(Script, MissingFileIsAScriptError) {
    EXPECT_THROW(Script::fromFile("/nonexistent/zorvik.script"), ScriptError);
}

}  // namespace
}  // namespace eng::host
