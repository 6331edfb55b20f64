// The created-video library of the real program, driven by a script headless: the user opens
// it from the home screen, plays a video, seeks, shares it, goes back and deletes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/ChildProcess.h"
#include "tests/e2e/ZorvikE2ETest.h"

namespace zorvik::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kVideo = "Zorvik_2026_12_24_10_00_00_000.mp4";

class LibraryE2E : public ZorvikE2ETest {
  protected:
    fs::path videoFolder() const { return dir / "videos" / "Zorvik - Quenlo Video"; }
    fs::path thumbnail() const {
        return dir / "data" / "app_cacheFile" / "VideoThumbnail" /
               "Zorvik_2026_12_24_10_00_00_000.jpg";
    }
    // A 3 s video with sound where the library lists videos, and its thumbnail.
    void placeVideo() const {
        fs::create_directories(videoFolder());
        fs::create_directories(thumbnail().parent_path());
        const std::string made = (videoFolder() / kVideo).string();
        const std::string command =
            "ffmpeg -y -v error -f lavfi -i \"testsrc2=s=72x128:r=30:d=3\" -f lavfi -i "
            "\"sine=frequency=440:duration=3\" -c:v libx264 -preset veryfast -pix_fmt yuv420p "
            "-c:a aac -movflags +faststart \"" +
            made +
            "\" >/dev/null 2>&1 && ffmpeg -y -v error -f lavfi -i "
            "\"testsrc2=s=36x64:d=1\" -frames:v 1 \"" +
            thumbnail().string() + "\" >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
};

TEST_F(LibraryE2E, AVideoIsPlayedSeekedSharedAndDeletedFromTheLibrary) {
    placeVideo();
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
expect-share )" + std::string(kVideo) + R"(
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
    EXPECT_TRUE(fs::exists(thumbnail())) << "the thumbnail stays";
}

}  // namespace
}  // namespace zorvik::e2e
