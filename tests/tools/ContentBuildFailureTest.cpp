// zorvik-content build on a tiny source tree: it builds as it stands, and each single fault in a
// source makes the build fail with exit 1, the faulty file and the reason, and write nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/tools/ChildProcess.h"
#include "tests/tools/TempFolder.h"

namespace zorvik::content {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing::ChildProcess;
using testing::TempFolder;

ChildProcess::Result build(const fs::path& source, const fs::path& out) {
    return ChildProcess::run({ZORVIK_CONTENT_TOOL, "build", source.string(), out.string()});
}

Json category(const std::string& name, const std::string& icon) {
    return {{"name", name}, {"icon", icon}, {"glyph", "star"}, {"colors", {"#112233", "#445566"}}};
}

// One template, one library song, no effects or lyrics themes.
void writeTinySource(const fs::path& root) {
    const auto put = [&](const std::string& file, const Json& json) {
        TempFolder::write(root / file, json.dump(2));
    };
    put("home.json", {{"categories", {category("New", "new.png")}}, {"templates", {"one"}}});
    put("templates/one/template.json",
        {{"name", "One"},
         {"category", "New"},
         {"thumbnail", "one.jpg"},
         {"archive", "one.zip"},
         {"bundle", "one_theme"},
         {"colors", {"#AA0000", "#0000AA"}},
         {"song", {{"bpm", 120}, {"bars", 2}, {"key", "A"}, {"mode", "minor"}}},
         {"lyrics", "lyrics.json"},
         {"theme", {{"folder", "templates/one/theme"}, {"backdrop", "backdrop.png"}}}});
    put("templates/one/lyrics.json", {{"_LyricalContent",
                                       {{{"Lyrics", "first"}, {"LyricsTime", 1.5}},
                                        {{"Lyrics", "second"}, {"LyricsTime", "3.0"}}}}});
    put("templates/one/theme/prefab.json",
        {{"name", "one_theme"},
         {"components", {{{"type", "Image"}, {"fields", {{"sprite", "backdrop.png"}}}}}}});
    put("music.json", {{"categories", {category("Love", "love.png")}}, {"songs", {"tune"}}});
    put("music/tune/song.json", {{"name", "Tune"},
                                 {"category", "Love"},
                                 {"archive", "tune.zip"},
                                 {"song", {{"bpm", 100}, {"bars", 2}}},
                                 {"lyrics", "lyrics.lrc"}});
    TempFolder::write(root / "music/tune/lyrics.lrc",
                      "[ar:nobody]\n[00:01.00]la\n[00:03.50]la la\n");
    put("magic.json", {{"categories", Json::array()}, {"effects", Json::array()}});
    put("lyrics_themes.json", {{"themes", Json::array()}});
}

void editJson(const fs::path& file, const std::function<void(Json&)>& edit) {
    Json json = Json::parse(TempFolder::read(file));
    edit(json);
    TempFolder::write(file, json.dump(2));
}

TEST(ContentBuildTest, TheTinySourceBuildsAndValidates) {
    TempFolder folder;
    writeTinySource(folder / "src");
    const ChildProcess::Result built = build(folder / "src", folder / "out");
    ASSERT_EQ(built.exitCode, 0) << built.err;
    EXPECT_TRUE(fs::is_regular_file(folder / "out/uploads/json/homecontents.json"));
    EXPECT_TRUE(fs::is_regular_file(folder / "out/uploads/music/music_contents/tune.zip"));
    const ChildProcess::Result valid =
        ChildProcess::run({ZORVIK_CONTENT_TOOL, "validate", (folder / "out").string()});
    EXPECT_EQ(valid.exitCode, 0) << valid.err;
}

TEST(ContentBuildTest, RemovedSourcesDisappearFromTheTreeOnRebuild) {
    TempFolder folder;
    writeTinySource(folder / "src");
    TempFolder::write(folder / "out/unrelated.txt", "kept");
    ASSERT_EQ(build(folder / "src", folder / "out").exitCode, 0);
    editJson(folder / "src/music.json", [](Json& json) { json["songs"] = Json::array(); });
    const ChildProcess::Result rebuilt = build(folder / "src", folder / "out");
    ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.err;
    EXPECT_FALSE(fs::exists(folder / "out/uploads/music/music_contents/tune.zip"));
    EXPECT_TRUE(fs::exists(folder / "out/uploads/music/music_contents/one.zip"));
    EXPECT_TRUE(fs::exists(folder / "out/unrelated.txt"));
}

struct BrokenSource {
    const char* what;
    const char* file;  // the source file the message must name
    std::function<void(const fs::path& root)> breakIt;
    const char* reason;
};

std::function<void(const fs::path&)> editing(const char* file, std::function<void(Json&)> edit) {
    return [file, edit](const fs::path& root) { editJson(root / file, edit); };
}

const char* const kTemplate = "templates/one/template.json";
const char* const kLyrics = "templates/one/lyrics.json";
const char* const kPrefab = "templates/one/theme/prefab.json";

// Gives the tiny theme an animator whose controller holds `clip` and lists `parameters`.
std::function<void(const fs::path&)> animatedTheme(const std::string& clip,
                                                   const std::string& parameters) {
    return [clip, parameters](const fs::path& root) {
        const fs::path theme = root / "templates/one/theme";
        editJson(theme / "prefab.json", [](Json& j) {
            j["components"].push_back(
                {{"type", "Animator"}, {"fields", {{"controller", "theme.controller.json"}}}});
            j["children"] = Json::array({{{"name", "Frame"}}});
        });
        TempFolder::write(theme / "intro.anim.json", clip);
        TempFolder::write(theme / "theme.controller.json",
                          R"({"parameters": )" + parameters + R"(, "clips": ["intro.anim.json"],
                              "layers": [{"states": [{"name": "S", "clip": "LyricIn"}]}]})");
    };
}

TEST(ContentBuildTest, EachFaultNamesItsFileAndReasonAndWritesNothing) {
    const std::vector<BrokenSource> cases{
        {"no thumbnail", kTemplate, editing(kTemplate, [](Json& j) { j.erase("thumbnail"); }),
         "\"thumbnail\" is missing"},
        {"thumbnail picture missing", kTemplate,
         editing(kTemplate, [](Json& j) { j["thumbnailImage"] = "art.jpg"; }),
         "thumbnail picture \"art.jpg\" is missing"},
        {"decreasing lyrics times", kLyrics,
         editing(kLyrics, [](Json& j) { j["_LyricalContent"][1]["LyricsTime"] = 1.0; }),
         "lyrics times decrease"},
        {"lyrics time not a number", kLyrics,
         editing(kLyrics, [](Json& j) { j["_LyricalContent"][0]["LyricsTime"] = "1,5"; }),
         "not a decimal number"},
        {"lyrics past the song's end", kLyrics,
         editing(kLyrics, [](Json& j) { j["_LyricalContent"][1]["LyricsTime"] = 9.0; }),
         "after the song"},
        {"decreasing LRC stamps", "music/tune/lyrics.lrc",
         [](const fs::path& root) {
             TempFolder::write(root / "music/tune/lyrics.lrc", "[00:02.00]b\n[00:01.00]a\n");
         },
         "lyrics times decrease"},
        {"archive escaping its folder", kTemplate,
         editing(kTemplate, [](Json& j) { j["archive"] = "../escape.zip"; }),
         "not a safe file name"},
        {"bundle with a backslash", kTemplate,
         editing(kTemplate, [](Json& j) { j["bundle"] = "a\\b"; }), "not a safe file name"},
        {"thumbnail with a NUL", kTemplate,
         editing(kTemplate, [](Json& j) { j["thumbnail"] = std::string("a\0b.jpg", 7); }), "NUL"},
        {"template folder outside the source", "home.json",
         editing("home.json", [](Json& j) { j["templates"][0] = ".."; }), "not a safe file name"},
        {"theme folder outside the source", kTemplate,
         editing(kTemplate, [](Json& j) { j["theme"]["folder"] = "../elsewhere"; }),
         "must stay inside the source tree"},
        {"unknown category", kTemplate, editing(kTemplate, [](Json& j) { j["category"] = "new"; }),
         "category \"new\" is not in the category list"},
        {"song in an unknown category", "music/tune/song.json",
         editing("music/tune/song.json", [](Json& j) { j["category"] = "Rock"; }),
         "category \"Rock\""},
        {"name the app would garble", kTemplate,
         editing(kTemplate, [](Json& j) { j["name"] = "Caf\u00e9"; }), "must be ASCII"},
        {"prefab root named otherwise", kPrefab,
         editing(kPrefab, [](Json& j) { j["name"] = "other"; }),
         "the root object is named \"other\""},
        {"prefab asset missing", kPrefab,
         editing(kPrefab, [](Json& j) { j["components"][0]["fields"]["sprite"] = "missing.png"; }),
         "\"missing.png\" is not in the theme folder"},
        {"clip aiming at a missing object", "templates/one/theme/intro.anim.json",
         animatedTheme(R"({"name": "LyricIn", "curves": [{"path": "Frame/Heart",
             "type": "RectTransform", "property": "localScale.x", "keys": [[0, 1]]}]})",
                       R"([{"name": "LyricIn", "type": "trigger"}])"),
         "/curves/0: no object \"Frame/Heart\" under \"one_theme\""},
        {"entrance clip without its trigger", "templates/one/theme/theme.controller.json",
         animatedTheme(R"({"name": "LyricIn", "curves": [{"path": "Frame",
             "type": "RectTransform", "property": "localScale.x", "keys": [[0, 1]]}]})",
                       "[]"),
         "\"LyricIn\" needs a trigger of the same name"},
        {"archive name used twice", "music/tune/song.json",
         editing("music/tune/song.json", [](Json& j) { j["archive"] = "one.zip"; }),
         "also used by"},
        {"song too long", kTemplate, editing(kTemplate, [](Json& j) { j["song"]["bars"] = 500; }),
         "bars"},
        {"malformed JSON", "home.json",
         [](const fs::path& root) { TempFolder::write(root / "home.json", "{\"categories\": ["); },
         "not valid JSON"},
    };
    for (const BrokenSource& broken : cases) {
        SCOPED_TRACE(broken.what);
        TempFolder folder;
        writeTinySource(folder / "src");
        broken.breakIt(folder / "src");
        const ChildProcess::Result result = build(folder / "src", folder / "out");
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find((folder / "src" / broken.file).string()), std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find(broken.reason), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(folder / "out/uploads")) << "a failed build wrote files";
    }
}

}  // namespace
}  // namespace zorvik::content
