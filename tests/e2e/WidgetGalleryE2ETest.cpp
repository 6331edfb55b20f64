// End-to-end runs of the built zorvik program on the widget gallery scene: a headless script
// with a screenshot, script failures and their exit codes, and the window under Xvfb compared
// with the headless frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "VirtualDisplay.h"
#include "ZorvikE2ETest.h"

namespace zorvik::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kGallery = fs::path(ZORVIK_SOURCE_DIR) / "app" / "scenes" / "widgets.scene.json";

class WidgetGalleryE2E : public ZorvikE2ETest {
  protected:
    void SetUp() override {
        // The machines these run on have no sound card; SDL's silent driver keeps the window
        // program from probing ALSA and PulseAudio for one.
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ::setenv("SDL_RENDER_DRIVER", "software", 0);  // Xvfb has no GPU to drive
        ZorvikE2ETest::SetUp();
    }

    // Runs zorvik on the gallery.
    int zorvik(std::vector<std::string> args, const std::string& logName,
               const std::map<std::string, std::string>& env = {}) {
        args.insert(args.begin(), {"--scene", kGallery.string()});
        return runZorvik(args, logName, env);
    }
};

TEST_F(WidgetGalleryE2E, HeadlessScriptUsesTheControlsAndTakesAScreenshot) {
    const fs::path shot = dir / "gallery.png";
    const fs::path script = write("gallery.script", R"(# every kind of input the gallery takes
wait 2
tap //Fast
expect-log "Speed changed"
drag //Volume/HandleArea/Handle -150 0
type //Search "Monsoon"
tap //ToastButton
expect-toast "saved to your gallery"
expect-log "Searching for Monsoon"
tap //DialogButton
dialog Discard
expect-log "Draft discarded"
drag //List 0 -900
wait 30
wait-until "//List/Content/RowTemplate" shown 1
screenshot )" + shot.string() + "\n");
    ASSERT_EQ(zorvik({"--headless", "--script", script.string()}, "headless.log"), 0) << log;
    const auto frame = load(shot);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->width(), 720);
    ASSERT_EQ(frame->height(), 1280);
    expectColour(*frame, 360, 10, {0x67, 0x50, 0xA4}, "app bar");
    expectColour(*frame, 500, 608, {0xE8, 0xDE, 0xF8}, "selected speed segment");
    expectColour(*frame, 84, 608, {0xF1, 0xEC, 0xF4}, "unselected speed segment");
    expectColour(*frame, 150, 704, {0x67, 0x50, 0xA4}, "slider fill");
    expectColour(*frame, 418, 704, {0xE7, 0xE0, 0xEC}, "slider track after the handle moved");
    expectColour(*frame, 10, 1270, {0xF6, 0xF3, 0xFA}, "page background");
}

TEST_F(WidgetGalleryE2E, ScriptFailuresExitWithTheirCodeAndSayWhere) {
    struct Case {
        const char* script;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"wait 1\nwait-until //Nothing shown 0.5\n", 1,
         "fail.script:2: wait-until //Nothing shown 0.5: waited 0.5 s; it is gone: no active "
         "object named \"Nothing\""},
        {"tap /Canvas/RowTemplate/Badge\n", 1,
         "fail.script:1: tap /Canvas/RowTemplate/Badge: not shown (/Canvas/RowTemplate is "
         "inactive)"},
        {"expect-toast Saved\n", 1, "fail.script:1: expect-toast \"Saved\": no such toast"},
        {"# fine\nwait 1\nbogus //List\n", 2, "fail.script:3: unknown command \"bogus\""},
    };
    for (const Case& c : cases) {
        const fs::path script = write("fail.script", c.script);
        const int code = zorvik({"--headless", "--script", script.string()}, "fail.log");
        EXPECT_EQ(code, c.exitCode) << c.script << log;
        EXPECT_NE(log.find(script.string().substr(0, script.string().size() - 11) + c.message),
                  std::string::npos)
            << log;
    }
}

// ---- the window under a virtual X server ---------------------------------------------------

TEST_F(WidgetGalleryE2E, WindowShowsWhatTheHeadlessHostRenders) {
    const fs::path xvfb = findInPath("Xvfb");
    ASSERT_FALSE(xvfb.empty()) << "Xvfb is not installed; scripts/install-deps installs it "
                                  "(package xvfb). Window tests need it.";
    VirtualDisplay display(xvfb, dir, 90);
    ASSERT_FALSE(display.display().empty()) << "could not start Xvfb on a free display";

    const fs::path windowShot = dir / "window.png";
    const int windowCode =
        zorvik({"--size", "405x720", "--screenshot-after", "20", windowShot.string()}, "window.log",
               {{"DISPLAY", display.display()},
                // In sanitizer builds: the X libraries SDL loads are unloaded at exit, so what
                // they keep cannot even be named; our own code's leaks are checked headless.
                {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}});
    ASSERT_EQ(windowCode, 0) << log;

    const fs::path headlessShot = dir / "headless.png";
    const fs::path script =
        write("same.script", "wait 20\nscreenshot " + headlessShot.string() + "\n");
    ASSERT_EQ(
        zorvik({"--headless", "--size", "405x720", "--script", script.string()}, "headless.log"), 0)
        << log;

    const auto window = load(windowShot);
    const auto headless = load(headlessShot);
    ASSERT_TRUE(window && headless);
    ASSERT_EQ(window->width(), 405);
    ASSERT_EQ(window->height(), 720);
    ASSERT_EQ(headless->width(), 405);
    ASSERT_EQ(headless->height(), 720);
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < 720; ++y) {
        for (int x = 0; x < 405; ++x) {
            const Rgb a = pixel(*window, x, y);
            const Rgb b = pixel(*headless, x, y);
            sum[0] += std::abs(a.r - b.r);
            sum[1] += std::abs(a.g - b.g);
            sum[2] += std::abs(a.b - b.b);
        }
    }
    for (double channel : sum) {
        EXPECT_LT(channel / (405.0 * 720.0), 3.0) << "mean absolute difference per channel";
    }
    // And it is the gallery, not a blank window.
    expectColour(*window, 202, 6, {0x67, 0x50, 0xA4}, "app bar in the window");
}

TEST_F(WidgetGalleryE2E, WithoutADisplayTheWindowSaysSoAndSuggestsHeadless) {
    const int code =
        zorvik({"--frames", "1"}, "nodisplay.log",
               {{"DISPLAY", ":189"}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}});
    EXPECT_EQ(code, 1) << log;
    EXPECT_NE(log.find("cannot open the window"), std::string::npos) << log;
    EXPECT_NE(log.find("--headless"), std::string::npos) << log;
}

}  // namespace
}  // namespace zorvik::e2e
