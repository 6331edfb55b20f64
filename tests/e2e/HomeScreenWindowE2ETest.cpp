// The real zorvik window under a virtual X server on the bundled sample content: the home screen
// it shows is kept as a screenshot for people to look at, is not blank, and its category tabs
// match what the headless host renders of the same start and carry dark label text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "VirtualDisplay.h"
#include "ZorvikE2ETest.h"
#include "tests/support/LocalHttpServer.h"

namespace zorvik::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

// The tab strip of the main scene at 720 x 1280 (one pixel per reference unit): tabs of 152 x 60
// laid out from x = 24 every 164 pixels, in a 72-pixel band 420 pixels below the top (under the
// search field and the featured banners).
constexpr int kStripTop = 420;
constexpr int kStripBottom = 492;
constexpr int kTabLeft = 24;
constexpr int kTabPitch = 164;
constexpr int kTabWidth = 152;
constexpr int kTabTop = 426;
constexpr int kTabBottom = 486;
constexpr int kLabelInset = 60;  // the label starts right of the icon

// Where CI collects the screenshots from.
const fs::path kScreenshots = fs::path(ZORVIK_BINARY_DIR) / "screenshots";

// Mean absolute difference per channel of two frames over the rows top..bottom.
std::vector<double> meanDifference(const eng::render::Texture& a, const eng::render::Texture& b,
                                   int top, int bottom) {
    double sum[3] = {0, 0, 0};
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const Rgb p = pixel(a, x, y);
            const Rgb q = pixel(b, x, y);
            sum[0] += std::abs(p.r - q.r);
            sum[1] += std::abs(p.g - q.g);
            sum[2] += std::abs(p.b - q.b);
        }
    }
    const double count = static_cast<double>(a.width()) * (bottom - top);
    return {sum[0] / count, sum[1] / count, sum[2] / count};
}

struct Spread {
    std::size_t distinctColours;  // after dropping the low 3 bits of each channel
    double lumaVariance;
};

Spread spreadOf(const eng::render::Texture& t) {
    std::set<int> colours;
    double sum = 0.0;
    double squares = 0.0;
    for (int y = 0; y < t.height(); ++y) {
        for (int x = 0; x < t.width(); ++x) {
            const Rgb p = pixel(t, x, y);
            colours.insert((p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3));
            const double luma = 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
            sum += luma;
            squares += luma * luma;
        }
    }
    const double n = static_cast<double>(t.width()) * t.height();
    const double mean = sum / n;
    return {colours.size(), squares / n - mean * mean};
}

bool isDarkText(Rgb p) {
    return p.r + p.g + p.b < 3 * 90;  // the labels are #1D1B20, anti-aliased at the edges
}

bool isTabBackground(Rgb p) {
    const auto near = [p](Rgb want) {
        return std::abs(p.r - want.r) + std::abs(p.g - want.g) + std::abs(p.b - want.b) <= 9;
    };
    return near({0xFF, 0xFF, 0xFF}) || near({0xD0, 0xBC, 0xFF});  // plain or selected tab
}

struct LabelPixels {
    int dark = 0;
    int background = 0;
};

// The pixels of tab i's label area, right of its icon.
LabelPixels labelOf(const eng::render::Texture& t, int tab) {
    LabelPixels counts;
    const int left = kTabLeft + tab * kTabPitch + kLabelInset;
    const int right = kTabLeft + tab * kTabPitch + kTabWidth - 12;
    for (int y = kTabTop; y < kTabBottom; ++y) {
        for (int x = left; x < right; ++x) {
            const Rgb p = pixel(t, x, y);
            counts.dark += isDarkText(p) ? 1 : 0;
            counts.background += isTabBackground(p) ? 1 : 0;
        }
    }
    return counts;
}

class HomeScreenWindowE2E : public ZorvikE2ETest {
  protected:
    void SetUp() override {
        // No sound card on the machines these run on, and Xvfb has no GPU.
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ::setenv("SDL_RENDER_DRIVER", "software", 0);
        ZorvikE2ETest::SetUp();
    }

    // No server is given, so every run serves the bundled sample content itself.
    static std::map<std::string, std::string> sampleContent(
        std::map<std::string, std::string> env = {}) {
        env["ZORVIK_SERVER_URL"] = "";
        return env;
    }

    int headless(const std::string& script, const std::string& name) {
        const fs::path file = write(name + ".script", script);
        return runZorvik({"--headless", "--size", size(), "--script", file.string()}, name + ".log",
                         sampleContent());
    }

    static std::string size() { return std::to_string(kWidth) + "x" + std::to_string(kHeight); }
};

TEST_F(HomeScreenWindowE2E, WindowShowsTheHomeScreenWithItsCategoryTabs) {
    const fs::path xvfb = findInPath("Xvfb");
    if (xvfb.empty()) {
        GTEST_SKIP() << "Xvfb is not installed; scripts/install-deps installs it (package xvfb). "
                        "The window test needs it.";
    }
    VirtualDisplay display(xvfb, dir, 190, kWidth, kHeight);
    ASSERT_FALSE(display.display().empty()) << "could not start Xvfb on a free display";

    // A first start fills the cache (catalogue, icons, thumbnails), so both runs below show the
    // same screen however fast their frames go.
    const std::string homeUp =
        "wait-until //mainScreen shown 10\n"
        "wait-until //loadingScreen gone 10\n"
        "wait-until //New_ContentScroll shown 5\n";
    ASSERT_EQ(headless(homeUp + "wait 90\nquit\n", "warm"), 0) << log;

    const fs::path headlessShot = dir / "headless.png";
    ASSERT_EQ(headless(homeUp + "wait 60\nscreenshot " + headlessShot.string() + "\n", "same"), 0)
        << log;

    // The window runs in real time: 240 frames give the start-up its seconds on a busy machine.
    const fs::path windowShot = dir / "home-window.png";
    const int windowCode = runZorvik(
        {"--size", size(), "--screenshot-after", "240", windowShot.string()}, "window.log",
        sampleContent({{"DISPLAY", display.display()},
                       // In sanitizer builds: the X libraries SDL loads are unloaded at exit, so
                       // what they keep cannot even be named; our own leaks are checked headless.
                       {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}}));
    ASSERT_EQ(windowCode, 0) << log;
    fs::create_directories(kScreenshots);
    fs::copy_file(windowShot, kScreenshots / "home-window.png",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(headlessShot, kScreenshots / "home-window-headless.png",
                  fs::copy_options::overwrite_existing);

    const auto window = load(windowShot);
    const auto frame = load(headlessShot);
    ASSERT_TRUE(window && frame);
    ASSERT_EQ(window->width(), kWidth);
    ASSERT_EQ(window->height(), kHeight);
    ASSERT_EQ(frame->width(), kWidth);
    ASSERT_EQ(frame->height(), kHeight);

    const Spread spread = spreadOf(*window);
    EXPECT_GT(spread.distinctColours, 200u) << "the window looks blank";
    EXPECT_GT(spread.lumaVariance, 100.0) << "the window looks blank";

    for (const double channel : meanDifference(*window, *frame, kStripTop, kStripBottom)) {
        EXPECT_LT(channel, 3.0) << "tab strip: mean absolute difference per channel";
    }
    // The sample content has four categories; each tab shows its name in dark type.
    for (int tab = 0; tab < 4; ++tab) {
        const LabelPixels label = labelOf(*window, tab);
        EXPECT_GT(label.dark, 150) << "tab " << tab << " has no dark label text";
        EXPECT_GT(label.background, 2000) << "tab " << tab << " has no tab background";
    }
    const int middle = (kTabTop + kTabBottom) / 2;
    expectColour(*window, kTabLeft + kTabWidth - 8, middle, {0xD0, 0xBC, 0xFF}, "selected New tab");
    expectColour(*window, kTabLeft + kTabPitch + kTabWidth - 8, middle, {0xFF, 0xFF, 0xFF},
                 "unselected Love tab");
}

// The server does not answer on a fresh install: the window draws the server's dialog over the
// home screen, with Retry and Close; Close leaves the reason and a Retry button in the lists'
// place. Both are kept as screenshots.
TEST_F(HomeScreenWindowE2E, AnUnreachableServerIsToldInTheWindowsDialogAndOnTheHomeScreen) {
    const fs::path xvfb = findInPath("Xvfb");
    if (xvfb.empty()) {
        GTEST_SKIP() << "Xvfb is not installed; scripts/install-deps installs it (package xvfb).";
    }
    VirtualDisplay display(xvfb, dir, 200, kWidth, kHeight);
    ASSERT_FALSE(display.display().empty()) << "could not start Xvfb on a free display";
    const std::string dead =
        "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) + "/";
    const fs::path dialogShot = dir / "dialog.png";
    const fs::path closedShot = dir / "closed.png";
    const fs::path script = write("offline.script", R"(wait-until //mainScreen shown 10
wait-until //catalogueProblem shown 30
wait-until //SplashScreen gone 10
wait 20
screenshot )" + dialogShot.string() + R"(
dialog Close
wait 20
screenshot )" + closedShot.string() + R"(
quit
)");
    const int code = runZorvik(
        {"--size", size(), "--server", dead, "--script", script.string()}, "window.log",
        {{"DISPLAY", display.display()}, {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}});
    ASSERT_EQ(code, 0) << log;
    fs::create_directories(kScreenshots);
    fs::copy_file(dialogShot, kScreenshots / "home-server-unreachable-dialog.png",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(closedShot, kScreenshots / "home-server-unreachable-window.png",
                  fs::copy_options::overwrite_existing);

    const auto withDialog = load(dialogShot);
    const auto closed = load(closedShot);
    ASSERT_TRUE(withDialog && closed);
    // The dialog's backdrop darkens the page around its card; closed, the page is light again
    // and the Retry button sits where the templates would be.
    const Rgb dimmed = pixel(*withDialog, 40, 1200);
    EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, 3 * 200) << "the backdrop of the dialog";
    expectColour(*closed, 40, 1200, {0xF7, 0xF5, 0xFB}, "the page once the dialog is closed");
    expectColour(*closed, 280, 792, {0x67, 0x50, 0xA4}, "the Retry button");
}

}  // namespace
}  // namespace zorvik::e2e
