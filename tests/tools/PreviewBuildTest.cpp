// The templates' preview videos of a content build, made by the real `zorvik make` from a copy
// of the sample content cut down to two templates: rendered once, taken from the cache while
// nothing that shapes them changes, rendered again only for the template whose sources changed,
// and checked by validate.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/tools/ChildProcess.h"
#include "tests/tools/TempFolder.h"

namespace zorvik::content {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::TempFolder;

const fs::path kPreviews = fs::path("uploads") / "previewvideo" / "home_contents";

class PreviewBuild : public ::testing::Test {
  protected:
    void SetUp() override {
        const ChildProcess::Result photos =
            ChildProcess::run({ZORVIK_SOURCE_DIR "/scripts/sample-photos"});
        if (photos.exitCode != 0) {
            GTEST_SKIP() << "no sample photos: " << photos.err;
        }
        photo_ = photos.out.substr(0, photos.out.find('\n'));
        fs::copy(ZORVIK_SOURCE_DIR "/content", content(), fs::copy_options::recursive);
        nlohmann::json home = nlohmann::json::parse(TempFolder::read(content() / "home.json"));
        home["templates"] = {"golden_hour", "velvet_sky"};
        TempFolder::write(content() / "home.json", home.dump(2));
    }

    fs::path content() const { return folder_ / "content"; }
    fs::path site() const { return folder_ / "site"; }

    ChildProcess::Result build() {
        return ChildProcess::run({ZORVIK_CONTENT_TOOL, "build", content().string(), site().string(),
                                  "--app", ZORVIK_APP, "--preview-photo", photo_, "--preview-jobs",
                                  "2"});
    }
    ChildProcess::Result validate() {
        return ChildProcess::run(
            {ZORVIK_CONTENT_TOOL, "validate", site().string(), "--require-previews"});
    }

    TempFolder folder_;
    std::string photo_;
};

TEST_F(PreviewBuild, PreviewsAreRenderedOnceAndAgainOnlyForTheTemplateThatChanged) {
    const ChildProcess::Result first = build();
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("previews rendered 2, reused 0"), std::string::npos) << first.out;
    for (const char* bundle : {"golden_hour_theme", "velvet_sky_theme"}) {
        EXPECT_TRUE(fs::is_regular_file(site() / kPreviews / bundle)) << bundle;
    }
    const ChildProcess::Result valid = validate();
    EXPECT_EQ(valid.exitCode, 0) << valid.err;
    // A preview is the template's first 8 s at 360 x 640.
    const ChildProcess::Result probe =
        ChildProcess::run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                           "stream=width,height,duration", "-of", "json",
                           (site() / kPreviews / "velvet_sky_theme").string()});
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    const nlohmann::json stream = nlohmann::json::parse(probe.out)["streams"].at(0);
    EXPECT_EQ(stream["width"], 360);
    EXPECT_EQ(stream["height"], 640);
    EXPECT_NEAR(std::stod(stream["duration"].get<std::string>()), 8.0, 0.1);

    const ChildProcess::Result again = build();
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("previews rendered 0, reused 2"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("files changed 0"), std::string::npos) << again.out;

    const fs::path lyrics = content() / "templates" / "velvet_sky" / "lyrics.json";
    std::string text = TempFolder::read(lyrics);
    text.replace(text.find("\"Lyrics\": \"") + 11, 0, "Oh, ");
    TempFolder::write(lyrics, text);
    const std::string before = TempFolder::read(site() / kPreviews / "golden_hour_theme");
    const ChildProcess::Result changed = build();
    ASSERT_EQ(changed.exitCode, 0) << changed.err;
    EXPECT_NE(changed.out.find("previews rendered 1, reused 1"), std::string::npos) << changed.out;
    EXPECT_EQ(TempFolder::read(site() / kPreviews / "golden_hour_theme"), before)
        << "the unchanged template keeps its preview";
    EXPECT_TRUE(fs::is_directory(folder_ / "site.cache" / "previews"));
    EXPECT_FALSE(fs::exists(folder_ / "site.cache" / "previews" / "work"))
        << "the makes' scratch folder goes";

    // validate names a preview that is cut short and one that is missing.
    const fs::path golden = site() / kPreviews / "golden_hour_theme";
    TempFolder::write(golden, TempFolder::read(golden).substr(0, 2000));
    fs::remove(site() / kPreviews / "velvet_sky_theme");
    const ChildProcess::Result damaged = validate();
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_NE(damaged.err.find("golden_hour_theme: preview video:"), std::string::npos)
        << damaged.err;
    EXPECT_NE(damaged.err.find("velvet_sky_theme is missing"), std::string::npos) << damaged.err;
}

}  // namespace
}  // namespace zorvik::content
