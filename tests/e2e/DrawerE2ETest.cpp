// The drawer of the real main scene run by scripts through the built zorvik program: the menu
// button brings it out and a drag puts it away; every item does what it offers (the share text,
// the rating prompt, the pages and the mail it opens, the panels); a song request typed into the
// form reaches `zorvik-content serve`, which stores it for `zorvik-content requests`; and the
// open drawer in the real window under Xvfb is kept as a screenshot.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ContentServerProcess.h"
#include "VirtualDisplay.h"
#include "ZorvikE2ETest.h"

namespace zorvik::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kScreenshots = fs::path(ZORVIK_BINARY_DIR) / "screenshots";

class DrawerE2E : public ZorvikE2ETest {
  protected:
    // Headless on the bundled sample content (no server given: the app serves it itself).
    int script(const std::string& text, const std::string& name,
               std::vector<std::string> extra = {}) {
        const fs::path file = write(name + ".script", text);
        std::vector<std::string> args{"--headless"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"--script", file.string()});
        return runZorvik(args, name + ".log", {{"ZORVIK_SERVER_URL", ""}});
    }

    static constexpr const char* kHomeUp =
        "wait-until //mainScreen shown 10\n"
        "wait-until //SplashScreen gone 10\n";
    static constexpr const char* kOpenDrawer =
        "tap //MenuButton\n"
        "wait-until //navDrawer shown 2\n"
        "wait 20\n";
};

TEST_F(DrawerE2E, TheMenuButtonBringsTheDrawerOutAndADragPutsItAway) {
    const std::string text = std::string(kHomeUp) + kOpenDrawer +
                             "drag //navDrawer -400 0\n"
                             "wait-until //navDrawer hidden 2\n"
                             "wait-until //panelLayer hidden 1\n"
                             "quit\n";
    EXPECT_EQ(script(text, "drag"), 0) << log;
}

TEST_F(DrawerE2E, EachItemDoesWhatItOffers) {
    // The mail's subject and body escaped, spaces as %20 and the body's lines as CR LF.
    const std::string mail =
        "?subject=Zorvik%20-%20Quenlo%20Video%3A%20Song%20Request"
        "&body=Song%20Name%3A%20%0D%0A%20Movie%20Name%3A%20%0D%0A"
        "%20Song%20Link%28if%20you%20have%29%3A%20";
    struct Item {
        const char* label;
        std::string check;  // script lines after the tap
        bool drawerStaysOut = false;
    };
    const Item items[] = {
        {"Share", "expect-share \"Get free Zorvik App: \"\n", true},
        {"Rate us",
         "wait-until //ratingPanel shown 2\n"
         "tap //ratingPanel/Card/Stars/Star5\n"
         "tap //ratingPanel/Card/rateBtn\n"
         "expect-log \"store review: \"\n"
         "wait-until //ratingPanel hidden 2\n"},
        {"Privacy policy", "expect-log \"open url: http\"\n", true},
        {"Request by mail", "expect-log \"" + mail + "\"\n", true},
        {"Clear downloaded themes", "expect-toast \"No downloaded themes to clear.\"\n", true},
        {"Request a song",
         "wait-until //songRequestPopup shown 1\n"
         "wait-until /Canvas/PopupBackground exists 1\n"
         "tap //songRequestPopup/Card/closeBtn\n"
         "wait-until //songRequestPopup hidden 1\n"},
        {"Your name",
         "wait-until //profilePanel shown 2\n"
         "wait-until //UICanvas/PopupBackground exists 1\n"
         "tap //profilePanel/Card/cancelBtn\n"
         "wait-until //profilePanel hidden 2\n"
         "wait-until //UICanvas/PopupBackground gone 1\n"},
        {"How to make a video",
         "wait-until //helpPanel shown 2\n"
         "expect-text //helpPanel/Card/Step4/Heading \"Save and share\"\n"
         "tap //helpPanel/Card/closeBtn\n"
         "wait-until //helpPanel hidden 2\n"},
        {"About Zorvik",
         "wait-until //aboutPanel shown 2\n"
         "tap //aboutPanel/Card/closeBtn\n"
         "wait-until //aboutPanel hidden 2\n"},
        {"Terms of use",
         "wait-until //termsPanel shown 2\n"
         "key back\n"
         "wait-until //termsPanel hidden 2\n"},
    };
    std::string text = kHomeUp;
    for (const Item& item : items) {
        text += kOpenDrawer;
        text += "tap \"//navDrawer/" + std::string(item.label) + "\"\n" + item.check;
        // Items that act in place leave the drawer out, and Back puts it away; the others
        // slide it away themselves.
        text += item.drawerStaysOut ? "wait 20\nkey back\n" : "";
        text +=
            "wait-until //panelLayer hidden 2\n"
            "wait-until //UICanvas/PopupBackground gone 1\n"
            "wait-until /Canvas/PopupBackground gone 1\n";
    }
    text += "quit\n";
    EXPECT_EQ(script(text, "items"), 0) << log;
    // The mailbox of the build, then the escaped subject and body, on one opened URL.
    const auto opened = log.find("open url: mailto:");
    ASSERT_NE(opened, std::string::npos) << log;
    const std::string line = log.substr(opened, log.find('\n', opened) - opened);
    EXPECT_TRUE(line.ends_with(mail)) << line;
    EXPECT_EQ(line.find(' ', std::string("open url: ").size()), std::string::npos) << line;
}

// A template downloaded through its tile, then cleared from the drawer: asked first, the space
// freed and said, and the tile offers the download again (the same tap downloads it anew).
TEST_F(DrawerE2E, ClearingDownloadedThemesFreesTheTemplatesAndTheirTilesOfferTheDownloadAgain) {
    const std::string tile =
        "\"//SearchCategory_ContentScroll/GridWithNameElements2/Content/CellViewRow/Golden "
        "Hour/ActionButton\"";
    const std::string text = std::string(kHomeUp) +
                             "type //searchExistingVideoNameInput \"Golden Hour\"\n"
                             "wait-until " +
                             tile +
                             " shown 5\n"
                             "tap " +
                             tile +
                             "\n"
                             "wait-until //downLoadVideoDataPopup shown 5\n"
                             "wait-until //downLoadVideoDataPopup gone 60\n"
                             "wait-idle 20\n"
                             "tap //clearSearchButton\n"
                             "wait 5\n" +
                             kOpenDrawer +
                             "tap \"//navDrawer/Clear downloaded themes\"\n"
                             "expect-log \"dialog: Clear downloaded themes? - The downloaded "
                             "template and its theme (\"\n"
                             "dialog Clear\n"
                             "expect-toast \"Downloaded themes cleared: \"\n"
                             "key back\n"
                             "wait-until //panelLayer hidden 2\n"
                             "type //searchExistingVideoNameInput \"Golden Hour\"\n"
                             "wait-until " +
                             tile +
                             " shown 5\n"
                             "tap " +
                             tile +
                             "\n"
                             "wait-until //downLoadVideoDataPopup shown 5\n"
                             "quit\n";
    // The last tap brings the download popup up again rather than the editor.
    EXPECT_EQ(script(text, "clear"), 0) << log;
}

TEST_F(DrawerE2E, ASongRequestFromTheFormIsStoredAndListedByTheContentTool) {
    const fs::path database = dir / "requests.sqlite";
    const ContentServerProcess server(ZORVIK_SAMPLE_SITE_DIR, dir / "serve.log",
                                      {"--requests", database.string()});
    ASSERT_FALSE(server.url().empty()) << server.log();
    const std::string text = std::string(kHomeUp) + kOpenDrawer +
                             "tap \"//navDrawer/Request a song\"\n"
                             "wait-until //songRequestPopup shown 1\n"
                             "type //userName \"Asha & Ravi\"\n"
                             "type //userEmailName ab.cd@ef.gh\n"
                             "type //userSongName \"Tum Hi Ho=2\"\n"
                             "type //userMovieName \"Aashiqui 2\"\n"
                             "tap //submitBtn\n"
                             "wait-until //ThanksPopup shown 1\n"
                             "expect-text //ThanksPopup/Card/Message \"music library\"\n"
                             "wait-idle 10\n"
                             "expect-toast \"Thanks for Requesting us.\"\n"
                             "quit\n";
    ASSERT_EQ(script(text, "request", {"--server", server.url(), "--probe", server.url()}), 0)
        << log << server.log();

    const fs::path listing = dir / "requests.json";
    ASSERT_EQ(ChildProcess::run({ZORVIK_CONTENT_TOOL, "requests", database.string(), "--json"}, {},
                                listing),
              0)
        << readFile(listing);
    const auto rows = nlohmann::json::parse(readFile(listing));
    ASSERT_EQ(rows.size(), 1u) << rows.dump(2);
    EXPECT_EQ(rows[0]["request_name"], "Asha & Ravi");
    EXPECT_EQ(rows[0]["request_email"], "ab.cd@ef.gh");
    EXPECT_EQ(rows[0]["request_song_name"], "Tum Hi Ho=2");
    EXPECT_EQ(rows[0]["request_singer_name"], "");
    EXPECT_EQ(rows[0]["request_movie_name"], "Aashiqui 2");
    EXPECT_EQ(rows[0]["request_plateform"], "Android");
}

TEST_F(DrawerE2E, TheOpenDrawerInTheWindowIsKeptAsAScreenshot) {
    const fs::path xvfb = findInPath("Xvfb");
    if (xvfb.empty()) {
        GTEST_SKIP() << "Xvfb is not installed; scripts/install-deps installs it (package xvfb).";
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("SDL_RENDER_DRIVER", "software", 0);
    VirtualDisplay display(xvfb, dir, 230, 720, 1280);
    ASSERT_FALSE(display.display().empty()) << "could not start Xvfb on a free display";
    const fs::path shot = dir / "drawer-window.png";
    const fs::path file =
        write("window.script", std::string(kHomeUp) + kOpenDrawer + "wait 30\nscreenshot " +
                                   shot.string() + "\nquit\n");
    const int code = runZorvik({"--size", "720x1280", "--script", file.string()}, "window.log",
                               {{"ZORVIK_SERVER_URL", ""},
                                {"DISPLAY", display.display()},
                                {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}});
    ASSERT_EQ(code, 0) << log;
    fs::create_directories(kScreenshots);
    fs::copy_file(shot, kScreenshots / "drawer-window.png", fs::copy_options::overwrite_existing);

    const auto frame = load(shot);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->width(), 720);
    ASSERT_EQ(frame->height(), 1280);
    // The drawer is 560 wide from the left edge: its violet header (#6750A4) at the top, its
    // white list below; the screen right of it is darkened by the backdrop.
    expectColour(*frame, 280, 30, {0x67, 0x50, 0xA4}, "drawer header");
    expectColour(*frame, 540, 1000, {0xFF, 0xFF, 0xFF}, "drawer list");
    const Rgb outside = pixel(*frame, 600, 180);  // the white search field, under the backdrop
    EXPECT_LT(outside.r + outside.g + outside.b, 3 * 170) << "the screen beside it is darkened";
}

}  // namespace
}  // namespace zorvik::e2e
