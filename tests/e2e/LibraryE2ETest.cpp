// The created-video library of the real program, driven by a script headless: the user opens
// it from the home screen, plays a video the app made, seeks, shares it, goes back and deletes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace
}  // namespace zorvik::e2e
