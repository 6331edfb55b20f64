// The navigation drawer of the real main scene: the easing, the drawer opened by the home
// screen's menu button and its position over time on the fixed clock, closing by a tap on the
// backdrop (or not, when that is switched off), and what each item asks of the platform.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/foundation/Const.h"
#include "app/screens/NavDrawerPanel.h"
#include "engine/core/Time.h"
#include "engine/host/ObjectPath.h"
#include "engine/platform/BundleCache.h"
#include "engine/platform/RecordingShareService.h"
#include "engine/platform/RecordingStoreReviewService.h"
#include "engine/platform/RecordingUrlOpener.h"
#include "engine/platform/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "tests/support/AppTestEnvironment.h"
#include "tests/support/LocalHttpServer.h"

namespace {

namespace fs = std::filesystem;
using zorvik::NavigationDrawer::UI::NavDrawerPanel;

// The drawer is 560 wide and comes from the left: open at +280, shut at -280.
constexpr float kOpenX = 280.0f;
constexpr float kShutX = -280.0f;
constexpr const char* kDrawer = "/Canvas/NavDrawer/panelLayer/navDrawer";

// The ease as the drawer's description gives it, to compare the drawer against.
float quintOut(float s, float e, float t, float d) {
    // Time is held to 0..d, so v runs from -1 to 0 and 1 + v^5 from 0 to 1. Half way, v is -0.5
    // and v^5 is -0.03125: the value has already covered 96.875% of the distance. The power of a
    // negative base is defined here because the exponent is a whole number.
    const float u = std::clamp(t, 0.0f, d) / d;
    const float v = u - 1.0f;
    return s + (e - s) * (1.0f + std::pow(v, 5.0f));
}

TEST(NavDrawerEasing, QuintOutStartsFastAndSettlesOnItsEnd) {
    struct Case {
        float start, end, time, duration, expected;
    };
    // Times of -1 and 3 check that the ease holds at its ends outside the duration. At 0.1 of 0.5
    // s, v is -0.8 and v^5 is -0.32768, giving 6.7232 of 10. The last row runs over the drawer's
    // own range: 560 * 0.99968 - 280 = 279.8208.
    const Case cases[] = {
        {0, 10, 0, 0.5f, 0},
        {0, 10, 0.5f, 0.5f, 10},
        {0, 10, 0.25f, 0.5f, 9.6875f},
        {0, 10, 0.1f, 0.5f, 6.7232f},
        {0, 10, -1, 0.5f, 0},
        {0, 10, 3, 0.5f, 10},
        {10, -10, 0.25f, 0.5f, -9.375f},
        {-280, 280, 0.4f, 0.5f, 279.8208f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(NavDrawerPanel::QuintOut(c.start, c.end, c.time, c.duration), c.expected, 1e-3)
            << c.start << " -> " << c.end << " at " << c.time;
    }
    // x and y ease separately: y goes to 100 - 200 * 0.96875 = -93.75.
    const eng::Vector2 v =
        NavDrawerPanel::QuintOut(eng::Vector2{0, 100}, eng::Vector2{10, -100}, 0.25f, 0.5f);
    EXPECT_NEAR(v.x, 9.6875f, 1e-4);
    EXPECT_NEAR(v.y, -93.75f, 1e-3);
}

class NavDrawerInMainScene : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::ui::Input::reset();
        const std::string closed =
            "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) + "/";
        driver_ = &env_.start(closed, closed);
        ASSERT_TRUE(env_.runStartup());
        driver_->frames(2);
    }
    void TearDown() override { eng::ui::Input::reset(); }

    // A path from the root resolves hidden objects too, while a double-slash path finds an active
    // one; the tests use the second form to ask whether the drawer is shown.
    eng::Object* find(const std::string& path) const {
        return eng::host::ObjectPath::parse(path).resolve(driver_->scene());
    }
    eng::Object& object(const std::string& path) const {
        eng::Object* o = find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    NavDrawerPanel& drawer() const { return *object(kDrawer).getComponent<NavDrawerPanel>(); }
    float drawerX() const { return object(kDrawer).rectTransform().anchoredPosition().x; }
    float backdropAlpha() const {
        return object("/Canvas/NavDrawer/panelLayer/navBackdrop")
            .getComponent<eng::ui::CanvasGroup>()
            ->alpha;
    }
    void tap(const std::string& path) const {
        object(path).getComponent<eng::ui::Button>()->onClick.invoke();
    }
    void tapItem(const std::string& label) const { tap(std::string(kDrawer) + "/" + label); }
    // Frames until the drawer has finished its animation.
    void settle() {
        // State 0 means no slide is running, 1 opening and 2 closing. Sixty frames leave ample
        // room for a 0.5 s slide.
        ASSERT_TRUE(driver_->runUntil([&] { return drawer().animState() == 0; }, 60));
    }
    // A drag of the drawer to x (reference units), released with a last movement of lastDx.
    void dragTo(float x, float lastDx) {
        // Pointer movement is in screen pixels while the drawer's position is in canvas units,
        // hence the scale factor. A drag from -280 to 1 is sent as 281 * scale.
        const float scale = object("/Canvas").getComponent<eng::ui::Canvas>()->scaleFactor();
        eng::ui::PointerEventData data;
        drawer().OnBeginDrag(data);
        data.delta = {(x - drawerX()) * scale, 0};
        drawer().OnDrag(data);
        // Goes to OnEndDrag alone, so the drawer stays at x and lastDx serves just as the flick
        // that decides the release.
        data.delta = {lastDx * scale, 0};
        drawer().OnEndDrag(data);
    }
    void openWithMenu() {
        tap("/Canvas/mainScreen/Header/MenuButton");
        driver_->frame();
        settle();
    }

    zorvik::testing::AppTestEnvironment env_{"screens-nav-drawer"};
    eng::testing::FrameDriver* driver_ = nullptr;
};

TEST_F(NavDrawerInMainScene, TheMenuButtonSlidesTheDrawerInOnTheEaseAndATapOutsideSlidesItOut) {
    EXPECT_EQ(find("//navDrawer"), nullptr) << "hidden at start";
    EXPECT_FLOAT_EQ(drawerX(), kShutX);

    tap("/Canvas/mainScreen/Header/MenuButton");
    // Taken right after the tap, before a frame runs, so elapsed counts from the click that
    // started the slide.
    const float start = eng::Time::realtimeSinceStartup();
    ASSERT_NE(find("//navDrawer"), nullptr);
    // Twenty frames run past the 0.5 s ease, so the loop also checks that drawer and backdrop stay
    // at their ends.
    for (int frame = 0; frame < 20; ++frame) {
        driver_->frame();
        const float elapsed = eng::Time::realtimeSinceStartup() - start;
        const float expected = elapsed <= 0.5f ? quintOut(kShutX, kOpenX, elapsed, 0.5f) : kOpenX;
        EXPECT_NEAR(drawerX(), expected, 1e-2) << "at " << elapsed << " s";
        EXPECT_NEAR(backdropAlpha(), elapsed <= 0.5f ? quintOut(0, 1, elapsed, 0.5f) : 1.0f, 1e-4);
    }
    EXPECT_EQ(drawer().animState(), 0);
    EXPECT_FLOAT_EQ(drawerX(), kOpenX);
    EXPECT_EQ(object("//navDrawer/Version").getComponent<eng::ui::Text>()->text,
              "V: " + zorvik::Const::appVersion);

    tap("/Canvas/NavDrawer/panelLayer/navBackdrop");
    driver_->frame();
    EXPECT_EQ(drawer().animState(), 2);
    settle();
    EXPECT_FLOAT_EQ(drawerX(), kShutX);
    EXPECT_EQ(find("//navDrawer"), nullptr);
    EXPECT_FALSE(object("/Canvas/NavDrawer/panelLayer").activeSelf());
}

TEST_F(NavDrawerInMainScene, ADragMovesTheDrawerAndDarkensByHowFarItIsOpen) {
    openWithMenu();
    const float scale = object("/Canvas").getComponent<eng::ui::Canvas>()->scaleFactor();
    eng::ui::PointerEventData data;
    drawer().OnBeginDrag(data);
    // From 280 a move of -140 leads to 140. The drawer is then (140 + 280) / 560 = 0.75 open, and
    // the backdrop's alpha follows that share.
    data.delta = {-140 * scale, 0};
    drawer().OnDrag(data);
    EXPECT_NEAR(drawerX(), 140.0f, 1e-3);
    EXPECT_NEAR(backdropAlpha(), 0.75f, 1e-4);
    data.delta = {-1000 * scale, 0};  // past the shut end: held at it
    drawer().OnDrag(data);
    driver_->frame();
    EXPECT_FLOAT_EQ(drawerX(), kShutX);
}

TEST_F(NavDrawerInMainScene, ASwipeInFromTheScreensEdgePullsTheDrawerOut) {
    eng::ui::EventSystem* events = eng::ui::EventSystem::current();
    ASSERT_NE(events, nullptr);
    const eng::Vector2 start{4, 640};
    // Makes sure the finger lands on the edge strip; with something else on top there, the swipe
    // below would test another object.
    ASSERT_EQ(events->raycast(start), &object("/Canvas/mainScreen/navDrawerEdge"));
    const auto step = [&](const std::function<void()>& feed) {
        // The order matters: a new input frame first, then the event, then the frame in which the
        // event system sees it.
        eng::ui::Input::beginFrame();
        feed();
        driver_->frame();
    };
    step([&] { eng::ui::Input::pointerDown(0, start); });
    for (int i = 1; i <= 10; ++i) {
        step([&] { eng::ui::Input::pointerMove(0, start + eng::Vector2{30.0f * i, 0}); });
        if (i == 5) {
            EXPECT_NE(find("//navDrawer"), nullptr) << "follows the finger while dragged";
            EXPECT_GT(drawerX(), kShutX);
        }
    }
    step([&] { eng::ui::Input::pointerUp(0, start + eng::Vector2{300, 0}); });
    settle();
    EXPECT_FLOAT_EQ(drawerX(), kOpenX);
    EXPECT_NE(find("//navDrawer"), nullptr);
}

TEST_F(NavDrawerInMainScene, AReleaseSnapsByTheFlickOrToTheNearerEnd) {
    struct Case {
        bool fromRight;
        float x, lastDx;
        bool opens;
    };
    // A last movement beyond 0.5 decides by its direction, and a smaller one leaves it to the
    // position, where the middle counts as shut. For the left drawer at x -1, 0.49 is too small
    // and the nearer shut end wins; at x -200, 0.6 opens it despite the distance. At exactly 0.5 a
    // movement to the right closes on both edges.
    const Case cases[] = {
        // From the left edge: open at +280.
        {false, 0, 0, false},  // released halfway closes
        {false, 1, 0, true},   // nearer the open end
        {false, -1, 0.49f, false},
        {false, -200, 0.5f, false},  // |dx| exactly 0.5 decides by direction: closes
        {false, -200, 0.6f, true},
        {false, 200, -0.5f, false},
        {false, 200, -3, false},
        // From the right edge: open at -280.
        {true, 0, 0, false},
        {true, -1, 0, true},
        {true, -200, 0.5f, false},  // dx exactly 0.5 closes
        {true, 200, -0.5f, true},
        {true, -200, 2, false},
    };
    // The cases share one drawer. dragTo() works out its movement from the current position, so a
    // row does not depend on where the previous one left it.
    for (const Case& c : cases) {
        NavDrawerPanel& panel = drawer();
        panel._navigationType = c.fromRight ? zorvik::NavigationDrawer::UI::ENavigation::Right
                                            : zorvik::NavigationDrawer::UI::ENavigation::Left;
        panel.Start();  // the drawer's ends follow its edge
        dragTo(c.x, c.lastDx);
        settle();
        // The ends mirror with the edge, so shut is the negative of open on either side.
        const float open = c.fromRight ? -kOpenX : kOpenX;
        EXPECT_FLOAT_EQ(drawerX(), c.opens ? open : -open)
            << (c.fromRight ? "right" : "left") << " x " << c.x << " dx " << c.lastDx;
        EXPECT_EQ(find("//navDrawer") != nullptr, c.opens);
    }
}

TEST_F(NavDrawerInMainScene, OpeningAnOpenDrawerReplaysFromWhereItIsAndStaysOpen) {
    openWithMenu();
    tap("/Canvas/mainScreen/Header/MenuButton");
    driver_->frame();
    // A replay from the shut end would put the drawer far to the left in this frame; one that
    // begins at the current position has nowhere to go.
    EXPECT_FLOAT_EQ(drawerX(), kOpenX);
    settle();
    EXPECT_FLOAT_EQ(drawerX(), kOpenX);
    EXPECT_FLOAT_EQ(backdropAlpha(), 1.0f);
}

TEST_F(NavDrawerInMainScene, WithTapToCloseOffATapOnTheBackdropDoesNothing) {
    drawer()._tapBackgroundToClose = false;
    openWithMenu();
    tap("/Canvas/NavDrawer/panelLayer/navBackdrop");
    // Longer than a full slide out, so a close that had started would show in the position.
    driver_->frames(20);
    EXPECT_EQ(drawer().animState(), 0);
    EXPECT_FLOAT_EQ(drawerX(), kOpenX);
    EXPECT_NE(find("//navDrawer"), nullptr);
}

TEST_F(NavDrawerInMainScene, EachItemAsksThePlatformForItsService) {
    using namespace eng::platform;
    const auto& shared = dynamic_cast<RecordingShareService&>(Services::shareSheet()).history();
    const auto& opened = dynamic_cast<RecordingUrlOpener&>(Services::urlOpener()).history();
    openWithMenu();

    tapItem("Share");
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].subject, "Share");
    EXPECT_EQ(shared[0].text, "Get free Zorvik App: " + zorvik::Const::storeLink);

    tapItem("Privacy policy");
    tapItem("Request by mail");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], zorvik::Const::privacyPolicyUrl);
    // Subject and body escaped, the body's line breaks real CR LF pairs.
    EXPECT_EQ(opened[1], "mailto:" + zorvik::Const::songRequestMailbox +
                             "?subject=Zorvik%20-%20Quenlo%20Video%3A%20Song%20Request"
                             "&body=Song%20Name%3A%20%0D%0A%20Movie%20Name%3A%20%0D%0A"
                             "%20Song%20Link%28if%20you%20have%29%3A%20");

    const fs::path leftOver = env_.scratch() / "bundles" / "left-over.bin";
    fs::create_directories(leftOver.parent_path());
    std::ofstream(leftOver) << "bundle data";
    // The cache folder is pointed at scratch space, so the clearing works on a file made here.
    // Compression is switched off beforehand to make its return to on visible.
    eng::BundleCache::setFolder(leftOver.parent_path());
    eng::BundleCache::setCompressionEnabled(false);
    tapItem("Clear downloaded themes");
    EXPECT_TRUE(Services::dialog().press("Clear")) << "it asks first";
    EXPECT_FALSE(fs::exists(leftOver));
    EXPECT_TRUE(eng::BundleCache::compressionEnabled());
    // The cache settings are static and outlive the fixture, so the folder override is taken back
    // for later tests in the same process.
    eng::BundleCache::setFolder(std::nullopt);

    // The form shows at once, while the drawer needs its slide to finish before it is hidden.
    tapItem("Request a song");
    EXPECT_TRUE(object("/Canvas/songRequestPopup").activeInHierarchy());
    settle();
    EXPECT_EQ(find("//navDrawer"), nullptr);
}

}  // namespace
