// End-to-end run of the built zorvik program on its main scene against the bundled sample
// content: the home screen comes up, a category tab shows its templates, the search finds one,
// and the screen is captured for a look; a template downloads with its progress popup, opens on
// the loading screen with its six photo slots, and a download cancelled mid-way leaves nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <chrono>
#include <memory>
#include <thread>

#include "ContentServerProcess.h"
#include "ZorvikE2ETest.h"
#include "tests/support/LocalHttpServer.h"

namespace zorvik::e2e {
namespace {

namespace fs = std::filesystem;

// Where the download popup's bar and the first template tile's action icon sit in a 720 x 1280
// screenshot of the Love list.
constexpr int kBarRow = 686;
constexpr int kBarLeft = 120;
constexpr int kBarRight = 600;
// A point inside the "open" triangle that the "download" arrow leaves empty.
constexpr int kIconProbeX = 303;
constexpr int kIconProbeY = 818;

// How much of the popup's bar is filled, 0..1, by counting the fill colour along it.
double barFill(const eng::render::Texture& frame) {
    int filled = 0;
    for (int x = kBarLeft; x < kBarRight; ++x) {
        const Rgb c = pixel(frame, x, kBarRow);
        if (c.r < 0x90 && c.b > 0x80) {  // the deep purple fill, not the pale track
            ++filled;
        }
    }
    return static_cast<double>(filled) / (kBarRight - kBarLeft);
}

bool iconShowsOpen(const eng::render::Texture& frame) {
    const Rgb c = pixel(frame, kIconProbeX, kIconProbeY);
    return c.r > 0xE0 && c.g > 0xE0 && c.b > 0xE0;
}

class HomeScreenE2E : public ZorvikE2ETest {
  protected:
    // Runs the script headless on the main scene with a fresh data folder; no server is given,
    // so the app serves its bundled sample content itself.
    int runScript(const std::string& text) {
        const fs::path script = write("home.script", text);
        return runZorvik({"--headless", "--script", script.string()}, "run.log",
                         {{"ZORVIK_SERVER_URL", ""}});
    }
    // The same against a server of the test's own.
    int runScriptAgainst(const std::string& server, const std::string& text) {
        const fs::path script = write("download.script", text);
        return runZorvik({"--headless", "--server", server, "--script", script.string()},
                         "run.log");
    }
    std::string shot(const std::string& name) const { return (dir / name).string(); }
    fs::path templateFolder(const std::string& name) const {
        return dir / "data" / "app_cacheFile" / "00HomeData_Video" / name;
    }

    // From the start to the Love list with Golden Hour's action button pictured.
    static std::string toGoldenHour(const std::string& before) {
        return R"(wait-until //mainScreen shown 10
wait-until //loadingScreen gone 30
tap //Love
wait-until "//Love_ContentScroll/Content/CellViewRow/Golden Hour/ActionButton" shown 10
wait 30
screenshot )" + before +
               R"(
tap "//Love_ContentScroll/Content/CellViewRow/Golden Hour/ActionButton"
wait-until //downLoadVideoDataPopup shown 10
)";
    }
};

TEST_F(HomeScreenE2E, StartShowsTheCatalogueATabShowsItsTemplatesAndTheSearchFindsOne) {
    const fs::path shot = dir / "love.png";
    const std::string script = R"(# the first screen a user sees
wait-until //mainScreen shown 10
wait-until //loadingScreen gone 10
wait-until //New shown 10
wait-until //New_ContentScroll shown 5
wait-until //featuredTemplates/Content shown 5
tap //Love
wait-until //Love_ContentScroll shown 5
wait-until //New_ContentScroll gone 5
wait-until "//Love_ContentScroll/Content/CellViewRow/Golden Hour" shown 5
wait-until "//Golden Hour/ActionButton" shown 5
wait-until "//First Dance" shown 5
wait-until "//Paper Hearts" shown 5
wait-until "//Velvet Sky" shown 5
wait-idle 20
screenshot )" + shot.string() + R"(
type //searchExistingVideoNameInput "hour"
wait-until //SearchCategory_ContentScroll shown 5
wait-until //Love_ContentScroll gone 5
wait-until "//SearchCategory_ContentScroll/GridWithNameElements2/Content/CellViewRow/Golden Hour" shown 5
)";
    // The first start downloads the thumbnails, the second takes them from the cache; each
    // waits for them before its screenshot.
    ASSERT_EQ(runScript(script), 0) << log;
    fs::remove(shot);
    ASSERT_EQ(runScript(script), 0) << log;

    auto decoded = eng::render::ImageCodec::decodeFile(shot);
    ASSERT_TRUE(decoded) << decoded.error;
    const auto& frame = *decoded.texture;
    ASSERT_EQ(frame.width(), 720);
    ASSERT_EQ(frame.height(), 1280);
    expectColour(frame, 360, 10, {0x67, 0x50, 0xA4}, "header");
    expectColour(frame, 315, 446, {0xD0, 0xBC, 0xFF}, "selected Love tab");
    expectColour(frame, 160, 446, {0xFF, 0xFF, 0xFF}, "unselected New tab");
    expectColour(frame, 40, 1184, {0xFF, 0xFF, 0xFF}, "second row's card");
    expectColour(frame, 10, 1270, {0xF7, 0xF5, 0xFB}, "page below the last row");
    // Every tile shows its picture, not the placeholder it starts with.
    for (const auto& [x, y] : {std::pair{188, 604}, {532, 604}, {188, 984}, {532, 984}}) {
        const eng::Color c = frame.getPixel(x, y);
        const float fromPlaceholder =
            std::abs(c.r - 0.91f) + std::abs(c.g - 0.87f) + std::abs(c.b - 0.97f);
        EXPECT_GT(fromPlaceholder, 0.1f) << "thumbnail at (" << x << ", " << y << ")";
    }
}

// The network is fine and the content server is not there. A fresh install says so once (the
// server's own dialog, no toast besides) and, closed, leaves the reason and a Retry on the home
// screen; once a catalogue is cached, it shows at once with a small "Offline" notice instead.
TEST_F(HomeScreenE2E, AnUnreachableServerIsSaidOnceAndACachedCatalogueShowsMarkedOffline) {
    const std::string dead =
        "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) + "/";
    const fs::path screenshots = fs::path(ZORVIK_BINARY_DIR) / "screenshots";
    fs::create_directories(screenshots);

    const std::string fresh = R"(wait-until //mainScreen shown 10
wait-until //loadingScreen gone 30
expect-log "dialog: Server Not Reachable - The Zorvik server cannot be reached."
dialog Close
wait-until //catalogueProblem shown 2
expect-text //catalogueProblem/Message "The Zorvik server cannot be reached."
wait-until //catalogueRetryBtn shown 1
wait-until //SplashScreen gone 10
wait 10
screenshot )" + shot("unreachable.png") +
                              R"(
quit
)";
    ASSERT_EQ(runScriptAgainst(dead, fresh), 0) << log;
    EXPECT_EQ(log.find("toast:"), std::string::npos) << log;
    EXPECT_EQ(log.find("No Internet"), std::string::npos) << log;
    fs::copy_file(shot("unreachable.png"), screenshots / "home-server-unreachable.png",
                  fs::copy_options::overwrite_existing);
    const auto empty = load(shot("unreachable.png"));
    ASSERT_TRUE(empty);
    // Under the reason, in the middle of the lists' place, the Retry button.
    expectColour(*empty, 360 - 80, 792, {0x67, 0x50, 0xA4}, "the Retry button");
    expectColour(*empty, 360, 700, {0xF7, 0xF5, 0xFB}, "the page around the reason");

    // Online once (the bundled server), so that the catalogue is cached.
    ASSERT_EQ(runScript("wait-until //mainScreen shown 10\n"
                        "wait-until //New_ContentScroll shown 30\n"
                        "wait-idle 20\n"
                        "quit\n"),
              0)
        << log;
    EXPECT_EQ(log.find("dialog:"), std::string::npos) << log;

    const std::string cached = R"(wait-until //mainScreen shown 10
wait-until //loadingScreen gone 30
wait-until //offlineNotice shown 5
expect-text //offlineNotice/Label "Offline"
wait-until "//New_ContentScroll/Content/CellViewRow" shown 5
wait-idle 10
wait-until //SplashScreen gone 10
wait 10
screenshot )" + shot("offline.png") +
                               R"(
quit
)";
    ASSERT_EQ(runScriptAgainst(dead, cached), 0) << log;
    EXPECT_EQ(log.find("dialog:"), std::string::npos) << log;
    EXPECT_EQ(log.find("toast:"), std::string::npos) << log;
    fs::copy_file(shot("offline.png"), screenshots / "home-offline-notice.png",
                  fs::copy_options::overwrite_existing);
    const auto offline = load(shot("offline.png"));
    ASSERT_TRUE(offline);
    // The notice is a pill beside the title in the header.
    expectColour(*offline, 352 - 78, 54, {0x7F, 0x67, 0xBE}, "offline notice");
    expectColour(*offline, 352 - 100, 20, {0x67, 0x50, 0xA4}, "header beside it");
}

TEST_F(HomeScreenE2E, ATemplateDownloadsWithItsProgressThenOpensOnTheLoadingScreenWithSixSlots) {
    const ContentServerProcess server(ZORVIK_SAMPLE_SITE_DIR, dir / "serve.log",
                                      {"--rate", "150000"});
    ASSERT_FALSE(server.url().empty()) << server.log();
    const std::string script = toGoldenHour(shot("before.png")) + R"(wait 8
screenshot )" + shot("early.png") +
                               R"(
wait 24
screenshot )" + shot("later.png") +
                               R"(
wait-until //downLoadVideoDataPopup gone 30
wait 2
screenshot )" + shot("after.png") +
                               R"(
tap "//Love_ContentScroll/Content/CellViewRow/Golden Hour/ActionButton"
wait-until //loadingScreen shown 5
wait-until //mainScreen hidden 5
wait-until /Canvas/videoEditingScreen/videoEditing/ToolArea/photoSelection/photoSelectionButtonParent/0 exists 5
wait-until /Canvas/videoEditingScreen/videoEditing/ToolArea/photoSelection/photoSelectionButtonParent/5 exists 1
wait-until /Canvas/videoEditingScreen/videoEditing/ToolArea/photoSelection/photoSelectionButtonParent/6 gone 1
expect-log "template ready for the editor"
quit
)";
    ASSERT_EQ(runScriptAgainst(server.url(), script), 0) << log;

    const auto before = load(dir / "before.png");
    const auto early = load(dir / "early.png");
    const auto later = load(dir / "later.png");
    const auto after = load(dir / "after.png");
    ASSERT_TRUE(before && early && later && after);
    EXPECT_FALSE(iconShowsOpen(*before)) << "a template not on the device offers its download";
    EXPECT_LT(barFill(*early), barFill(*later)) << "the popup follows the download";
    EXPECT_GT(barFill(*later), 0.0);
    EXPECT_LT(barFill(*later), 1.0);
    EXPECT_TRUE(iconShowsOpen(*after)) << "a downloaded template offers to open";

    EXPECT_TRUE(fs::exists(templateFolder("golden_hour") / "system_log.json"));
    EXPECT_FALSE(fs::exists(templateFolder("golden_hour.zip"))) << "the archive is removed";
    EXPECT_TRUE(fs::exists(dir / "data" / "app_cacheFile" / "magic" / "golden_hour_theme"))
        << "the theme bundle arrives beside the archive";
}

TEST_F(HomeScreenE2E, ADownloadCancelledHalfWayLeavesNoFileAndOffersTheDownloadAgain) {
    const ContentServerProcess server(ZORVIK_SAMPLE_SITE_DIR, dir / "serve.log",
                                      {"--rate", "100000"});
    ASSERT_FALSE(server.url().empty()) << server.log();
    const std::string script = toGoldenHour(shot("before.png")) + R"(wait 15
tap //downLoadVideoDataPopup/Card/CancelButton
wait-until //downLoadVideoDataPopup gone 5
wait 10
screenshot )" + shot("after.png") +
                               R"(
quit
)";
    ASSERT_EQ(runScriptAgainst(server.url(), script), 0) << log;

    const auto after = load(dir / "after.png");
    ASSERT_TRUE(after);
    EXPECT_FALSE(iconShowsOpen(*after)) << "the download is offered again";
    EXPECT_FALSE(fs::exists(templateFolder("golden_hour")));
    EXPECT_FALSE(fs::exists(templateFolder("golden_hour.zip"))) << "the partial archive is gone";
}

}  // namespace
}  // namespace zorvik::e2e
