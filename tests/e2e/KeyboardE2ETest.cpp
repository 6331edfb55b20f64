// The habits of a desktop in the real program on the bundled sample site: Escape goes back (it
// leaves a template preview and empties the search field before the exit question comes), Enter
// confirms the crop, Space plays and pauses the template preview and the editor's preview; and in
// the real window under Xvfb, the keys pressed on the keyboard (xdotool) reach the screens so.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "VirtualDisplay.h"
#include "ZorvikE2ETest.h"

namespace zorvik::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTile = "//Love_ContentScroll/Content/CellViewRow/Golden Hour/ActionButton";
constexpr const char* kThumbnail = "//Love_ContentScroll/Content/CellViewRow/Golden Hour/Thumbnail";
constexpr const char* kPanel = "//VideoPreviewScreen/previewControlScreen";
constexpr const char* kEditorPlay = "/Canvas/videoEditingScreen/Preview/playBtn";
// Fog over a dark jetty.
const fs::path kPhoto = "/usr/share/wallpapers/ColdRipple/contents/images/1280x1024.jpg";

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

std::string homeUp() {
    return std::string(
               "wait-until //mainScreen shown 20\n"
               "wait-until //loadingScreen gone 30\n"
               "tap //Love\n"
               "wait-until ") +
           quoted(kTile) + " shown 10\n";
}

std::string toThePreview() {
    return "tap " + quoted(kThumbnail) + "\nwait-until //VideoPreviewScreen/previewLoadingScreen " +
           "hidden 30\nwait-until " + kPanel + "/pauseBtn shown 5\n";
}

class KeyboardE2E : public ZorvikE2ETest {};

TEST_F(KeyboardE2E, EscapeEnterAndSpaceDoWhatTheScreensControlsDo) {
    if (!fs::exists(kPhoto)) {
        GTEST_SKIP() << kPhoto << " is missing (scripts/install-deps installs it)";
    }
    const std::string panel = kPanel;
    // A build without preview videos (the sanitizer preset's) checks the other screens.
    const std::string previewKeys =
        ZORVIK_SITE_HAS_PREVIEWS
            ? toThePreview() + "key space\nwait-until " + panel + "/playBtn shown 2\n" +
                  "key space\nwait-until " + panel + "/pauseBtn shown 2\n" +
                  "key back\nwait-until //VideoPreviewScreen/mediaPlayerScreen hidden 2\n" +
                  "wait 5\nwait-until //exitPopup hidden 1\n"
            : std::string();
    const fs::path script = write("keys.script", homeUp() + "tap " + quoted(kTile) + R"(
wait-until //downLoadVideoDataPopup shown 10
wait-until //downLoadVideoDataPopup gone 60
wait 2
)" + previewKeys + R"(type //searchExistingVideoNameInput golden
wait-until //clearSearchButton shown 2
key back
wait-until //clearSearchButton hidden 2
wait 5
wait-until //exitPopup hidden 1
key back
wait-until //exitPopup shown 2
tap //exitPopup/Card/StayButton
wait-until //exitPopup hidden 2
tap )" + quoted(kTile) + R"(
wait-until //videoEditingScreen shown 20
wait-until //loadingScreen gone 20
wait-until )" + kEditorPlay + R"( hidden 2
key space
wait-until )" + kEditorPlay + R"( shown 2
key space
wait-until )" + kEditorPlay + R"( hidden 2
tap //photosTab
wait 2
pick )" + kPhoto.string() + R"(
tap //0
wait-until //cropScreen shown 10
key enter
wait-until //cropScreen hidden 5
wait-until //0/deletePhotoBtn shown 2
quit
)");
    ASSERT_EQ(runZorvik({"--headless", "--script", script.string()}, "keys.log",
                        {{"ZORVIK_SERVER_URL", ""}}),
              0)
        << log;
}

// Waits (real time) until the app has written file, the sign that it waits for the next key.
bool appeared(const fs::path& file, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the file is complete
    return true;
}

// In the window the keyboard's own Space and Escape, sent through the X server, pause the
// template preview and leave it; the window is kept as a screenshot while it is paused.
TEST_F(KeyboardE2E, TheWindowsSpaceAndEscapeKeysPauseAndLeaveThePreview) {
    if (!ZORVIK_SITE_HAS_PREVIEWS) {
        GTEST_SKIP() << "this build's sample site has no preview videos (ZORVIK_SITE_PREVIEWS)";
    }
    const fs::path xvfb = findInPath("Xvfb");
    const fs::path xdotool = findInPath("xdotool");
    if (xvfb.empty() || xdotool.empty()) {
        GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps installs both)";
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("SDL_RENDER_DRIVER", "software", 0);
    VirtualDisplay display(xvfb, dir, 260, 720, 1280);
    ASSERT_FALSE(display.display().empty()) << "could not start Xvfb on a free display";
    const std::map<std::string, std::string> env{
        {"ZORVIK_SERVER_URL", ""},
        {"DISPLAY", display.display()},
        // In sanitizer builds: the X libraries SDL loads are unloaded at exit.
        {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}};

    const fs::path ready = dir / "ready.png";
    const fs::path paused = dir / "player-paused.png";
    const fs::path script =
        write("window.script", homeUp() + toThePreview() + "screenshot " + ready.string() +
                                   "\nwait-until " + kPanel +
                                   "/playBtn shown 60\nwait 20\nscreenshot " + paused.string() + R"(
wait-until //VideoPreviewScreen/mediaPlayerScreen hidden 60
wait 30
wait-until //exitPopup hidden 1
quit
)");
    std::vector<std::string> argv{kZorvik.string(),
                                  "--data-dir",
                                  (dir / "data").string(),
                                  "--videos-dir",
                                  (dir / "videos").string(),
                                  "--size",
                                  "720x1280",
                                  "--script",
                                  script.string()};
    ChildProcess app(argv, env, dir / "window.log");
    const auto key = [&](const std::string& name) {
        return ChildProcess::run({xdotool.string(), "mousemove", "360", "640", "key", name},
                                 {{"DISPLAY", display.display()}}, dir / "xdotool.log");
    };
    ASSERT_TRUE(appeared(ready, 120)) << readFile(dir / "window.log");
    EXPECT_EQ(key("space"), 0) << readFile(dir / "xdotool.log");
    ASSERT_TRUE(appeared(paused, 60)) << readFile(dir / "window.log");
    EXPECT_EQ(key("Escape"), 0) << readFile(dir / "xdotool.log");
    EXPECT_EQ(app.wait(), 0) << readFile(dir / "window.log");

    fs::create_directories(fs::path(ZORVIK_BINARY_DIR) / "screenshots");
    fs::copy_file(paused, fs::path(ZORVIK_BINARY_DIR) / "screenshots" / "player-paused.png",
                  fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace zorvik::e2e
