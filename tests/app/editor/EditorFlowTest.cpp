// The editor of the real main scene: a template opens and plays, Back asks before it leaves and
// leaves nothing behind, the Back key's table on the other screens, the transition clock, the
// return from the crop screen, and every template that cannot be opened ending on the home
// screen with a message instead of an endless loading screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/audio/LyricalSync.h"
#include "app/editor/FetchServerData.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/platform/Services.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "tests/app/editor/EditorFixture.h"

namespace zorvik::testing {
namespace {

// The tests compare whole toast strings, so this has to match the editor's wording to the letter.
// Where the expected count is 0, a changed wording would go unnoticed.
constexpr const char* kCannotOpen = "This template could not be opened.";

// The Back key goes down for one frame, as the host delivers it.
void pressBack(eng::testing::FrameDriver& driver) {
    // Down and up are separated by a frame, so code that reads keys once per frame gets a frame in
    // which the key is down. The last beginFrame() closes the release, so a second pressBack()
    // starts from a key that is up.
    eng::ui::Input::keyDown(eng::ui::Key::Escape);
    driver.frame();
    eng::ui::Input::beginFrame();
    eng::ui::Input::keyUp(eng::ui::Key::Escape);
    driver.frame();
    eng::ui::Input::beginFrame();
}

using EditorFlow = EditorTest;

TEST_F(EditorFlow, ATemplateOpensInTheEditorAndPlaysItsThemeSongAndLyrics) {
    ASSERT_TRUE(openWith({}, 20.0, {{"first line", 4.0}, {"second line", 8.0}}));
    const FetchServerData& c = controller();
    // openWith() also returns true when the editor has given up and the home screen is back, so
    // the checks from here on are what prove that the template opened.
    ASSERT_NE(theme(), nullptr);
    EXPECT_EQ(theme()->name(), "t_theme");
    EXPECT_EQ(c.currentThemeBundleObject.get(), theme());
    EXPECT_TRUE(c.video_audioSource->isPlaying());
    // Compares the clip objects themselves: the source must play the clip the controller holds,
    // because that one is released on leaving.
    EXPECT_EQ(c.video_audioSource->clip(), c.videoAudioClip);
    EXPECT_EQ(c.m_ClipName, "Theme");
    EXPECT_EQ(c.photoSelectionSetRaw.size(), 6u);
    EXPECT_FALSE(c.mainScreen->activeSelf());
    // Two frames are about 0.07 s at the fixture's 30 frames per second, far from the first line's
    // end at 4.0 s, so the first line must be the one on show.
    driver().frames(2);
    EXPECT_EQ(theme()->find("Lyrics/Line0")->getComponent<eng::ui::Text>()->text, "first line");
    EXPECT_EQ(std::count(toasts().begin(), toasts().end(), "This template could not be opened."),
              0);
}

TEST_F(EditorFlow, BackAsksFirstNoKeepsTheEditorYesLeavesNothingBehind) {
    ASSERT_TRUE(openWith({}, 20.0, {{"first line", 4.0}}));
    // The name and the transition are given values other than the ones leaving must restore
    // ("Name" and "None"), so the checks at the end cannot pass just because nothing was ever
    // changed.
    eng::PlayerPrefs::SetString("EnterName", "Anna");
    controller().currentTransitionName = "Fade";
    // Kept only to compare addresses: after No the theme must be this same object, not one built
    // again with the same name.
    eng::Object* placed = theme();

    pressBack(driver());
    const auto* dialog = eng::platform::Services::dialog().current();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title, "Confirm Back?");
    EXPECT_EQ(dialog->message, "All your unsaved video progress will be lost.");
    EXPECT_EQ(dialog->buttons, (std::vector<std::string>{"Yes", "No"}));

    ASSERT_TRUE(eng::platform::Services::dialog().press("No"));
    driver().frames(3);
    EXPECT_TRUE(playing()) << "No keeps the preview as it was";
    EXPECT_EQ(theme(), placed);
    EXPECT_EQ(controller().photoSelectionSetRaw.size(), 6u);

    // The first question was answered with No, so Back has to ask again before there is a Yes to
    // press.
    pressBack(driver());
    // Taken before Yes, because the controller's own pointer is null afterwards. This shared
    // pointer keeps the clip object alive, so isDestroyed() can still be asked of it once the
    // editor has let go.
    const std::shared_ptr<eng::audio::AudioClip> song = controller().videoAudioClip;
    ASSERT_TRUE(eng::platform::Services::dialog().press("Yes"));
    driver().frames(2);
    const FetchServerData& c = controller();
    EXPECT_TRUE(homeShown());
    EXPECT_FALSE(c.videoEditingScreen->activeSelf());
    EXPECT_EQ(c.themeBundleParent->childCount(), 0);
    EXPECT_EQ(c.photoSelectionButtonParent->childCount(), 0);
    EXPECT_TRUE(c.photoSelectionSetRaw.empty());
    EXPECT_EQ(c.videoAudioClip, nullptr);
    EXPECT_TRUE(song->isDestroyed()) << "the song's samples are released at once";
    EXPECT_EQ(c.video_audioSource->clip(), nullptr);
    EXPECT_FALSE(c.video_audioSource->isPlaying());
    EXPECT_FALSE(c.videoAnimator);
    EXPECT_TRUE(c.m_ClipName.empty());
    EXPECT_EQ(c.currentTransitionName, "None");
    EXPECT_EQ(eng::PlayerPrefs::GetString("EnterName"), "Name");
    EXPECT_TRUE(c.bottomBtn->activeSelf());
    for (const auto& panel :
         {c.photoSelection, c.beatSelection, c.magicSelection, c.lyricsSelection}) {
        EXPECT_FALSE(panel->activeSelf()) << panel->name();
    }
}

TEST_F(EditorFlow, ANewVisitAfterLeavingStartsWithTheTransitionNone) {
    ASSERT_TRUE(openWith({}, 20.0, {{"first line", 4.0}}));
    // The visit is ended through the handler itself, with no dialog to answer in between.
    controller().backBtnClickToEditScreen();
    driver().frames(2);
    // The files written by openWith() are still on the device, so only the opening is repeated.
    ASSERT_TRUE(open("t", "t_theme"));
    EXPECT_EQ(controller().currentTransitionName, "None");
    EXPECT_EQ(controller().photoSelectionSetRaw.size(), 6u) << "the new visit has its own slots";
    // A count of 2 would mean that the first visit's theme had stayed beside the new one.
    EXPECT_EQ(controller().themeBundleParent->childCount(), 1);
}

TEST_F(EditorFlow, BackOnTheHomeScreenShowsTheExitPopupAndASecondBackKeepsIt) {
    ASSERT_TRUE(homeShown());
    pressBack(driver());
    EXPECT_TRUE(controller().exitPopup->activeSelf());
    // The popup must not act as a toggle: a second press neither closes it nor leaves it half way.
    pressBack(driver());
    EXPECT_TRUE(controller().exitPopup->activeSelf());
}

TEST_F(EditorFlow, BackUnderTheLoadingScreenDoesNothingAndTheTemplateStillOpens) {
    writeTemplate("t", toneWav(5.0), lyricsFile({{"first line", 2.0}}));
    writeTheme("t_theme", {});
    // open() is not used here because it runs frames until loading has ended, and the key has to
    // arrive while loading is still going on.
    controller().setVideoData(templateFolder("t"), "t.jpg", "t_theme", "0");
    // The loading screen has to be up as soon as setVideoData() returns. open() depends on this
    // too: otherwise homeShown() would still hold from before, and its wait would end without
    // running a single frame.
    ASSERT_TRUE(controller().loadingScreen->activeSelf());
    pressBack(driver());
    const auto* dialog = eng::platform::Services::dialog().current();
    // Only the editor's own question is ruled out; a dialog with another title does not fail the
    // test.
    EXPECT_TRUE(dialog == nullptr || dialog->title != "Confirm Back?");
    EXPECT_FALSE(controller().exitPopup->activeSelf());
    // Waits for playing() alone, so a template that was given up and went back to the home screen
    // runs into the time limit and fails.
    EXPECT_TRUE(runUntil([this] { return playing(); }));
}

// Over each of these the Back key does nothing: no exit popup over the home screen, no "Confirm
// Back?" over the editor, and the screen under it stays.
TEST_F(EditorFlow, BackDoesNothingWhileLoadingDownloadingOrOverTheSongRequestForm) {
    // Each case names the covering object by a pointer to member, which is resolved against the
    // live controller inside the loop, so one body serves all three.
    struct Case {
        const char* what;
        eng::Ref<eng::Object> FetchServerData::*over;
    };
    const Case cases[] = {
        // The home catalogue loading at start, over the home screen.
        {"the loading screen", &FetchServerData::loadingScreen},
        {"a template's download popup", &FetchServerData::downloadPopup},
        {"the song request form", &FetchServerData::songRequestPopup},
    };
    ASSERT_TRUE(homeShown());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const eng::Ref<eng::Object>& over = controller().*c.over;
        ASSERT_TRUE(over) << "the scene wires it";
        over->setActive(true);
        pressBack(driver());
        EXPECT_FALSE(controller().exitPopup->activeSelf());
        EXPECT_TRUE(controller().mainScreen->activeSelf());
        // Hidden again before the next case; otherwise this object would still be up and could be
        // the real reason why the next case passes.
        over->setActive(false);
        driver().frame();
    }
    // And the home screen alone asks again.
    pressBack(driver());
    // Shows that the silence above came from the covering objects. If the key never reached the
    // controller, the loop would pass as well, but this would not.
    EXPECT_TRUE(controller().exitPopup->activeSelf());
}

TEST_F(EditorFlow, BackDuringARecordingNeitherAsksNorLeavesTheEditor) {
    ASSERT_TRUE(openWith({}, 3.0, {{"first line", 1.0}}));
    controller().onSaveVideoBtnClicl();
    driver().frames(3);
    // activeInHierarchy() also takes the parents into account, so an object switched on under a
    // hidden parent does not count as a running recording.
    ASSERT_TRUE(controller().videoRendering->activeInHierarchy()) << "the recording runs";
    pressBack(driver());
    const auto* dialog = eng::platform::Services::dialog().current();
    EXPECT_TRUE(dialog == nullptr || dialog->title != "Confirm Back?");
    EXPECT_TRUE(controller().videoEditingScreen->activeSelf());
    EXPECT_TRUE(controller().videoRendering->activeInHierarchy());
    EXPECT_FALSE(homeShown());
}

TEST_F(EditorFlow, ComingBackFromTheCropScreenWithAThemePlacedOnlyRestartsThePreview) {
    ASSERT_TRUE(openWith({}, 20.0, {{"first line", 3.0}, {"second line", 6.0}}));
    eng::Object* placed = theme();
    // 4 s is 120 frames: past the first line's end at 3.0 s and before the second's at 6.0 s. The
    // preview therefore stands on the second line, and finding "first line" and counter 0 below
    // proves a restart rather than a resume.
    seconds(4.0);
    controller().stopAllVideoActivity();
    controller().onDoneCropActivity();
    // Neither loading routine may run again, since the song and the theme are still in place; the
    // unchanged theme pointer and the child count of 1 confirm it.
    EXPECT_FALSE(controller().isRoutineRunning("GetAudioClip"));
    EXPECT_FALSE(controller().isRoutineRunning("downloadThemeBundle"));
    EXPECT_EQ(theme(), placed);
    EXPECT_EQ(controller().themeBundleParent->childCount(), 1);
    EXPECT_TRUE(playing());
    driver().frame();
    EXPECT_EQ(placed->find("Lyrics/Line0")->getComponent<eng::ui::Text>()->text, "first line");
    EXPECT_EQ(controller()._lyrics->textCounter, 0);
}

TEST_F(EditorFlow, DiscardingTheCropBeforeAnyThemeReturnsHomeAfterwardsOnlyDropsThePhoto) {
    // The crop view joins the scene with the crop screen; a stand-in image holds its photo.
    eng::Object& cropView = eng::Object::create("cropView");
    controller().imageToZoom = &cropView.addComponent<eng::ui::Image>();
    auto photo = eng::render::Texture::create(4, 4);
    controller().imageToZoom->setTexture(photo);
    // The screens are switched by hand and no template is opened, which gives the state of an
    // editor on show with no theme placed yet.
    controller().videoEditingScreen->setActive(true);
    controller().mainScreen->setActive(false);
    controller().backBtnClickToCropActivity();
    EXPECT_TRUE(photo->isDestroyed());
    EXPECT_TRUE(controller().mainScreen->activeSelf());
    EXPECT_FALSE(controller().videoEditingScreen->activeSelf());

    // Now a theme is really placed, and the same handler must take the other way: the photo is
    // destroyed but the editor stays.
    ASSERT_TRUE(openWith({}, 20.0, {{"first line", 3.0}}));
    auto second = eng::render::Texture::create(4, 4);
    controller().imageToZoom->setTexture(second);
    controller().backBtnClickToCropActivity();
    EXPECT_TRUE(second->isDestroyed());
    EXPECT_TRUE(controller().videoEditingScreen->activeSelf());
    EXPECT_FALSE(controller().mainScreen->activeSelf());
}

TEST_F(EditorFlow, TheTransitionClockReadsTheClipPlayingAndKeepsTheLastOneOnceStopped) {
    eng::Animation& player = *controller().mainAnimator;
    EXPECT_EQ(controller().GetCurrentAnimationTime(), 0.0f) << "before any transition";
    // Two clips are added and the second one is played, so a clock that simply read the first clip
    // in the list would be caught.
    for (const char* name : {"Slide", "Fade"}) {
        auto clip = eng::AnimationClip::fromText(
            std::string(R"({"name": ")") + name + R"(", "length": 3, "wrapMode": "loop"})",
            std::string(name) + ".anim.json");
        player.clips.push_back(clip);
        player.AddClip(clip);
    }
    controller().videoEditingScreen->setActive(true);
    ASSERT_TRUE(player.Play("Fade"));
    // One second lies well inside the 3 s clip, so the loop has not wrapped. The tolerance of 0.05
    // s is one and a half frames of 1/30 s.
    seconds(1.0);
    EXPECT_NEAR(controller().GetCurrentAnimationTime(), 1.0f, 0.05f);
    EXPECT_EQ(controller().clip, "Fade");
    player.Stop("Fade");
    // Set after Stop(), so whatever Stop() does to the time is overwritten. 0.5 differs from both
    // the 1.0 read before and a plain 0, so the clock must be reading the state of the stopped
    // clip.
    player.state("Fade")->time = 0.5f;
    EXPECT_NEAR(controller().GetCurrentAnimationTime(), 0.5f, 1e-4f)
        << "with nothing playing the clip found last is read";
}

// A theme bundle missing from the device (a download cut short, the file deleted) or one that does
// not open (cut short, damaged) would fail at every tap: the editor gives way to the home screen,
// where the bundle is fetched again with the popup. Here the server cannot be reached: the user is
// told, and the broken file is gone, so the template's item offers its download.
TEST_F(EditorFlow, AThemeBundleMissingOrBrokenOnTheDeviceIsFetchedAgain) {
    struct Case {
        const char* name;
        std::function<void(const std::string& bundle)> spoil;
    };
    const std::vector<Case> cases = {
        {"missing", [](const std::string& bundle) { std::filesystem::remove(bundle); }},
        {"not an archive", [](const std::string& bundle) { writeFile(bundle, "bundle"); }},
        {"cut short",
         [](const std::string& bundle) {
             // A zip keeps its directory at the end, so the first half still begins like an
             // archive but cannot be opened as one.
             std::filesystem::resize_file(bundle, std::filesystem::file_size(bundle) / 2);
         }},
    };
    const std::string bundle = root() + "/magic/t_theme";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything is written anew in each round, because the round before has left the device
        // without its bundle.
        writeTemplate("t", toneWav(3.0), lyricsFile({{"first line", 1.0}}));
        writeTheme("t_theme", {});
        c.spoil(bundle);
        // The toast history keeps growing from case to case; only what comes after this position
        // belongs to the current one.
        const std::size_t toastsBefore = toasts().size();
        ASSERT_TRUE(open("t", "t_theme"));
        // open() returns once the home screen is back, but the new download fails some frames
        // later, so its message needs a wait of its own. Exactly one is expected: a repeated
        // attempt would show more.
        ASSERT_TRUE(runUntil([&] {
            return std::count(toasts().begin() + static_cast<std::ptrdiff_t>(toastsBefore),
                              toasts().end(), "Download failed. Please try again.") == 1;
        }));
        const FetchServerData& controller = this->controller();
        EXPECT_TRUE(homeShown());
        EXPECT_FALSE(controller.loadingScreen->activeSelf());
        EXPECT_FALSE(controller.downLoadVideoDataPopup->activeSelf());
        EXPECT_EQ(std::count(toasts().begin() + static_cast<std::ptrdiff_t>(toastsBefore),
                             toasts().end(), kCannotOpen),
                  0)
            << "the template was not given up";
        EXPECT_FALSE(std::filesystem::exists(bundle));
        EXPECT_FALSE(FetchServerData::hasThemeBundle("t_theme"));
        EXPECT_EQ(controller.themeBundleParent->childCount(), 0);
        EXPECT_TRUE(controller.photoSelectionSetRaw.empty());
    }
}

// One way in which a template on the device cannot be opened. The name becomes part of the test's
// name, so it may hold only letters, digits and underscores and must be unique in the list.
struct UnopenableCase {
    const char* name;
    // Writes what the template has on the device.
    std::function<void(EditorTest&)> write;
    // Given to the editor as its loading limit. 15 s stays below the 20 s that runUntil() waits,
    // so the editor gives up before the test does.
    float timeLimit = 15.0f;
};

// UnopenableCase is declared before this class, so its write function takes an EditorTest. The
// cases cast it back down to reach writeGood(), which is valid because the only test that runs
// them belongs to this fixture.
class UnopenableTemplates : public EditorTest,
                            public ::testing::WithParamInterface<UnopenableCase> {
  public:
    // Writes a template that would open and play. Each case starts from it and spoils one thing,
    // so the failure has a single cause.
    void writeGood() {
        writeTemplate("t", toneWav(3.0), lyricsFile({{"first line", 1.0}}));
        writeTheme("t_theme", {});
    }
};

TEST_P(UnopenableTemplates, EndOnTheHomeScreenWithAMessageAndNothingLeftOfTheEditor) {
    GetParam().write(*this);
    // Set before open(), because loading starts there.
    controller().editorLoadTimeLimit = GetParam().timeLimit;
    ASSERT_TRUE(open("t", "t_theme"));
    const FetchServerData& c = controller();
    // open() is also satisfied by a template that plays, so this is the check that the editor
    // really gave up.
    EXPECT_TRUE(homeShown());
    EXPECT_FALSE(c.loadingScreen->activeSelf());
    EXPECT_FALSE(c.videoEditingScreen->activeSelf());
    ASSERT_FALSE(toasts().empty());
    EXPECT_EQ(toasts().back(), kCannotOpen);
    EXPECT_EQ(c.themeBundleParent->childCount(), 0);
    EXPECT_TRUE(c.photoSelectionSetRaw.empty());
    EXPECT_EQ(c.videoAudioClip, nullptr);
    // With both loading routines ended, a late song or bundle cannot bring the editor back over
    // the home screen.
    EXPECT_FALSE(c.isRoutineRunning("GetAudioClip"));
    EXPECT_FALSE(c.isRoutineRunning("downloadThemeBundle"));
    // The user can act again: Back on the home screen offers to leave the app.
    pressBack(driver());
    EXPECT_TRUE(c.exitPopup->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnopenableTemplates,
    ::testing::Values(
        UnopenableCase{"SongMissing",
                       [](EditorTest& t) {
                           static_cast<UnopenableTemplates&>(t).writeGood();
                           // The template's description still names song.wav, so the editor goes
                           // looking for a file that is gone.
                           std::filesystem::remove(t.templateFolder("t") + "song.wav");
                       }},
        UnopenableCase{"SongNotSound",
                       [](EditorTest& t) {
                           static_cast<UnopenableTemplates&>(t).writeGood();
                           // Here the file exists and can be read, so the failure comes only when
                           // its content is taken as sound.
                           EditorTest::writeFile(t.templateFolder("t") + "song.wav",
                                                 "not a song at all");
                       }},
        UnopenableCase{"ObjectMissingFromTheBundle",
                       [](EditorTest& t) {
                           static_cast<UnopenableTemplates&>(t).writeGood();
                           // The archive itself is sound and opens, but its entries were made for
                           // other_theme, while the editor is asked for t_theme.
                           EditorTest::writeFile(t.root() + "/magic/t_theme",
                                                 zipWith(themeEntries("other_theme", {})));
                       }},
        UnopenableCase{"AnimatorWithoutAClipOnItsFirstLayer",
                       [](EditorTest& t) {
                           static_cast<UnopenableTemplates&>(t).writeGood();
                           ThemeRecipe recipe;
                           recipe.firstLayerWithoutClip = true;
                           t.writeTheme("t_theme", recipe);
                       }},
        // A long song: reading it takes several frames, so the wait for it runs out first.
        UnopenableCase{"SongNotLoadedWithinTheTimeLimit",
                       [](EditorTest& t) {
                           static_cast<UnopenableTemplates&>(t).writeGood();
                           EditorTest::writeFile(t.templateFolder("t") + "song.wav",
                                                 toneWav(120.0));
                       },
                       0.0f}),
    [](const ::testing::TestParamInfo<UnopenableCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zorvik::testing
