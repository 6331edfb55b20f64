// The created-video library of the real program, driven by a script headless: the user opens
// it from the home screen, plays a video the app made, seeks, shares it, goes back and deletes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/ChildProcess.h"
#include "tests/e2e/ZorvikE2ETest.h"

namespace zorvik::e2e {
namespace {

namespace fs = std::filesystem;

class LibraryE2E : public ZorvikE2ETest {
  protected:
    fs::path videoFolder() const { return dir / "videos" / "Zorvik - Quenlo Video"; }
    // A 3 s video made by the app itself from a sample photo (`zorvik make`, into the folders
    // the script's run uses), with the thumbnail the recording wrote; its file name.
    std::string makeVideo() const {
        const fs::path list = dir / "photos.txt";
        EXPECT_EQ(
            ChildProcess::run(
                {(fs::path(ZORVIK_SOURCE_DIR) / "scripts" / "sample-photos").string()}, {}, list),
            0)
            << "the sample photos are not installed";
        std::string photo;
        std::istringstream(readFile(list)) >> photo;
        const fs::path out = dir / "make.out";
        EXPECT_EQ(
            ChildProcess::run({kZorvik.string(), "make", "--template", "Golden Hour", "--photo",
                               photo, "--seconds", "3", "--quiet", "--data-dir",
                               (dir / "data").string(), "--videos-dir", (dir / "videos").string()},
                              {{"ZORVIK_SERVER_URL", ""}}, out),
            0)
            << readFile(out);
        // The path is the line printed on standard output (a sanitizer build may add notes).
        std::string video;
        std::istringstream lines(readFile(out));
        for (std::string line; std::getline(lines, line);) {
            if (line.ends_with(".mp4")) {
                video = fs::path(line).filename().string();
            }
        }
        return video;
    }
    fs::path thumbnailOf(const std::string& video) const {
        return dir / "data" / "app_cacheFile" / "VideoThumbnail" /
               (fs::path(video).stem().string() + ".jpg");
    }
};

TEST_F(LibraryE2E, AVideoIsPlayedSeekedSharedAndDeletedFromTheLibrary) {
    const std::string kVideo = makeVideo();
    ASSERT_TRUE(fs::is_regular_file(videoFolder() / kVideo)) << kVideo;
    ASSERT_TRUE(fs::is_regular_file(thumbnailOf(kVideo)));
    const std::string item = std::string("\"//") + kVideo;
    const fs::path script = write("library.script", R"(wait-until //mainScreen shown 10
wait-until //loadingScreen gone 30
tap //myVideosBtn
wait-until //createdVideoPreviewScreen shown 5
wait-until )" + item + R"(" shown 5
wait-until //emptyBg hidden 5
tap )" + item + R"(/Play"
wait-until //PreviewCretion shown 5
wait-idle 10
wait 20
wait-until //PreviewCretion/playBtn hidden 5
expect-text //PreviewCretion/BottomBar/currentTimer "/ 0:03"
drag //PreviewCretion/BottomBar/SeekSlider 200 0
wait 2
expect-text //PreviewCretion/BottomBar/currentTimer "0:02 / 0:03"
tap //PreviewCretion/TopBar/ShareButton
wait 2
expect-share )" + kVideo + R"(
wait-until //PreviewCretion/playBtn shown 5
tap //PreviewCretion/TopBar/BackButton
wait-until //PreviewCretion hidden 5
tap )" + item + R"(/Delete"
dialog Yes
wait-until )" + item + R"(" gone 5
quit
)");
    const int code = runZorvik({"--headless", "--script", script.string()}, "run.log",
                               {{"ZORVIK_SERVER_URL", ""}});
    EXPECT_EQ(code, 0) << log;
    EXPECT_FALSE(fs::exists(videoFolder() / kVideo)) << "deleted";
    EXPECT_TRUE(fs::exists(thumbnailOf(kVideo))) << "the thumbnail stays";
}

// The title the library shows for a video named "Zorvik_yyyy_MM_dd_HH_mm_ss_fff.mp4" made this
// year: "3 Jan, 14:17", after "NAME · " when the template is known.
std::string titleOf(const std::string& video, const std::string& templateName) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::smatch stamp;
    const std::regex pattern(R"(^Zorvik_\d{4}_(\d{2})_(\d{2})_(\d{2})_(\d{2}))");
    if (!std::regex_search(video, stamp, pattern)) {
        return "?";
    }
    const std::string date = std::to_string(std::stoi(stamp[2])) + " " +
                             kMonths[std::stoi(stamp[1]) - 1] + ", " + stamp[3].str() + ":" +
                             stamp[4].str();
    return templateName.empty() ? date : templateName + " \u00b7 " + date;
}

std::vector<std::string> videosIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
}

// Two videos made by `zorvik make`: one with the app's own data folder (its template's name and
// its thumbnail are known there), one with another data folder (nothing is known of it). The
// library shows both by title, the second with a still of its own, kept for next time.
TEST_F(LibraryE2E, MadeVideosShowTheirTemplateAndDateAndAVideoFromElsewhereGetsAStill) {
    const std::string photo = "/usr/share/wallpapers/Flow/contents/images/5120x2880.jpg";
    if (!fs::exists(photo)) {
        GTEST_SKIP() << "the wallpaper photos are not installed";
    }
    const auto make = [&](const fs::path& data, const std::string& logName) {
        return ChildProcess::run({kZorvik.string(), "make", "--template", "Golden Hour", "--photo",
                                  photo, "--seconds", "3", "--quiet", "--data-dir", data.string(),
                                  "--videos-dir", (dir / "videos").string()},
                                 {{"ZORVIK_SERVER_URL", ""}}, dir / logName);
    };
    ASSERT_EQ(make(dir / "data", "make-here.log"), 0) << readFile(dir / "make-here.log");
    ASSERT_EQ(make(dir / "elsewhere", "make-elsewhere.log"), 0)
        << readFile(dir / "make-elsewhere.log");
    const std::vector<std::string> made = videosIn(videoFolder());
    ASSERT_EQ(made.size(), 2u);
    const std::string here = made[0];   // names sort by their time
    const std::string other = made[1];  // the newer one
    const fs::path still = dir / "data" / "app_cacheFile" / "VideoThumbnail" /
                           (other.substr(0, other.size() - 4) + ".jpg");
    ASSERT_FALSE(fs::exists(still));

    const fs::path shot = dir / "library.png";
    const fs::path script = write("library.script",
                                  "wait-until //mainScreen shown 10\n"
                                  "wait-until //loadingScreen gone 30\n"
                                  "tap //myVideosBtn\n"
                                  "wait-until //createdVideoPreviewScreen shown 5\n"
                                  "wait-idle 10\n"
                                  "wait 10\n"
                                  "expect-text \"//" +
                                      here + "/FileName\" \"" + titleOf(here, "Golden Hour") +
                                      "\"\n"
                                      "expect-text \"//" +
                                      other + "/FileName\" \"" + titleOf(other, "") +
                                      "\"\n"
                                      "screenshot " +
                                      shot.string() +
                                      "\n"
                                      "quit\n");
    const int code = runZorvik({"--headless", "--script", script.string()}, "run.log",
                               {{"ZORVIK_SERVER_URL", ""}});
    ASSERT_EQ(code, 0) << log;
    // The still is kept beside the other thumbnails, a picture of the video (not black).
    const auto kept = load(still);
    ASSERT_TRUE(kept);
    double brightness = 0.0;
    for (int y = 0; y < kept->height(); y += 8) {
        for (int x = 0; x < kept->width(); x += 8) {
            const eng::Color c = kept->getPixel(x, y);
            brightness += (c.r + c.g + c.b) / 3.0;
        }
    }
    EXPECT_GT(brightness / ((kept->height() / 8 + 1) * (kept->width() / 8 + 1)), 0.1);
    const fs::path screenshots = fs::path(ZORVIK_BINARY_DIR) / "screenshots";
    fs::create_directories(screenshots);
    fs::copy_file(shot, screenshots / "library.png", fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace zorvik::e2e
