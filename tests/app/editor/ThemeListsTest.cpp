// The Magic and Lyrics panels of the real main scene against a content server of the test's own:
// the lists are built once from the catalogue files the refresh brings, a first tap downloads a
// bundle with its percentage and a later tap applies it in the preview, playing on from where
// the song stood; downloads that fail in each way keep the badge, leave no file and say so.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "app/audio/LyricalSync.h"
#include "app/catalogue/Home_cat_button.h"
#include "app/editor/LyricsThemeManager.h"
#include "app/editor/SetThemeDetailsOnButton.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/DotNetFormat.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/app/editor/EditorFixture.h"

namespace zorvik::testing {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// What the server answers for one path.
struct Answer {
    std::string body;
    int status = 200;
    bool withoutLength = false;  // streamed in chunks, no Content-Length
};

// Runs the app against a local server whose content is the site_ map, from a path without leading
// slashes to its answer. SetUp fills the map, starts the server and then the app. After that a
// test calls buildLists(), usually openTemplate(), and then taps buttons by their bundle's name.
// The order matters: button() finds nothing before the lists are built, and an effect can only be
// applied to a template that is open.
class ThemeLists : public EditorTest {
  protected:
    // The map is complete before the server starts because answer() reads it on the server's
    // threads without a lock. The server in turn is up before runStartup(), so that requests made
    // during startup are answered. A fatal failure here keeps the test's body from running.
    void SetUp() override {
        // The outer braces build an Answer that keeps the default status 200 and has a length.
        // Inside, nlohmann::json reads a list of pairs that each begin with a string as an object,
        // and other lists as arrays.
        site_["uploads/json/magiccategory.json"] = {json{
            {"MAGIC_CATEGORY",
             {{{"name", "Sparkle"}, {"image", "sparkle.png"}},
              {{"name", "Retro"},
               {"image", "retro.png"}}}}}.dump()};
        // An entry belongs to a category by the category's name alone. Its thumbnail is named
        // after the bundle, which is why tests can ask for "images/magic_contents/" plus the
        // bundle's name and ".png".
        const auto effect = [](const char* category, const char* bundle) {
            return json{{"magic_cat_name", category},
                        {"magic_thumbnail", std::string(bundle) + ".png"},
                        {"android_unity_asset", bundle},
                        {"android_unity_crc", "0"}};
        };
        // The tests compare the lists in this order. "Nowhere" is not among the categories above,
        // so orphan_magic must turn up in no list. The last three Retro entries are the bundles
        // that fail, each in another way.
        site_["uploads/json/magiccontents.json"] = {json{
            {"MAGIC_CONTENT",
             {effect("Sparkle", "shine_magic"), effect("Sparkle", "plain_magic"),
              effect("Nowhere", "orphan_magic"), effect("Retro", "retro_magic"),
              effect("Retro", "broken_magic"), effect("Retro", "garbage_magic"),
              effect("Retro", "misnamed_magic")}}}.dump()};
        const auto lyrics = [](const char* bundle) {
            return json{{"lyrics_thumbnail", std::string(bundle) + ".png"},
                        {"android_unity_asset", bundle},
                        {"android_unity_crc", "0"}};
        };
        site_["uploads/json/lyricscontents.json"] = {
            json{{"LYRICS_CONTENT", {lyrics("words_lyrics"), lyrics("streamed_lyrics")}}}.dump()};
        ThemeRecipe plain;
        plain.withLyrics = false;
        // Serves a well-formed bundle, whose prefab root carries the same name as the path it is
        // fetched from.
        const auto bundle = [&](const std::string& folder, const std::string& name,
                                const ThemeRecipe& recipe) {
            site_["uploads/android/" + folder + "/" + name] = {zipWith(themeEntries(name, recipe))};
        };
        bundle("magic_contents", "shine_magic", ThemeRecipe{});
        bundle("magic_contents", "plain_magic", plain);
        bundle("magic_contents", "retro_magic", ThemeRecipe{});
        site_["uploads/android/magic_contents/broken_magic"] = {"", 500};
        // The transfer succeeds with status 200, so this one fails only when the downloaded file
        // is opened as a bundle.
        site_["uploads/android/magic_contents/garbage_magic"] = {"this is not a bundle"};
        // A readable bundle whose root object is called "another_name". It downloads in full and
        // is refused because that name does not match the one asked for.
        site_["uploads/android/magic_contents/misnamed_magic"] = {
            zipWith(themeEntries("another_name", ThemeRecipe{}))};
        bundle("lyrics_contents", "words_lyrics", ThemeRecipe{});
        // The last value sets withoutLength, so the bundle itself is good and only its size is
        // unknown to the client.
        site_["uploads/android/lyrics_contents/streamed_lyrics"] = {
            zipWith(themeEntries("streamed_lyrics", ThemeRecipe{})), 200, true};
        // The app is started with this address below. Without the entry the server would answer it
        // with 404.
        site_["probe"] = {"ok"};

        // One route takes every GET path, so requests for paths that are not in the map are
        // counted and answered by answer() too.
        server_.server().Get(".*",
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 answer(request, response);
                             });
        server_.start();
        driver_ = &env_.start(server_.baseUrl(), server_.baseUrl() + "probe");
        ASSERT_TRUE(env_.runStartup());
    }

    // Runs on the server's threads. The leading slashes are removed first, so "/images/a.png" and
    // "//images/a.png" are looked up and counted as one path.
    void answer(const httplib::Request& request, httplib::Response& response) {
        // Some addresses are written with "//" after the host.
        const std::string path = request.path.substr(request.path.find_first_not_of('/'));
        {
            // The lock covers only the counter and is released before the answer is built, so a
            // long body does not hold up a test that calls asked().
            std::lock_guard lock(mutex_);
            // Counting comes before the lookup, so paths that end in a picture or a 404 are
            // counted as well.
            ++asked_[path];
        }
        auto found = site_.find(path);
        if (found == site_.end()) {
            // Thumbnails and icons: a small picture for every name.
            if (path.starts_with("images/")) {
                response.set_content(pngBytes(), "image/png");
                return;
            }
            response.status = 404;
            return;
        }
        const Answer& a = found->second;
        response.status = a.status;
        if (a.withoutLength) {
            // The provider is called after this method has returned, so it captures a copy of the
            // body instead of a reference to a local.
            const std::string body = a.body;
            response.set_chunked_content_provider(
                "application/octet-stream", [body](std::size_t offset, httplib::DataSink& sink) {
                    // Each call sends at most 4096 bytes from the offset reached so far. A body of
                    // 10000 bytes goes out as 4096, 4096 and 1808.
                    sink.write(body.data() + offset,
                               std::min<std::size_t>(4096, body.size() - offset));
                    // The call that reaches the end has to say so with done(). Returning true only
                    // means that the transfer may go on, and the client would keep waiting for
                    // more. With 10000 bytes the third call has offset 8192, and 8192 + 4096 is
                    // past the end.
                    if (offset + 4096 >= body.size()) {
                        sink.done();
                    }
                    return true;
                });
            return;
        }
        response.set_content(a.body, "application/octet-stream");
    }
    static std::string pngBytes() {
        auto texture = eng::render::Texture::create(9, 16);
        texture->fill({0.2f, 0.6f, 0.9f, 1.0f});
        const auto bytes = eng::render::ImageCodec::encodePng(*texture);
        return {bytes.begin(), bytes.end()};
    }
    // A path that was never requested gives 0, because the map's operator[] inserts a zero for it.
    // That insertion is one more reason to hold the lock here.
    int asked(const std::string& path) {
        std::lock_guard lock(mutex_);
        return asked_[path];
    }

    LyricsThemeManager& manager() { return *LyricsThemeManager::_instance; }
    // The Magic panel with its first category's list, and the Lyrics panel.
    void showLists() {
        eng::setActive(controller().magicSelection, true);
        eng::setActive(manager().theme_catButton_ScrollerParent, true);
        eng::setActive(controller().lyricsSelection, true);
    }
    // Past the first build, 5 s after the start.
    void buildLists() { seconds(LyricsThemeManager::kFirstBuildSeconds + 0.2); }
    // Opens a template with a 20 s song whose lines end at 5, 10, 15 and 20 s.
    void openTemplate() {
        writeTemplate("t", toneWav(20.0),
                      lyricsFile({{"A", 5.0}, {"B", 10.0}, {"C", 15.0}, {"D", 20.0}}));
        writeTheme("t_theme", ThemeRecipe{});
        ASSERT_TRUE(open("t", "t_theme"));
    }
    // Keeps the order of the children, which the tests compare. Objects already marked as
    // destroyed are passed over, since they can still be among the children while they wait to be
    // removed.
    std::vector<std::string> namesIn(const eng::Object* holder) {
        std::vector<std::string> names;
        for (const auto& child : holder->children()) {
            if (!child->isDestroyed()) {
                names.push_back(child->name());
            }
        }
        return names;
    }
    eng::Object* category(const std::string& name) {
        return manager().theme_catButton_catScrollParent->find(name);
    }
    // Each category has a scroll object of its own, named after it: "Retro" leads to
    // "Retro_ContentScroll/Scroll/Content".
    eng::Object* listContentOf(const std::string& name) {
        return manager().theme_catButton_ScrollerParent->find(name +
                                                              "_ContentScroll/Scroll/Content");
    }
    // Searches the whole scene, inactive objects included, because the panels are hidden most of
    // the time. The result is null until the lists are built, and badgeShown() and press() use it
    // without a check, so buildLists() has to come first.
    SetThemeDetailsOnButton* button(const std::string& bundle) {
        for (auto* b : eng::SceneManager::activeScene()
                           ->root()
                           .getComponentsInChildren<SetThemeDetailsOnButton>(true)) {
            // Objects directly under a parent named "Templates" are not list entries, even if they
            // carry the name asked for.
            if (b->gameObject().name() == bundle && b->gameObject().parent() != nullptr &&
                b->gameObject().parent()->name() != "Templates") {
                return b;
            }
        }
        return nullptr;
    }
    bool badgeShown(const std::string& bundle) { return button(bundle)->themeBadge->activeSelf(); }
    // Taps the button and runs until its download or its setting has ended.
    void press(const std::string& bundle) {
        button(bundle)->btnClick();
        // The same wait serves both kinds of tap: a first tap ends when the download does, a later
        // one when the setting overlay is hidden again. The button is looked up anew at each
        // check, so no pointer is kept across frames.
        ASSERT_TRUE(runUntil([&] {
            return !button(bundle)->isDownloading() && !manager().DataSettingLoading->activeSelf();
        }));
        driver().frames(2);
    }
    // Null while no lyrics theme has been applied. The layer's holder may be inactive and still
    // have its theme, so a result here does not mean that the lyrics show.
    eng::Object* lyricsTheme() {
        eng::Object* holder = manager().lyricsThemeHolder.get();
        return holder->childCount() > 0 ? &holder->child(0) : nullptr;
    }
    float songTime() { return controller().video_audioSource->time(); }

    eng::testing::LocalHttpServer server_;
    // Read on the server's threads without the mutex. Tests may look up paths that exist, but must
    // not add or change an entry once the server is running.
    std::map<std::string, Answer> site_;
    // Guards asked_, which the server's threads write while the test's thread reads it.
    std::mutex mutex_;
    std::map<std::string, int> asked_;
};

TEST_F(ThemeLists, TheListsAreBuiltOnceFromTheCatalogueWithTheFirstCategoryChosen) {
    buildLists();
    // The categories stand in the order of the catalogue file.
    EXPECT_EQ(namesIn(manager().theme_catButton_catScrollParent.get()),
              (std::vector<std::string>{"Sparkle", "Retro"}));
    EXPECT_TRUE(category("Sparkle")->getComponent<eng::ui::Toggle>()->isOn());
    EXPECT_FALSE(category("Retro")->getComponent<eng::ui::Toggle>()->isOn());
    const std::vector<std::string> sparkle{"shine_magic", "plain_magic"};
    const std::vector<std::string> retro{"retro_magic", "broken_magic", "garbage_magic",
                                         "misnamed_magic"};
    // "NoneTheme" does not come from the catalogue. It is the entry that turns the lyrics layer
    // off, and it stands before the bundles.
    const std::vector<std::string> lyrics{"NoneTheme", "words_lyrics", "streamed_lyrics"};
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(namesIn(listContentOf("Sparkle")), sparkle);
        EXPECT_EQ(namesIn(listContentOf("Retro")), retro) << "an unknown category lists nothing";
        EXPECT_EQ(namesIn(manager().setLyricsParentButton.get()), lyrics);
    };
    check("first build");
    // Each template placed asks again; the lists stay as they are.
    manager().setDetailsButtons();
    openTemplate();
    check("after a template was placed");

    // The icons and thumbnails come when the panels first show.
    showLists();
    // Pictures arrive while frames go by, so the test waits for the request to be counted instead
    // of expecting it at once.
    ASSERT_TRUE(runUntil([&] { return asked("images/magic_category/sparkle.png") > 0; }));
    for (const std::string& name : {"shine_magic", "words_lyrics"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(badgeShown(name)) << "not on the device yet";
        ASSERT_TRUE(runUntil([&] {
            return button(name)->gameObject().getComponent<eng::ui::Image>()->texture() != nullptr;
        })) << "the thumbnail shows";
    }
    // Magic and lyrics thumbnails are cached in separate folders, each under the file name given
    // in the catalogue.
    EXPECT_TRUE(fs::exists(root() + "/MagicEffects_Thumbnail/shine_magic.png"));
    EXPECT_TRUE(fs::exists(root() + "/BeatEffects_Thumbnail/words_lyrics.png"));
}

TEST_F(ThemeLists, AThumbnailInTheCacheIsShownWithoutAskingTheServer) {
    // The file is in place before the lists are built, so the first lookup for this button can
    // already find it.
    writeFile(root() + "/MagicEffects_Thumbnail/shine_magic.png", pngBytes());
    buildLists();
    openTemplate();
    showLists();
    ASSERT_TRUE(runUntil([&] {
        return button("shine_magic")->gameObject().getComponent<eng::ui::Image>()->texture() !=
               nullptr;
    }));
    // The next one, not cached, is fetched; the cached one never was.
    ASSERT_TRUE(runUntil([&] { return asked("images/magic_contents/plain_magic.png") == 1; }));
    // A count of 0 says something only now: plain_magic follows shine_magic in the same list, so
    // its request shows that loading has moved past the cached one.
    EXPECT_EQ(asked("images/magic_contents/shine_magic.png"), 0);
}

TEST_F(ThemeLists, AFirstTapDownloadsWithThePercentageAndASecondTapApplies) {
    buildLists();
    openTemplate();
    // The expected text is made with the formatter's own percentage format, so the test does not
    // depend on how that writes its separators.
    const std::string zero = eng::DotNetFormat::format("{0:P1}", {0.0});
    for (const bool lyrics : {false, true}) {
        const std::string name = lyrics ? "words_lyrics" : "shine_magic";
        SCOPED_TRACE(name);
        SetThemeDetailsOnButton* b = button(name);
        // In the second pass this is "shine_magic" and no longer the template's theme, because the
        // first pass has applied it.
        const std::string before = theme()->name();
        // No frame runs between the tap and the next three checks, so the popup, the zero and the
        // hidden badge have to be set within the tap itself.
        b->btnClick();
        EXPECT_TRUE(b->downloadPopup->activeSelf()) << "the percentage shows on the button";
        EXPECT_EQ(b->downloadPercentage->text, zero);
        EXPECT_FALSE(b->themeBadge->activeSelf());
        ASSERT_TRUE(runUntil([&] { return !b->isDownloading(); }));
        EXPECT_FALSE(b->downloadPopup->activeSelf());
        // The folder comes with its closing slash, so the name is appended directly.
        EXPECT_TRUE(fs::exists(LyricsThemeManager::bundleFolder(lyrics) + name));
        EXPECT_EQ(theme()->name(), before) << "a download alone applies nothing";
        if (lyrics) {
            EXPECT_EQ(lyricsTheme(), nullptr);
        }
        EXPECT_TRUE(playing()) << "the preview plays on while it downloads";

        // The bundle is on the device now, so the same tap applies it instead of downloading it.
        press(name);
        if (lyrics) {
            ASSERT_NE(lyricsTheme(), nullptr);
            EXPECT_EQ(lyricsTheme()->name(), name);
            EXPECT_TRUE(manager().lyricsThemeHolder->activeSelf());
            // The default theme of the template has a player too. Comparing pointers shows that
            // the controller has switched to the one in the lyrics layer.
            EXPECT_EQ(controller()._lyrics.get(), lyricsTheme()->getComponent<LyricalSync>())
                << "the lyrics layer plays the lyrics";
        } else {
            EXPECT_EQ(theme()->name(), name);
            EXPECT_EQ(controller().currentThemeBundleObject.get(), theme());
        }
        EXPECT_TRUE(playing());
    }
}

TEST_F(ThemeLists, AnEffectAppliedTwiceLeavesOneObjectAndAMagicEffectWithoutLyricsShowsNone) {
    // Writing the bundles to the folder before the lists are built makes them count as downloaded,
    // so a single press applies them.
    writeFile(root() + "/magic/shine_magic",
              site_["uploads/android/magic_contents/shine_magic"].body);
    writeFile(root() + "/magic/plain_magic",
              site_["uploads/android/magic_contents/plain_magic"].body);
    buildLists();
    EXPECT_FALSE(badgeShown("shine_magic")) << "on the device already";
    openTemplate();
    press("shine_magic");
    press("shine_magic");
    // The whole list of children is compared, so an object left over from the first press would
    // appear as a second "shine_magic".
    EXPECT_EQ(namesIn(controller().themeBundleParent.get()),
              std::vector<std::string>{"shine_magic"});
    press("plain_magic");
    EXPECT_EQ(namesIn(controller().themeBundleParent.get()),
              std::vector<std::string>{"plain_magic"});
    // The effect before this one did have a player, so an empty reference shows that the old one
    // was let go.
    EXPECT_FALSE(controller()._lyrics) << "a magic effect without a lyrics player shows none";
    EXPECT_TRUE(controller().videoAnimator) << "its own animation runs with the song";
}

TEST_F(ThemeLists, AnEffectAppliedWhileTheSongPlaysAtTwelveSecondsPlaysOnFromThere) {
    writeFile(root() + "/beats/words_lyrics",
              site_["uploads/android/lyrics_contents/words_lyrics"].body);
    writeFile(root() + "/magic/shine_magic",
              site_["uploads/android/magic_contents/shine_magic"].body);
    buildLists();
    openTemplate();
    // The order matters. words_lyrics fills the lyrics layer in the first pass, and the second
    // pass checks that this layer still shows the right line after a magic effect with a player of
    // its own is applied.
    for (const char* name : {"words_lyrics", "shine_magic"}) {
        SCOPED_TRACE(name);
        controller().playMusicPlayer();
        controller().video_audioSource->setTime(12.0f);
        driver().frames(1);
        // The song keeps running after the jump, hence the tolerance. Checking here keeps a jump
        // that did not work from being blamed on the effect.
        ASSERT_NEAR(songTime(), 12.0f, 0.2f);
        press(name);
        // The wider tolerance leaves room for the time the song plays while the effect is set.
        EXPECT_NEAR(songTime(), 12.0f, 0.5f) << "the song goes on from where it stood";
        // Lines end at 5, 10, 15 and 20 s: at 12 s the third shows, in the lyrics layer.
        ASSERT_NE(lyricsTheme(), nullptr);
        std::vector<std::string> shown;
        // Inactive text groups are included, so the check does not depend on which group the line
        // was written to.
        for (auto* text : lyricsTheme()->getComponentsInChildren<eng::ui::Text>(true)) {
            shown.push_back(text->text);
        }
        EXPECT_NE(std::find(shown.begin(), shown.end(), "C"), shown.end());
        EXPECT_EQ(std::find(shown.begin(), shown.end(), "B"), shown.end()) << "B was skipped";
    }
}

TEST_F(ThemeLists, ABundleThatFailsKeepsItsBadgeLeavesNoFileAndThePreviewPlaysOn) {
    buildLists();
    openTemplate();
    struct Case {
        const char* bundle;
        const char* toast;
    };
    // The first bundle fails in the transfer, with status 500. The other two arrive complete and
    // fail on opening, which is why they have a different message.
    for (const Case c : {Case{"broken_magic", LyricsThemeManager::kNotDownloaded},
                         Case{"garbage_magic", LyricsThemeManager::kNotOpened},
                         Case{"misnamed_magic", LyricsThemeManager::kNotOpened}}) {
        SCOPED_TRACE(c.bundle);
        // The messages of all passes collect in one list, and the last two cases expect the same
        // text. Without the count, the message of the second case would satisfy the third.
        const std::size_t toastsBefore = toasts().size();
        press(c.bundle);
        EXPECT_TRUE(badgeShown(c.bundle));
        EXPECT_FALSE(button(c.bundle)->downloadPopup->activeSelf());
        ASSERT_GT(toasts().size(), toastsBefore);
        EXPECT_EQ(toasts().back(), c.toast);
        EXPECT_TRUE(fs::is_empty(root() + "/magic/") || !fs::exists(root() + "/magic/" + c.bundle));
        // Looks for the bundle's name anywhere in a file name, so a partly written file with an
        // added ending is found too.
        for (const auto& entry : fs::directory_iterator(root() + "/magic/")) {
            EXPECT_EQ(entry.path().filename().string().find(c.bundle), std::string::npos)
                << "no partial file: " << entry.path();
        }
        EXPECT_EQ(theme()->name(), "t_theme");
        EXPECT_TRUE(playing());
        EXPECT_FALSE(manager().DataSettingLoading->activeSelf());
    }
}

TEST_F(ThemeLists, ABundleWithoutALengthDownloadsWithoutAPercentageAndSaysSo) {
    buildLists();
    openTemplate();
    const std::string zero = eng::DotNetFormat::format("{0:P1}", {0.0});
    // The preview is stopped before the download, so a visible play button afterwards shows that
    // the download did not start it again.
    controller().stopAllVideoActivity();
    SetThemeDetailsOnButton* b = button("streamed_lyrics");
    b->btnClick();
    ASSERT_TRUE(runUntil([&] { return !b->isDownloading(); }));
    EXPECT_TRUE(controller().playBtn->activeSelf())
        << "a download leaves a stopped preview stopped";
    // The tap sets the label to zero, and with no total to divide by it has to stay there until
    // the end.
    EXPECT_EQ(b->downloadPercentage->text, zero) << "no numbers without a length";
    // The whole list is searched because other messages may have come before or after this one.
    EXPECT_NE(std::find(toasts().begin(), toasts().end(), LyricsThemeManager::kNoLength),
              toasts().end());
    EXPECT_TRUE(fs::exists(root() + "/beats/streamed_lyrics")) << "the download itself goes on";
}

TEST_F(ThemeLists, NoneHidesTheLyricsLayerAndTheCategoryControlsMoveBetweenThePanels) {
    writeFile(root() + "/beats/words_lyrics",
              site_["uploads/android/lyrics_contents/words_lyrics"].body);
    buildLists();
    openTemplate();
    // The panel has to be active for the tap on "NoneTheme" further down, which goes through the
    // interface and not straight to the button's method as press() does.
    eng::setActive(controller().lyricsSelection, true);
    driver().frames(2);
    press("words_lyrics");
    ASSERT_TRUE(manager().lyricsThemeHolder->activeSelf());
    eng::Object* none = manager().setLyricsParentButton->find("NoneTheme");
    eng::ui::Input::beginFrame();
    tap(*none);
    EXPECT_FALSE(manager().lyricsThemeHolder->activeSelf());
    // Choosing none only deactivates the holder. Its child stays loaded.
    EXPECT_EQ(lyricsTheme()->name(), "words_lyrics") << "the theme stays in its layer";
    press("words_lyrics");
    EXPECT_TRUE(manager().lyricsThemeHolder->activeSelf()) << "choosing one shows it again";

    // A category's tap opens the lists and fills an emptied list again; Back returns.
    eng::setActive(controller().lyricsSelection, false);
    eng::setActive(controller().magicSelection, true);
    driver().frames(2);
    eng::Object* retro = listContentOf("Retro");
    while (retro->childCount() > 0) {
        // The objects have to go at once. With a destruction put off to the end of the frame,
        // childCount() would not fall inside the loop and it would never end.
        eng::destroyImmediate(retro->child(0));
    }
    tap(*category("Retro"));
    EXPECT_FALSE(manager().theme_catButton_ThemeSelection->activeSelf());
    EXPECT_TRUE(manager().theme_catButton_ScrollerParent->activeSelf());
    EXPECT_TRUE(retro->activeInHierarchy());
    // Four is the number of Retro entries in the catalogue: the retro, broken, garbage and
    // misnamed bundles. An entry added there changes it.
    EXPECT_EQ(retro->childCount(), 4);
    // The Back control belongs to the category's own scroll object, so it is looked up under
    // "Retro_ContentScroll".
    tap(*manager().theme_catButton_ScrollerParent->find("Retro_ContentScroll/ThemeScrollerBack"));
    EXPECT_TRUE(manager().theme_catButton_ThemeSelection->activeSelf());
    EXPECT_FALSE(manager().theme_catButton_ScrollerParent->activeSelf());
}

TEST_F(ThemeLists, TheSettingOverlayGivesTheScreenBackAfterItsTimeLimit) {
    // The limit is shortened to 0.2 s to keep the wait short. No effect is being set here, so
    // nothing but the limit is left to hide the overlay.
    manager().settingTimeLimit = 0.2f;
    manager().showSettingOverlay();
    EXPECT_TRUE(manager().DataSettingLoading->activeSelf());
    ASSERT_TRUE(runUntil([&] { return !manager().DataSettingLoading->activeSelf(); }));
}

}  // namespace
}  // namespace zorvik::testing
