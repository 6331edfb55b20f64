// The templates' own videos in the real program on the bundled sample site: a template's preview
// plays on the home screen, and Neon Nights' background video shows its light streaks keyed over
// the theme, in the editor and in a recording.
#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/ContentServerProcess.h"
#include "tests/e2e/ZorvikE2ETest.h"

namespace zorvik::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNeonNights = "Neon Nights";
constexpr const char* kBundle = "neon_nights_theme";
constexpr const char* kVideoEntry = "light_streaks.mp4";

// A pixel the chroma key should have removed: the build's key colour, pure green, or near it.
bool isKeyGreen(const Rgb& c) {
    return c.g > 170 && c.r < 90 && c.b < 90;
}

struct FrameComparison {
    int keyGreen = 0;   // pixels of the key colour left in the first frame
    int differing = 0;  // pixels that differ clearly between the two frames
    int total = 0;
};

FrameComparison compare(const eng::render::Texture& with, const eng::render::Texture& without) {
    FrameComparison result;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const Rgb a = pixel(with, x, y);
            const Rgb b = pixel(without, x, y);
            result.keyGreen += isKeyGreen(a) || isKeyGreen(b) ? 1 : 0;
            const int distance = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            result.differing += distance > 60 ? 1 : 0;
            ++result.total;
        }
    }
    return result;
}

// Puts file in the place of an archive's entry, stored as the build stores videos.
void replaceEntry(const fs::path& archive, const std::string& name, const fs::path& file) {
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), 0, &error);
    ASSERT_NE(zip, nullptr) << archive;
    const zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
    zip_source_t* source = zip_source_file(zip, file.c_str(), 0, -1);
    const bool replaced = index >= 0 && source != nullptr &&
                          zip_file_replace(zip, static_cast<zip_uint64_t>(index), source, 0) == 0;
    if (!replaced && source != nullptr) {
        zip_source_free(source);
    }
    if (replaced) {
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    const bool closed = zip_close(zip) == 0;
    if (!closed) {
        zip_discard(zip);
    }
    EXPECT_TRUE(replaced && closed) << archive << ": " << name << " not replaced";
}

class TemplateVideoE2E : public ZorvikE2ETest {
  protected:
    std::shared_ptr<eng::render::Texture> load(const fs::path& png) {
        const auto decoded = eng::render::ImageCodec::decodeFile(png.string());
        EXPECT_TRUE(decoded) << png;
        return decoded.texture;
    }
    int sh(const std::string& command) { return std::system(command.c_str()); }

    // A copy of the sample site whose Neon Nights bundle carries a video of the key colour only,
    // as long as the real one: everything else about the template is the same.
    fs::path siteWithBlankVideo() {
        const fs::path site = dir / "blank-site";
        fs::copy(ZORVIK_SAMPLE_SITE_DIR, site, fs::copy_options::recursive);
        const fs::path bundle = site / "uploads" / "android" / "magic_contents" / kBundle;
        const fs::path work = dir / "blank-video";
        fs::create_directories(work);
        const fs::path blank = work / "blank.mp4";
        const std::string command =
            "ffmpeg -y -v error -f lavfi -i color=c=0x00FF00:s=360x640:r=30:d=24 -f lavfi -i "
            "anullsrc=r=48000:cl=mono -t 24 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a "
            "aac '" +
            blank.string() + "'";
        EXPECT_EQ(sh(command), 0) << command;
        replaceEntry(bundle, kVideoEntry, blank);
        return site;
    }

    // The editor with Neon Nights open and playing, as the screen shows it 2 s in.
    fs::path editorShot(const std::string& server, const std::string& name) {
        const std::string tile = std::string("\"//SearchCategory_ContentScroll/") +
                                 "GridWithNameElements2/Content/CellViewRow/" + kNeonNights +
                                 "/ActionButton\"";
        const fs::path shot = dir / (name + ".png");
        const fs::path script = write(name + ".script", R"(wait-until //mainScreen shown 10
wait-until //loadingScreen gone 30
type //searchExistingVideoNameInput ")" + std::string(kNeonNights) +
                                                            R"("
wait-until )" + tile + R"( shown 10
tap )" + tile + R"(
wait-until //downLoadVideoDataPopup shown 10
wait-until //downLoadVideoDataPopup gone 60
wait-idle 20
tap )" + tile + R"(
wait-until //videoEditingScreen shown 30
wait-until //loadingScreen gone 30
wait-idle 20
wait 60
screenshot )" + shot.string() + R"(
quit
)");
        const fs::path data = dir / (name + "-data");
        const int code =
            ChildProcess::run({kZorvik.string(), "--data-dir", data.string(), "--videos-dir",
                               (dir / (name + "-videos")).string(), "--headless", "--server",
                               server, "--script", script.string()},
                              {}, dir / (name + ".log"));
        EXPECT_EQ(code, 0) << readFile(dir / (name + ".log"));
        return shot;
    }

    // A 2 s recording of Neon Nights, its frame at 1.5 s as a picture.
    fs::path recordedFrame(const std::string& server, const std::string& name) {
        const fs::path video = dir / (name + ".mp4");
        std::vector<std::string> argv{kZorvik.string(), "make",
                                      "--template",     kNeonNights,
                                      "--photo",        photo_,
                                      "--server",       server,
                                      "--data-dir",     (dir / (name + "-data")).string(),
                                      "--videos-dir",   (dir / (name + "-videos")).string(),
                                      "--out",          video.string(),
                                      "--seconds",      "2",
                                      "--quiet"};
        const int code = ChildProcess::run(argv, {}, dir / (name + ".log"));
        EXPECT_EQ(code, 0) << readFile(dir / (name + ".log"));
        const fs::path frame = dir / (name + ".png");
        const std::string command = "ffmpeg -y -v error -ss 1.5 -i '" + video.string() +
                                    "' -frames:v 1 '" + frame.string() + "'";
        EXPECT_EQ(sh(command), 0) << command;
        return frame;
    }

    std::string photo_;
};

TEST_F(TemplateVideoE2E, OnTheHomeScreenATappedThumbnailPlaysItsPreviewAndBackLeavesIt) {
    if (!ZORVIK_SITE_HAS_PREVIEWS) {
        GTEST_SKIP() << "this build's sample site has no preview videos (ZORVIK_SITE_PREVIEWS)";
    }
    const std::string thumbnail =
        "\"//Love_ContentScroll/Content/CellViewRow/Golden Hour/Thumbnail\"";
    const fs::path shot = dir / "preview.png";
    const fs::path script = write("preview.script", R"(wait-until //mainScreen shown 10
wait-until //loadingScreen gone 30
tap //Love
wait-until )" + thumbnail + R"( shown 10
tap )" + thumbnail + R"(
wait-until //VideoPreviewScreen/mediaPlayerScreen shown 10
wait-until //VideoPreviewScreen/previewLoadingScreen hidden 30
wait-until //VideoPreviewScreen/previewControlScreen shown 5
expect-text //VideoPreviewScreen/previewControlScreen/BottomBar/endTime "0:08"
wait 45
screenshot )" + shot.string() + R"(
tap //VideoPreviewScreen/previewControlScreen/TopBar/BackButton
wait-until //VideoPreviewScreen/mediaPlayerScreen hidden 5
wait-until //mainScreen shown 5
quit
)");
    ASSERT_EQ(runZorvik({"--headless", "--script", script.string()}, "run.log",
                        {{"ZORVIK_SERVER_URL", ""}}),
              0)
        << log;
    // The preview's picture fills the player: a recording of the template, not a blank screen.
    const auto frame = load(shot);
    ASSERT_TRUE(frame);
    int distinct = 0;
    const Rgb first = pixel(*frame, frame->width() / 2, frame->height() / 4);
    for (int y = frame->height() / 4; y < frame->height() * 3 / 4; y += 16) {
        for (int x = 16; x < frame->width() - 16; x += 16) {
            const Rgb c = pixel(*frame, x, y);
            distinct +=
                std::abs(c.r - first.r) + std::abs(c.g - first.g) + std::abs(c.b - first.b) > 30
                    ? 1
                    : 0;
        }
    }
    EXPECT_GT(distinct, 50) << "the player shows a picture with something in it";
}

// "Use this template" on a template's preview does what its tile's button does: the first time it
// downloads the template, the next time it opens it in the editor.
TEST_F(TemplateVideoE2E, UseThisTemplateOnThePreviewDownloadsThenOpensIt) {
    if (!ZORVIK_SITE_HAS_PREVIEWS) {
        GTEST_SKIP() << "this build's sample site has no preview videos (ZORVIK_SITE_PREVIEWS)";
    }
    const std::string thumbnail =
        "\"//Love_ContentScroll/Content/CellViewRow/Golden Hour/Thumbnail\"";
    const std::string toPreview = "tap " + thumbnail + R"(
wait-until //VideoPreviewScreen/previewLoadingScreen hidden 30
wait-until //VideoPreviewScreen/useTemplateBtn shown 5
)";
    const fs::path shot = dir / "template-preview.png";
    const fs::path script = write("use.script", R"(wait-until //mainScreen shown 10
wait-until //loadingScreen gone 30
tap //Love
wait-until )" + thumbnail + " shown 10\n" + toPreview +
                                                    "wait 15\nscreenshot " + shot.string() + R"(
expect-text //VideoPreviewScreen/useTemplateBtn/Label "Use this template"
tap //VideoPreviewScreen/useTemplateBtn
wait-until //VideoPreviewScreen/mediaPlayerScreen hidden 5
wait-until //downLoadVideoDataPopup shown 10
wait-until //downLoadVideoDataPopup gone 60
wait 2
)" + toPreview + R"(tap //VideoPreviewScreen/useTemplateBtn
wait-until //videoEditingScreen shown 20
quit
)");
    ASSERT_EQ(runZorvik({"--headless", "--script", script.string()}, "run.log",
                        {{"ZORVIK_SERVER_URL", ""}}),
              0)
        << log;
    fs::create_directories(fs::path(ZORVIK_BINARY_DIR) / "screenshots");
    fs::copy_file(shot, fs::path(ZORVIK_BINARY_DIR) / "screenshots" / "template-preview.png",
                  fs::copy_options::overwrite_existing);
}

// The same template twice, once with its streaks and once with a video of nothing but the key
// colour: where the two differ is what the streaks add, and neither may show the key colour.
TEST_F(TemplateVideoE2E, NeonNightsStreaksAreKeyedOverTheThemeInTheEditorAndInItsRecording) {
    const fs::path photos = fs::path(ZORVIK_SOURCE_DIR) / "scripts" / "sample-photos";
    const fs::path list = dir / "photos.txt";
    ASSERT_EQ(sh("'" + photos.string() + "' > '" + list.string() + "'"), 0)
        << "the sample photos are not installed";
    photo_ = readFile(list).substr(0, readFile(list).find('\n'));

    const ContentServerProcess streaks(ZORVIK_SAMPLE_SITE_DIR, dir / "serve-streaks.log");
    const ContentServerProcess blank(siteWithBlankVideo(), dir / "serve-blank.log");
    ASSERT_FALSE(streaks.url().empty());
    ASSERT_FALSE(blank.url().empty());

    struct Case {
        const char* what;
        fs::path withStreaks;
        fs::path withoutStreaks;
    };
    const std::vector<Case> cases{
        {"the editor", editorShot(streaks.url(), "editor-streaks"),
         editorShot(blank.url(), "editor-blank")},
        {"the recording", recordedFrame(streaks.url(), "made-streaks"),
         recordedFrame(blank.url(), "made-blank")},
    };
    for (const Case& c : cases) {
        const auto with = load(c.withStreaks);
        const auto without = load(c.withoutStreaks);
        ASSERT_TRUE(with && without) << c.what;
        ASSERT_EQ(with->width(), without->width()) << c.what;
        const FrameComparison result = compare(*with, *without);
        EXPECT_LT(result.keyGreen, result.total / 1000) << c.what << ": the key colour shows";
        EXPECT_GT(result.differing, result.total / 200)
            << c.what << ": the streaks do not show over the theme";
    }
}

}  // namespace
}  // namespace zorvik::e2e
