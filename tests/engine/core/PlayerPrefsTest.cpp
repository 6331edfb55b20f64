#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"

namespace {

namespace fs = std::filesystem;

class PlayerPrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("zorvik-prefs-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        file_ = (dir_ / "prefs.json").string();
    }
    void TearDown() override {
        eng::PlayerPrefs::close();
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::string file_;
};

TEST_F(PlayerPrefsTest, EverySetIsOnDiskAndSurvivesReopening) {
    eng::PlayerPrefs::open(file_);
    eng::PlayerPrefs::SetString("EnterName", "Asha");
    eng::PlayerPrefs::SetInt("count", 7);
    EXPECT_FALSE(fs::exists(file_ + ".tmp"));

    std::ifstream in(file_);
    const auto onDisk = nlohmann::json::parse(in);
    EXPECT_EQ(onDisk["EnterName"], "Asha");
    EXPECT_EQ(onDisk["count"], 7);

    eng::PlayerPrefs::close();
    eng::PlayerPrefs::open(file_);
    EXPECT_EQ(eng::PlayerPrefs::GetString("EnterName"), "Asha");
    EXPECT_EQ(eng::PlayerPrefs::GetInt("count"), 7);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("EnterName", -1), -1);  // wrong kind gives the default
    EXPECT_EQ(eng::PlayerPrefs::GetString("missing", "dflt"), "dflt");
    eng::PlayerPrefs::DeleteKey("count");
    EXPECT_FALSE(eng::PlayerPrefs::HasKey("count"));
}

TEST_F(PlayerPrefsTest, CorruptFileIsReportedKeptAsideAndReplaced) {
    fs::create_directories(dir_);
    std::ofstream(file_) << "{\"EnterName\": \"half";
    eng::Log::Capture log;
    eng::PlayerPrefs::open(file_);
    EXPECT_TRUE(log.contains(eng::Log::Level::Error, file_));
    EXPECT_TRUE(fs::exists(file_ + ".corrupt"));
    EXPECT_FALSE(eng::PlayerPrefs::HasKey("EnterName"));

    eng::PlayerPrefs::SetString("EnterName", "Name");
    std::ifstream in(file_);
    EXPECT_EQ(nlohmann::json::parse(in)["EnterName"], "Name");
}

// Files that are not settings, whatever their syntax: each is set aside at the first start, and
// the next set writes a fresh file (a deeply nested one used to overflow the stack on that write,
// at every start).
TEST_F(PlayerPrefsTest, FilesThatAreNotSettingsAreSetAsideAndTheNextSetWorks) {
    struct Case {
        const char* what;
        std::string text;
    };
    constexpr int kDeep = 200'000;
    const std::vector<Case> cases = {
        {"a list", "[1, 2]"},
        {"nested arrays under a key",
         "{\"EnterName\": " + std::string(kDeep, '[') + std::string(kDeep, ']') + "}"},
        {"nested arrays alone", std::string(kDeep, '[') + std::string(kDeep, ']')},
        {"nested objects",
         [] {
             std::string text;
             for (int i = 0; i < kDeep; ++i) {
                 text += "{\"a\":";
             }
             return text + "1" + std::string(kDeep, '}');
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::PlayerPrefs::close();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(file_) << c.text;
        eng::Log::Capture log;
        eng::PlayerPrefs::open(file_);
        EXPECT_TRUE(log.contains(eng::Log::Level::Error, file_));
        EXPECT_TRUE(fs::exists(file_ + ".corrupt"));
        EXPECT_FALSE(eng::PlayerPrefs::HasKey("EnterName"));
        eng::PlayerPrefs::SetString("EnterName", "Name");
        std::ifstream in(file_);
        EXPECT_EQ(nlohmann::json::parse(in)["EnterName"], "Name");
    }
}

// A settings file an older run wrote with a nested value of ordinary depth still reads.
TEST_F(PlayerPrefsTest, OrdinaryNestingStillReads) {
    fs::create_directories(dir_);
    std::ofstream(file_) << R"({"EnterName": "Asha", "extra": {"list": [[1, 2], [3]]}})";
    eng::PlayerPrefs::open(file_);
    EXPECT_EQ(eng::PlayerPrefs::GetString("EnterName"), "Asha");
    EXPECT_FALSE(fs::exists(file_ + ".corrupt"));
}

}  // namespace
