// The drawer's panels, popups and splash in the real main scene: each panel item slides the
// drawer away and brings its panel up a quarter of a second later over a frosted backdrop
// directly behind it; closing fades the backdrop and hides the panel after 0.2 s (also when the
// panel is not in its "Open" state); Back closes a panel, then the drawer; the splash clears.
#include <gtest/gtest.h>

#include <string>

#include "app/catalogue/LoadingPanel.h"
#include "app/screens/MainController.h"
#include "app/screens/NavDrawerPanel.h"
#include "app/screens/NavDrawerPanelController.h"
#include "app/screens/Popup.h"
#include "engine/anim/Animator.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/host/ObjectPath.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/support/AppTestEnvironment.h"
#include "tests/support/LocalHttpServer.h"

namespace {

using zorvik::NavigationDrawer::Controller::MainController;
using zorvik::NavigationDrawer::Controller::NavDrawerPanelController;
using zorvik::NavigationDrawer::UI::NavDrawerPanel;
using zorvik::NavigationDrawer::UI::Popup;

constexpr const char* kDrawer = "/Canvas/NavDrawer/panelLayer/navDrawer";
constexpr const char* kPanels = "/Canvas/UICanvas";
// Length of one frame of the fixed clock. run() divides by it and rounds to the nearest frame, so
// 0.1 s is 3 frames and 0.2 s is 6; with another step these counts would no longer match the
// driver's time.
constexpr float kFrame = 1.0f / 30.0f;

class SidePanelsInMainScene : public ::testing::Test {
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

    eng::Object* find(const std::string& path) const {
        return eng::host::ObjectPath::parse(path).resolve(driver_->scene());
    }
    eng::Object& object(const std::string& path) const {
        eng::Object* o = find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    NavDrawerPanel& drawer() const { return *object(kDrawer).getComponent<NavDrawerPanel>(); }
    NavDrawerPanelController& panels() const {
        return *object("/Main/NavDrawerController").getComponent<NavDrawerPanelController>();
    }
    eng::Object& panel(const std::string& name) const {
        return object(std::string(kPanels) + "/" + name);
    }
    void tap(const std::string& path) const {
        object(path).getComponent<eng::ui::Button>()->onClick.invoke();
    }
    void openDrawer() {
        tap("/Canvas/mainScreen/Header/MenuButton");
        ASSERT_TRUE(driver_->runUntil([&] { return drawer().animState() == 0; }, 60));
    }
    void pressBack() {
        // The key is held for one frame and released in an input frame of its own, without running
        // the scene. That release is what lets a second call register as a new press of Back.
        eng::ui::Input::beginFrame();
        eng::ui::Input::keyDown(eng::ui::Key::Escape);
        driver_->frame();
        eng::ui::Input::beginFrame();
        eng::ui::Input::keyUp(eng::ui::Key::Escape);
    }
    // Runs frames for about `seconds` of the fixed clock.
    void run(float seconds) { driver_->frames(static_cast<int>(seconds / kFrame + 0.5f)); }
    // The backdrop of a shown popup: named as the scene expects, right behind the popup.
    eng::Object* backdropOf(const eng::Object& popup) const {
        // UI siblings draw in order, so the child one place earlier lies directly behind the
        // popup; a popup at index 0 has nothing behind it.
        const eng::Object* parent = popup.parent();
        const int index = popup.siblingIndex();
        if (parent == nullptr || index == 0) {
            return nullptr;
        }
        eng::Object& behind = parent->child(index - 1);
        // Another sibling may stand in that place, and a destroyed backdrop may still be listed
        // until a frame has run, so both name and life are checked.
        return behind.name() == "PopupBackground" && behind.isAlive() ? &behind : nullptr;
    }

    zorvik::testing::AppTestEnvironment env_{"screens-side-panels"};
    eng::testing::FrameDriver* driver_ = nullptr;
};

TEST_F(SidePanelsInMainScene,
       EachPanelItemSlidesTheDrawerAwayAndOpensItsPanelOverAFrostedBackdrop) {
    struct Case {
        const char* item;
        const char* panel;
        const char* dismiss;  // the card's control that closes it without acting
    };
    // The profile, rating, help, about and terms panels, each from its own drawer item.
    const Case cases[] = {{"Your name", "profilePanel", "cancelBtn"},
                          {"Rate us", "ratingPanel", "laterBtn"},
                          {"How to make a video", "helpPanel", "closeBtn"},
                          {"About Zorvik", "aboutPanel", "closeBtn"},
                          {"Terms of use", "termsPanel", "closeBtn"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        openDrawer();
        tap(std::string(kDrawer) + "/" + c.item);
        EXPECT_EQ(drawer().animState(), 2) << "the drawer slides away first";
        // Six frames make 0.2 s, short of the 0.25 s delay. Three more bring 0.3 s, by which time
        // the panel has to be up.
        run(0.2f);
        EXPECT_FALSE(panel(c.panel).activeSelf()) << "not before a quarter of a second";
        run(0.1f);
        eng::Object& shown = panel(c.panel);
        ASSERT_TRUE(shown.activeInHierarchy());
        eng::Object* backdrop = backdropOf(shown);
        ASSERT_NE(backdrop, nullptr) << "a PopupBackground directly behind the panel";
        EXPECT_EQ(backdrop->parent()->name(), "UICanvas");
        const auto* image = backdrop->getComponent<eng::ui::Image>();
        ASSERT_NE(image, nullptr);
        ASSERT_NE(image->material, nullptr);
        EXPECT_EQ(image->material->shaderName(), "UI/Blur");
        EXPECT_NE(image->sprite, nullptr);
        EXPECT_FLOAT_EQ(image->color.a, 1.0f);
        run(0.3f);
        EXPECT_FLOAT_EQ(shown.rectTransform().localScale().x, 1.0f) << "shown at scale 1";

        // The card's own close control; half way through, the backdrop is half faded.
        tap(std::string(kPanels) + "/" + c.panel + "/Card/" + c.dismiss);
        // Half of the 0.2 s fade, where the alpha is near 0.5. The wide band from 0.2 to 0.8
        // leaves room for the frame step and the shape of the fade.
        run(0.1f);
        ASSERT_NE(backdropOf(shown), nullptr);
        const float halfway = backdropOf(shown)->getComponent<eng::ui::Image>()->color.a;
        EXPECT_GT(halfway, 0.2f);
        EXPECT_LT(halfway, 0.8f);
        // Brings the close to about 0.25 s, past the 0.2 s at which the panel is hidden. The frame
        // after that lets the destroyed backdrop leave the tree, so the deep search comes back
        // empty.
        run(0.15f);
        EXPECT_FALSE(shown.activeSelf());
        driver_->frame();
        EXPECT_EQ(object(kPanels).findDeep("PopupBackground"), nullptr);
    }
}

TEST_F(SidePanelsInMainScene, ClosingHidesAfterAFifthOfASecondWhateverStateThePanelIsIn) {
    struct Case {
        const char* panel;
        const char* state;  // "" : the panel's animator is switched off
    };
    // Closing must not depend on the animation reaching its end. The rows start from the usual
    // Open state, from a Close already playing, and with the animator off, and the timing checks
    // below are the same for the three.
    const Case cases[] = {{"aboutPanel", "Open"}, {"helpPanel", "Close"}, {"termsPanel", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        eng::Object& shown = panel(c.panel);
        panels().OpenWindow(shown);
        run(0.3f);
        ASSERT_TRUE(shown.activeSelf());
        auto* animator = shown.getComponent<eng::Animator>();
        ASSERT_NE(animator, nullptr);
        if (*c.state != '\0') {
            animator->Play(c.state, -1, 0.0f);
        } else {
            animator->setEnabled(false);
        }
        shown.getComponent<Popup>()->CloseWindow();
        // With the animator in Open, closing switches it to Close at once, before a frame runs.
        // The other rows have no such switch to look for.
        if (std::string(c.state) == "Open") {
            EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Close"));
        }
        run(0.1f);
        EXPECT_TRUE(shown.activeSelf()) << "still fading";
        run(0.15f);
        EXPECT_FALSE(shown.activeSelf());
        driver_->frame();
        EXPECT_EQ(object(kPanels).findDeep("PopupBackground"), nullptr);
        animator->setEnabled(true);
    }
}

TEST_F(SidePanelsInMainScene, ATapOnTheBackdropClosesThePanelAndOpeningAgainKeepsOneBackdrop) {
    eng::Object& about = panel("aboutPanel");
    panels().OpenAboutPanel();
    run(0.3f);
    ASSERT_TRUE(about.activeSelf());
    // A second Open() on a shown panel could add another backdrop; the count over live children
    // has to stay at one.
    about.getComponent<Popup>()->Open();  // opened again while shown
    driver_->frame();
    int backdrops = 0;
    for (const auto& child : object(kPanels).children()) {
        backdrops += child->isAlive() && child->name() == "PopupBackground" ? 1 : 0;
    }
    EXPECT_EQ(backdrops, 1);

    backdropOf(about)->getComponent<eng::ui::Button>()->onClick.invoke();
    EXPECT_TRUE(about.getComponent<Popup>()->isClosing());
    run(0.1f);
    about.getComponent<Popup>()->Open();  // back before the close ends: shown, fully frosted
    // By now 0.4 s have passed since the tap. Had the reopening not stopped the pending close, the
    // panel would have been hidden at 0.2 s and its backdrop gone.
    run(0.3f);
    EXPECT_TRUE(about.activeSelf());
    ASSERT_NE(backdropOf(about), nullptr);
    EXPECT_FLOAT_EQ(backdropOf(about)->getComponent<eng::ui::Image>()->color.a, 1.0f);
}

TEST_F(SidePanelsInMainScene, CloseAllPanelClosesOnlyThePanelsThatAreShown) {
    panels().OpenWindow(panel("profilePanel"));
    panels().OpenWindow(panel("termsPanel"));
    run(0.3f);
    ASSERT_TRUE(panel("profilePanel").activeSelf());
    ASSERT_TRUE(panel("termsPanel").activeSelf());
    panels().CloseAllPanel();
    EXPECT_TRUE(panel("profilePanel").getComponent<Popup>()->isClosing());
    EXPECT_TRUE(panel("termsPanel").getComponent<Popup>()->isClosing());
    run(0.3f);
    // The three panels that were not open are checked too, so a CloseAllPanel() that woke one of
    // them would fail.
    for (const char* name :
         {"profilePanel", "ratingPanel", "helpPanel", "aboutPanel", "termsPanel"}) {
        EXPECT_FALSE(panel(name).activeSelf()) << name;
    }
    EXPECT_EQ(object(kPanels).findDeep("PopupBackground"), nullptr);

    panels().SetActiveBtnMenu(false);
    EXPECT_FALSE(object("/Canvas/mainScreen/Header/MenuButton").activeSelf());
    panels().SetActiveBtnMenu(true);
    EXPECT_TRUE(object("/Canvas/mainScreen/Header/MenuButton").activeSelf());
}

TEST_F(SidePanelsInMainScene, BackClosesTheShownPanelThenTheDrawerAndOnlyThenAsksToExit) {
    openDrawer();
    // The drawer's backdrop covers the canvas's width, so the whole screen beside it darkens.
    const eng::RectTransform& backdrop =
        object("/Canvas/NavDrawer/panelLayer/navBackdrop").rectTransform();
    EXPECT_FLOAT_EQ(backdrop.size().x, object("/Canvas").rectTransform().size().x);
    // Size and sizeDelta are checked together: a zero sizeDelta means the width comes from the
    // stretched anchors, so it follows the canvas when that changes, rather than being a number
    // that happens to match.
    EXPECT_FLOAT_EQ(backdrop.sizeDelta().x, 0.0f) << "still stretched edge to edge";
    tap(std::string(kDrawer) + "/About Zorvik");
    // Covers the panel's delay and the drawer's 0.5 s slide. With the drawer gone, the next Back
    // meets just the panel.
    run(0.6f);
    ASSERT_TRUE(panel("aboutPanel").activeSelf());

    pressBack();
    EXPECT_TRUE(panel("aboutPanel").getComponent<Popup>()->isClosing());
    run(0.3f);
    EXPECT_FALSE(panel("aboutPanel").activeSelf());

    openDrawer();
    pressBack();
    EXPECT_EQ(drawer().animState(), 2);
    ASSERT_TRUE(driver_->runUntil([&] { return drawer().animState() == 0; }, 60));
    EXPECT_FALSE(object("/Canvas/NavDrawer/panelLayer").activeSelf());
    // A single press must do one step: the Back that shut the drawer may not also reach the exit
    // question.
    EXPECT_FALSE(object("/Canvas/exitPopup").activeSelf()) << "Back only closed the drawer";

    pressBack();
    EXPECT_TRUE(object("/Canvas/exitPopup").activeSelf()) << "with nothing over it, Back asks";
}

TEST_F(SidePanelsInMainScene, TheProfilePanelKeepsTheNameAndRefusesABlankOne) {
    // Set before the panel opens, because the field is filled from the kept name on opening.
    eng::PlayerPrefs::SetString("ProfileName", "Asha");
    eng::Object& profile = panel("profilePanel");
    panels().OpenProfilePanel();
    run(0.3f);
    ASSERT_TRUE(profile.activeSelf());
    auto* field = profile.find("Card/nameInput")->getComponent<eng::ui::InputField>();
    EXPECT_EQ(field->text(), "Asha") << "the kept name, not the caption's placeholder";

    // Spaces alone count as blank: the hint gets a text and nothing closes. The 0.3 s wait is
    // longer than the 0.2 s close, so a panel on its way out would already be hidden.
    field->setText("   ");
    tap(std::string(kPanels) + "/profilePanel/Card/saveBtn");
    EXPECT_FALSE(profile.find("Card/Hint")->getComponent<eng::ui::Text>()->text.empty());
    run(0.3f);
    EXPECT_TRUE(profile.activeSelf()) << "a blank name keeps the panel open";

    // The outer spaces are trimmed and the inner one is kept, and the result goes under two keys,
    // ProfileName and EnterName, which have to stay the same.
    field->setText("  Asha Rao ");
    tap(std::string(kPanels) + "/profilePanel/Card/saveBtn");
    EXPECT_EQ(eng::PlayerPrefs::GetString("ProfileName"), "Asha Rao");
    EXPECT_EQ(eng::PlayerPrefs::GetString("EnterName"), "Asha Rao");
    run(0.3f);
    EXPECT_FALSE(profile.activeSelf());
}

TEST_F(SidePanelsInMainScene, TheSongRequestFormOpensAtFullSizeOverItsOwnFrostedBackdrop) {
    eng::Object& form = object("/Canvas/songRequestPopup");
    // Set to half size first, so the check for scale 1 proves that opening sets the scale instead
    // of finding it right.
    form.rectTransform().setLocalScale({0.5f, 0.5f, 1.0f});
    openDrawer();
    tap(std::string(kDrawer) + "/Request a song");
    ASSERT_TRUE(form.activeSelf());
    EXPECT_FLOAT_EQ(form.rectTransform().localScale().x, 1.0f);
    EXPECT_EQ(drawer().animState(), 2) << "the drawer slides away under it";
    eng::Object* backdrop = backdropOf(form);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->getComponent<eng::ui::Image>()->material->shaderName(), "UI/Blur");

    tap("/Canvas/songRequestPopup/Card/closeBtn");
    // One frame is enough here: this form hides without the 0.2 s fade that the side panels have.
    driver_->frame();
    EXPECT_FALSE(form.activeSelf());
    EXPECT_EQ(object("/Canvas").findDeep("PopupBackground"), nullptr)
        << "a hidden popup takes its backdrop with it";
}

TEST_F(SidePanelsInMainScene, WhenAskedTheStartUpHookOpensTheDrawerAfterTwoSecondsOfLoading) {
    // The main scene leaves it off; switched on, it runs the start-up sequence.
    auto* hook = object("/Main/NavDrawerController").getComponent<MainController>();
    ASSERT_NE(hook, nullptr);
    EXPECT_FALSE(hook->openDrawerOnStart);
    hook->openDrawerOnStart = true;
    // Start() is called by hand after the flag is set, since the scene's own start-up has run with
    // the flag off.
    hook->Start();
    auto* loading = zorvik::Loading::LoadingPanel::Instance();
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->Load());
    // 57 frames make 1.9 s, just short of the two seconds; the next 0.2 s carries the clock to 2.1
    // s, when the drawer is opening and the loading panel is off.
    run(1.9f);
    EXPECT_EQ(drawer().animState(), 0);
    EXPECT_FALSE(object("/Canvas/NavDrawer/panelLayer").activeSelf());
    run(0.2f);
    EXPECT_EQ(drawer().animState(), 1) << "opening";
    EXPECT_FALSE(loading->Load());
}

TEST_F(SidePanelsInMainScene, TheSplashClearsWhenTheHomeListArrivesOrAfterEightSeconds) {
    // Offline with an empty cache the home list never arrives: the splash gives up at 8 s.
    ASSERT_NE(find("/Canvas/SplashScreen"), nullptr);
    // Kept for the failure message. The limit is counted on the clock from the app's start, not
    // from this point, which is why gone is compared with 8.0 directly.
    const float start = eng::Time::realtimeSinceStartup();
    ASSERT_TRUE(driver_->runUntil([&] { return find("/Canvas/SplashScreen") == nullptr; }, 400));
    const float gone = eng::Time::realtimeSinceStartup();
    EXPECT_NEAR(gone, 8.0f, 0.2f) << "started " << start;
}

}  // namespace

namespace {

TEST_F(SidePanelsInMainScene, TheSplashClearsAtOnceWhenAScreenOpensOverHome) {
    // Offline the home list never arrives, yet opening the editor must not leave the splash over
    // its preview (or over the crop screen's capture).
    ASSERT_NE(find("/Canvas/SplashScreen"), nullptr);
    eng::setActive(find("/Canvas/videoEditingScreen"), true);
    // Three frames allow the splash to notice the screen. The time check after it rules out the
    // eight-second limit as the cause.
    ASSERT_TRUE(driver_->runUntil([&] { return find("/Canvas/SplashScreen") == nullptr; }, 3));
    EXPECT_LT(eng::Time::realtimeSinceStartup(), 1.0f);
}

}  // namespace
