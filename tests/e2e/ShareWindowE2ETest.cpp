// Sharing a created video in the real window under Xvfb, as a desktop user does: the video file
// itself lands on the clipboard (what another program pastes is its file: URL), the file manager
// on the session bus is asked to show it selected, and the toast says both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "VirtualDisplay.h"
#include "ZorvikE2ETest.h"
#include "tests/support/StandInFileManager.h"

namespace zorvik::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kVideo = "Zorvik_2026_12_24_10_00_00_000.mp4";

class ShareWindowE2E : public ZorvikE2ETest {
  protected:
    fs::path videoFolder() const { return dir / "videos" / "Zorvik - Quenlo Video"; }
    // A 2 s video where the library lists videos.
    void placeVideo() const {
        fs::create_directories(videoFolder());
        const std::string command =
            "ffmpeg -y -v error -f lavfi -i \"testsrc2=s=72x128:r=30:d=2\" -c:v libx264 -preset "
            "veryfast -pix_fmt yuv420p \"" +
            (videoFolder() / kVideo).string() + "\" >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
};

TEST_F(ShareWindowE2E, TheVideoGoesOnTheClipboardAsAFileAndTheFileManagerShowsIt) {
    const fs::path xvfb = findInPath("Xvfb");
    if (xvfb.empty() || findInPath("xclip").empty() || findInPath("dbus-daemon").empty()) {
        GTEST_SKIP() << "Xvfb, xclip or dbus-daemon is not installed; scripts/install-deps "
                        "installs them";
    }
    placeVideo();
    eng::testing::StandInFileManager fileManager;
    ASSERT_TRUE(fileManager.ready()) << "no private session bus";
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("SDL_RENDER_DRIVER", "software", 0);
    VirtualDisplay display(xvfb, dir, 290, 720, 1280);
    ASSERT_FALSE(display.display().empty()) << "could not start Xvfb on a free display";

    const std::string item = std::string("\"//") + kVideo;
    const fs::path script = write("share.script", R"(wait-until //mainScreen shown 10
wait-until //loadingScreen gone 30
tap //myVideosBtn
wait-until //createdVideoPreviewScreen shown 5
wait-until )" + item + R"(/Share" shown 5
wait 10
tap )" + item + R"(/Share"
wait 10
expect-log "toast: Video copied: paste it into a chat, a mail or a folder. It is selected in the file manager."
quit
)");
    const int code = runZorvik({"--size", "720x1280", "--script", script.string()}, "window.log",
                               {{"ZORVIK_SERVER_URL", ""},
                                {"DISPLAY", display.display()},
                                {"WAYLAND_DISPLAY", ""},
                                {"DBUS_SESSION_BUS_ADDRESS", fileManager.address()},
                                {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}});
    ASSERT_EQ(code, 0) << log;

    const std::string url =
        "file://" + videoFolder().parent_path().string() + "/Zorvik%20-%20Quenlo%20Video/" + kVideo;
    EXPECT_EQ(fileManager.shown(), std::vector<std::string>{url});
    // The clipboard outlives the app: what a paste gets now is the file.
    const fs::path pasted = dir / "pasted.txt";
    ASSERT_EQ(ChildProcess::run({findInPath("xclip").string(), "-out", "-selection", "clipboard",
                                 "-target", "text/uri-list"},
                                {{"DISPLAY", display.display()}}, pasted),
              0)
        << readFile(pasted);
    EXPECT_EQ(readFile(pasted), url + "\r\n");
}

}  // namespace
}  // namespace zorvik::e2e
