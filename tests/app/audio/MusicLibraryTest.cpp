// The editor's music library in the real main scene against a content server: its toggles and
// lists, its search, song downloads and what a failed one leaves, song previews, and using a
// song in the editor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/audio/AudioManager.h"
#include "app/audio/Audio_Data.h"
#include "app/audio/Audio_cat_button.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/QueuedGalleryPicker.h"
#include "engine/platform/Services.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/app/audio/MusicLibraryFixture.h"

namespace zorvik::testing {
namespace {

namespace fs = std::filesystem;

// Runs the editor and its music library against catalogue files, icons and song archives that the
// tests publish themselves. A typical test puts its archives on the server, starts the
// application, opens a template, opens the library, then taps controls and steps frames until the
// result shows. What a test checks is the state left behind: which objects are active, which clip
// a source holds, which files exist and which toasts appeared. Content has to be served before the
// start, and a song has to be downloaded before its row can preview or use it. The later tests
// take songs from the gallery picker instead.
const std::vector<std::string> kCategories = {"Party", "Love", "Chill"};
// Two entries are there for their edge cases: "Dance [Remix]" and "Dance Remix" become the same
// title once the brackets are removed, and "Lonely Star" names a category that kCategories lacks,
// so no category list can hold it.
const std::vector<CatalogueSong> kSongs = {
    {"Love Me", "love_me.zip", "Love"},          {"Dance [Remix]", "dance.zip", "Party"},
    {"Dance Remix", "dance_remix.zip", "Party"}, {"Sunny Day", "sunny.zip", "Love"},
    {"Lonely Star", "lonely.zip", "Nowhere"},    {"Slow Waves", "waves.zip", "Chill"},
};

class MusicLibrary : public MusicLibraryTest {
  protected:
    // Publishes before starting, so the catalogue is already on the server when the application
    // first asks for it. Archives and icons have to be served before this call for the same
    // reason.
    void startWith(const std::vector<std::string>& categories = kCategories,
                   const std::vector<CatalogueSong>& songs = kSongs) {
        publish(categories, songs);
        start();
    }
    // A list that was not built counts as not shown, just like one that is hidden. Because
    // activeInHierarchy also looks at the parents, a chosen list reads as hidden while something
    // above it is inactive.
    bool listShown(const std::string& category) {
        eng::Object* list = find("//musicCatScrollParent/" + category + "_ContentScroll");
        return list != nullptr && list->activeInHierarchy();
    }
    // Returns names rather than a single choice, so one comparison proves both that the expected
    // toggle is on and that the others are off. Empty slots in the library's list are skipped.
    std::vector<std::string> togglesOn() {
        std::vector<std::string> on;
        for (const auto& button : library().homeContentScrollingObject) {
            if (button && button->theToggle->isOn()) {
                on.push_back(button->gameObject().name());
            }
        }
        return on;
    }
};

TEST_F(MusicLibrary, TheMusicButtonOpensTheLibraryWithLoveChosenAndBackClosesIt) {
    startWith();
    ASSERT_TRUE(openWith({}, 20.0, {{"template line", 5.0}}));
    // The lists are already built while the panel is still closed; opening the library merely
    // shows them.
    ASSERT_TRUE(library().isBuilt());
    EXPECT_FALSE(controller().changeAudioObject->activeSelf());
    openLibrary();
    EXPECT_TRUE(controller().changeAudioObject->activeInHierarchy());
    EXPECT_FALSE(controller().video_audioSource->isPlaying()) << "the preview stops";

    std::vector<std::string> order;
    for (const auto& button : library().homeContentScrollingObject) {
        order.push_back(button->gameObject().name());
    }
    EXPECT_EQ(order, kCategories) << "toggles in the category file's order";
    // "Love" is second in kCategories, so this also shows that the starting choice goes by the
    // category's name and not by its position.
    EXPECT_EQ(togglesOn(), std::vector<std::string>{"Love"});
    EXPECT_TRUE(listShown("Love"));
    EXPECT_FALSE(listShown("Party"));
    EXPECT_EQ(titlesIn("Love_ContentScroll"), (std::vector<std::string>{"Love Me", "Sunny Day"}));

    // Switches the toggle directly instead of tapping it. The test does not turn "Love" off
    // itself; the checks below rely on that following from the new choice.
    object("//musicToggleGroup/Party").getComponent<eng::ui::Toggle>()->setIsOn(true);
    driver().frames(2);
    EXPECT_EQ(togglesOn(), std::vector<std::string>{"Party"});
    EXPECT_TRUE(listShown("Party"));
    EXPECT_FALSE(listShown("Love"));
    EXPECT_EQ(titlesIn("Party_ContentScroll"),
              (std::vector<std::string>{"Dance [Remix]", "Dance Remix"}))
        << "a category list keeps square brackets";

    tap("//changeAudioObject/Header/backRow");
    EXPECT_FALSE(controller().changeAudioObject->activeSelf());

    // The Back key closes the library too, and leaves the editor where it is.
    openLibrary();
    // Input is tracked per frame, so the press and the release each get a beginFrame of their own
    // and a driver frame in which the application can see them. Without the release, Escape would
    // stay held for what follows.
    eng::ui::Input::beginFrame();
    eng::ui::Input::keyDown(eng::ui::Key::Escape);
    driver().frame();
    eng::ui::Input::beginFrame();
    eng::ui::Input::keyUp(eng::ui::Key::Escape);
    driver().frame();
    EXPECT_FALSE(controller().changeAudioObject->activeSelf());
    EXPECT_TRUE(controller().videoEditingScreen->activeSelf());
    // Either no dialog is open or it is a different one. The null test has to come first, since
    // the title is read through the pointer.
    const auto* dialog = eng::platform::Services::dialog().current();
    EXPECT_TRUE(dialog == nullptr || dialog->title != "Confirm Back?");
}

TEST_F(MusicLibrary, CategoryIconsShowOnceFetchedAndAMissingOneLeavesItsPlaceClear) {
    std::string png;
    {
        // Reads in binary mode so that the image bytes reach the server unchanged. A path that
        // cannot be opened leaves the string empty, which the assertion after this block turns
        // into a clear failure.
        std::ifstream in(std::string(ZORVIK_SOURCE_DIR) + "/app/scenes/icons/download.png",
                         std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_FALSE(png.empty());
    // "Chill" gets no icon on purpose; it is the missing one that the end of the test looks at.
    serveIcon("Party.png", png);
    serveIcon("Love.png", png);
    startWith();
    ASSERT_TRUE(openWith({}, 20.0, {{"template line", 5.0}}));
    openLibrary();
    const auto icon = [this](const std::string& category) {
        return object("//musicToggleGroup/" + category + "/Icon").getComponent<eng::ui::Image>();
    };
    // Icons arrive over several frames, so the test waits for both textures and then runs one more
    // frame before it reads the colours.
    ASSERT_TRUE(runUntil([&] { return icon("Party")->texture() && icon("Love")->texture(); }));
    driver().frame();
    for (const char* shown : {"Party", "Love"}) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(icon(shown)->color.a, 1.0f);
    }
    EXPECT_EQ(icon("Chill")->texture(), nullptr);
    EXPECT_EQ(icon("Chill")->color.a, 0.0f) << "no white square where the icon would be";
    EXPECT_TRUE(fs::is_regular_file(root() + "/00TestData/Party.png")) << "cached";
}

// The songs still include ones filed under "Love", but the category itself is not published. With
// that name missing, no toggle is switched on in its place, not even the first.
TEST_F(MusicLibrary, WithoutALoveCategoryNoListShowsUntilOneIsChosen) {
    startWith({"Party", "Chill"}, kSongs);
    EXPECT_TRUE(togglesOn().empty());
    EXPECT_FALSE(listShown("Party"));
    EXPECT_FALSE(listShown("Chill"));
}

TEST_F(MusicLibrary, SearchMatchesAsTypedInLowerOrUpperCaseAndListsEachCleanTitleOnce) {
    startWith();
    ASSERT_TRUE(openWith({}, 20.0, {{"template line", 5.0}}));
    openLibrary();
    struct Case {
        std::string text;
        std::vector<std::string> titles;
    };
    // The text is compared as typed with the title as it stands, in lower case and in upper case.
    // "love" is found in "love me" and "LOVE" in "LOVE ME", but "LoVe" is in none of "Love Me",
    // "love me" and "LOVE ME", so it finds nothing.
    for (const Case& c : {
             Case{"love", {"Love Me"}}, Case{"LOVE", {"Love Me"}}, Case{"LoVe", {}},
             Case{"Dance", {"Dance Remix"}},  // "Dance [Remix]" cleaned, then its twin skipped
             Case{"sunny d", {"Sunny Day"}},
             Case{"Lonely", {"Lonely Star"}},  // no category of its own: found by search
         }) {
        SCOPED_TRACE(c.text);
        search(c.text);
        // A search swaps one parent object for the other, so the category lists vanish together
        // without their own state being changed.
        EXPECT_FALSE(library().catScrollParent->activeInHierarchy());
        EXPECT_TRUE(library().searchCatScrollParent->activeInHierarchy());
        EXPECT_EQ(titlesIn(AudioManager::kSearchListName), c.titles);
        EXPECT_EQ(library().noSearchResult->activeSelf(), c.titles.empty());
    }
    // Empty text ends the search and does not list the whole catalogue. The category chosen
    // earlier comes back without being chosen again.
    search("");
    EXPECT_TRUE(library().catScrollParent->activeInHierarchy());
    EXPECT_FALSE(library().searchCatScrollParent->activeInHierarchy());
    EXPECT_FALSE(library().GridWithNameElements2->activeSelf());
    EXPECT_TRUE(listShown("Love")) << "the chosen category is back";
}

// Needs no scene, because filterSongs works on plain lists. Titles and archives are parallel: the
// archive at an index belongs to the title at that index, and the result has to keep them paired.
TEST(MusicSearch, TitlesFromAnyScriptMatchThroughTheirUnicodeCaseForms) {
    // Catalogue titles are ASCII after the cipher; titles from a song's own tags need not be.
    const std::vector<std::string> titles = {"Été d'amour", "ДРУГ", "[Straße]", "Straße"};
    const std::vector<std::string> archives = {"a", "b", "c", "d"};
    struct Case {
        std::string text;
        std::vector<std::string> titles;
        std::vector<std::string> archives;
    };
    // "Друг" fails for the same reason as "LoVe" above: the title "ДРУГ" is the same as its
    // upper-case form, and its lower-case form is "друг". For "straße", the entries with archives
    // "c" and "d" both clean to "Straße", and the first one supplies the archive.
    for (const Case& c : {
             Case{"été", {"Été d'amour"}, {"a"}},
             Case{"e\u0301te\u0301", {"Été d'amour"}, {"a"}},  // typed with combining accents
             Case{"друг", {"ДРУГ"}, {"b"}}, Case{"Друг", {}, {}},
             Case{"straße", {"Straße"}, {"c"}},  // the cleaned title once, from its first match
         }) {
        SCOPED_TRACE(c.text);
        HomeContent_ScrollData result;
        AudioManager::filterSongs(titles, archives, c.text, result);
        EXPECT_EQ(result.homeContent_videoName, c.titles);
        EXPECT_EQ(result.homeContent_videodataZip, c.archives);
    }
}

// Follows one row through its three states: download, downloading, then use together with play.
// The state is read from which of the row's child buttons are active.
TEST_F(MusicLibrary, ADownloadShowsItsProgressThenTheUseControlAndLeavesOnlyTheSongFolder) {
    serveArchive("love_me.zip", songArchive(toneWav(6.0), {{"new line", 3.0}}));
    startWith();
    ASSERT_TRUE(openWith({}, 20.0, {{"template line", 5.0}}));
    openLibrary();
    eng::Object* song = row("Love_ContentScroll", "Love Me");
    ASSERT_NE(song, nullptr);
    EXPECT_TRUE(song->find("downloadBtn")->activeSelf());
    EXPECT_FALSE(song->find("useBtn")->activeSelf());
    EXPECT_FALSE(song->find("playBtn")->activeSelf()) << "no preview before the download";

    tap(*song, "downloadBtn");
    EXPECT_TRUE(song->find("downloadingBtn")->activeSelf());
    EXPECT_FALSE(song->find("downloadBtn")->activeSelf());
    // The download and the unpacking take an unknown number of frames, so the test waits for the
    // control that marks the end instead of counting frames.
    ASSERT_TRUE(runUntil([&] { return song->find("useBtn")->activeSelf(); }));
    EXPECT_FALSE(song->find("downloadingBtn")->activeSelf());
    EXPECT_TRUE(song->find("playBtn")->activeSelf());
    EXPECT_TRUE(fs::is_regular_file(songFolder("love_me") + "song.wav"));
    EXPECT_TRUE(fs::is_regular_file(songFolder("love_me") + "lyrics.json"));
    EXPECT_TRUE(leftovers().empty());
}

// Runs the failures through one library, one after another, so it also shows that a failed
// download does not block the next one.
TEST_F(MusicLibrary, AFailedOrUnusableArchiveReturnsTheRowToDownloadAndSaysWhich) {
    struct Case {
        std::string what;
        std::string bytes;
        int status;
        std::string toast;
    };
    // A well-formed archive whose manifest names song.wav while the archive holds just the
    // manifest and the lyrics. It unpacks without error, so the failure has to come from looking
    // for the named file.
    const std::string noSong = zipWith(
        {{"system_log.json",
          nlohmann::json{{"MUSIC_CONTENT",
                          {{{"music_json_file", CatalogueFixture::encryptValue("lyrics.json")},
                            {"music_mp3_file", CatalogueFixture::encryptValue("song.wav")}}}}}
              .dump()},
         {"lyrics.json", lyricsFile({{"a", 1.0}})}});
    // Two levels up from a song's folder inside 00HomeData_Audio is root(), which is why the end
    // of the test looks for escaped.txt there.
    const std::string escaping = zipWith({{"../../escaped.txt", "x"}});
    const std::vector<Case> cases = {
        {"server error", "", 500,
         "The song \u201CLove Me\u201D could not be downloaded. Check the connection and try "
         "again."},
        {"corrupt bytes", std::string(4096, 'z'), 200,
         "The song \u201CLove Me\u201D is damaged and could not be opened."},
        {"an entry leaving its folder", escaping, 200,
         "The song \u201CLove Me\u201D is damaged and could not be opened."},
        {"no song file", noSong, 200, "The song \u201CLove Me\u201D came without its song file."},
    };
    // The loop variable has to be a reference: the case's index is worked out from its address
    // within the vector, and a copy would have an unrelated address. The number in the archive
    // name ties the served file to the catalogue entry made below.
    for (const Case& c : cases) {
        serveArchive("case_" + std::to_string(&c - cases.data()) + ".zip", c.bytes, c.status);
    }
    std::vector<CatalogueSong> songs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The entries share the title "Love Me" so that the expected toasts read alike; the
        // archive name is what tells them apart.
        songs.push_back({"Love Me", "case_" + std::to_string(i) + ".zip", "Love"});
    }
    startWith({"Love"}, songs);
    ASSERT_TRUE(openWith({}, 20.0, {{"template line", 5.0}}));
    openLibrary();
    eng::Object& rows = object("//Love_ContentScroll/Content");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        eng::Object* song = nullptr;
        // Looking a row up by title would be ambiguous here, so the row is found by the archive
        // its Audio_Data is bound to. Rows that are not shown are passed over before their data is
        // read.
        for (int r = 0; r < rows.childCount(); ++r) {
            auto* data = rows.child(r).child(0).getComponent<Audio_Data>();
            if (shows(rows.child(r)) && data->audio_zipPath == songs[i].archive) {
                song = &data->gameObject();
            }
        }
        ASSERT_NE(song, nullptr);
        // Taken before the tap so that the check below proves exactly one new toast; comparing
        // just the last text would also pass on a toast left by the previous case.
        const std::size_t toastsBefore = toasts().size();
        tap(*song, "downloadBtn");
        // The use button does not appear after a failure, so the wait is on the download itself.
        // The extra frame lets the row pick up the new state.
        ASSERT_TRUE(
            runUntil([&] { return !controller().musicLibrary().isDownloading(songs[i].archive); }));
        driver().frame();
        EXPECT_TRUE(song->find("downloadBtn")->activeSelf());
        EXPECT_FALSE(song->find("useBtn")->activeSelf());
        EXPECT_FALSE(song->find("downloadingBtn")->activeSelf());
        ASSERT_EQ(toasts().size(), toastsBefore + 1);
        EXPECT_EQ(toasts().back(), c.toast);
        EXPECT_FALSE(fs::exists(songFolder("case_" + std::to_string(i))));
        EXPECT_TRUE(leftovers().empty());
    }
    EXPECT_FALSE(fs::exists(root() + "/escaped.txt"));
    EXPECT_TRUE(controller().changeAudioObject->activeSelf()) << "nothing else changes";
}

// The remains are written before the start, as the sweep happens while the application starts.
// They cover the archive under its final name, two temporary names and a half-filled unpacking
// folder.
TEST_F(MusicLibrary, WhatAKilledDownloadLeftIsSweptAtStartAndDownloadedSongsStay) {
    const std::string songs = env_.dataDir() + "/app_cacheFile/00HomeData_Audio/";
    for (const char* left : {"love_me.zip", "love_me.zip.download.part", "love_me.zip.download"}) {
        writeFile(songs + left, "partial");
    }
    writeFile(songs + ".unpacking-love_me/song.wav", "half");
    writeFile(songs + "sunny/system_log.json", "{}");
    startWith();
    for (const char* left : {"love_me.zip", "love_me.zip.download.part", "love_me.zip.download",
                             ".unpacking-love_me"}) {
        EXPECT_FALSE(fs::exists(songs + left)) << left;
    }
    EXPECT_TRUE(fs::exists(songs + "sunny/system_log.json")) << "a downloaded song stays";
    // The path was put together by hand because the files had to exist before the start. This
    // confirms that it is the folder the application really uses; otherwise the checks above could
    // pass on a folder nobody reads.
    EXPECT_EQ(root() + "/00HomeData_Audio/", songs);
}

// A row has to take its state from the archive it is bound to now. If it remembered the download
// it began, a recycled row would offer "use" for a song that is not there.
TEST_F(MusicLibrary, ARowReboundToAnotherSongShowsThatSongsStateNotTheDownloadItStarted) {
    serveArchive("love_me.zip", songArchive(toneWav(2.0), {{"a", 1.0}}));
    startWith();
    ASSERT_TRUE(openWith({}, 20.0, {{"template line", 5.0}}));
    openLibrary();
    eng::Object* song = row("Love_ContentScroll", "Love Me");
    ASSERT_NE(song, nullptr);
    tap(*song, "downloadBtn");
    auto& data = *song->getComponent<Audio_Data>();
    data.setData("Slow Waves", "waves.zip");  // the list recycles the row for another song
    driver().frame();
    EXPECT_TRUE(song->find("downloadBtn")->activeSelf());
    EXPECT_FALSE(song->find("downloadingBtn")->activeSelf());
    // Waits by archive name, because the row now stands for waves.zip and can no longer tell when
    // love_me.zip is done.
    ASSERT_TRUE(
        runUntil([&] { return !controller().musicLibrary().isDownloading("love_me.zip"); }));
    driver().frame();
    EXPECT_FALSE(song->find("useBtn")->activeSelf()) << "the finished download is another song's";
    // Bound back to the first song, the row shows it as downloaded although it was showing another
    // song when the download ended.
    data.setData("Love Me", "love_me.zip");
    driver().frame();
    EXPECT_TRUE(song->find("useBtn")->activeSelf());
}

TEST_F(MusicLibrary, PreviewsPlayOneRowAtATimeAndStopWithTheLibrary) {
    // The two lengths differ so that the clip's length identifies the song: about 8 s is the first
    // and more than 8.5 s the second.
    serveArchive("love_me.zip", songArchive(toneWav(8.0), {{"a", 1.0}}));
    serveArchive("sunny.zip", songArchive(toneWav(9.0), {{"b", 1.0}}));
    startWith();
    ASSERT_TRUE(openWith({}, 20.0, {{"template line", 5.0}}));
    openLibrary();
    // Both songs are downloaded beforehand because a row has no play button until then.
    ASSERT_TRUE(download("Love_ContentScroll", "Love Me"));
    ASSERT_TRUE(download("Love_ContentScroll", "Sunny Day"));
    // The rows share this one source, so starting a second preview replaces the first one's clip,
    // and the first row has to notice that it no longer plays.
    eng::audio::AudioSource& previews = *library()._audSourceFromList;
    eng::Object* first = row("Love_ContentScroll", "Love Me");
    eng::Object* second = row("Love_ContentScroll", "Sunny Day");

    tap(*first, "playBtn");
    ASSERT_TRUE(runUntil([&] { return previews.isPlaying(); }));
    driver().frame();
    EXPECT_NEAR(previews.clip()->length(), 8.0f, 0.05f);
    EXPECT_TRUE(first->find("PauseBtn")->activeSelf());
    EXPECT_FALSE(first->find("playBtn")->activeSelf());
    EXPECT_FALSE(controller().video_audioSource->isPlaying()) << "the editor's preview is quiet";

    tap(*second, "playBtn");
    // Waiting for isPlaying would not do here, since the source may still be playing the first
    // song. The length tells when the second has taken over.
    ASSERT_TRUE(runUntil([&] { return previews.clip() && previews.clip()->length() > 8.5f; }));
    driver().frame();
    EXPECT_FALSE(first->find("PauseBtn")->activeSelf()) << "one row plays at a time";
    EXPECT_TRUE(first->find("playBtn")->activeSelf());
    EXPECT_TRUE(second->find("PauseBtn")->activeSelf());

    tap(*second, "PauseBtn");
    driver().frame();
    EXPECT_FALSE(previews.isPlaying());
    EXPECT_TRUE(second->find("playBtn")->activeSelf());

    tap(*second, "playBtn");
    // Checked straight after the tap with no wait for loading: the paused clip is still in the
    // source. Closing the library, by contrast, drops the clip as well.
    EXPECT_TRUE(previews.isPlaying()) << "a paused preview goes on";
    tap("//changeAudioObject/Header/backRow");
    driver().frame();
    EXPECT_FALSE(previews.isPlaying());
    EXPECT_EQ(previews.clip(), nullptr);
}

TEST_F(MusicLibrary, UsingASongReplacesSongAndLyricsClosesTheLibraryAndRestartsThePreview) {
    serveArchive("love_me.zip", songArchive(toneWav(7.0), {{"new line", 3.0}}));
    startWith();
    ThemeRecipe recipe;
    // Gives the theme a lyric line, so that Lyrics/Line0 exists and its text can be read further
    // down.
    recipe.entranceClips = {"Lyric0"};
    recipe.textGroups = 1;
    ASSERT_TRUE(openWith(recipe, 20.0, {{"template line", 5.0}}));
    openLibrary();
    ASSERT_TRUE(download("Love_ContentScroll", "Love Me"));
    eng::Object* song = row("Love_ContentScroll", "Love Me");
    tap(*song, "playBtn");
    ASSERT_TRUE(runUntil([&] { return library()._audSourceFromList->isPlaying(); }));

    tap(*song, "useBtn");
    ASSERT_TRUE(runUntil([&] { return playing(); }));
    EXPECT_FALSE(library()._audSourceFromList->isPlaying()) << "using a song ends its preview";
    EXPECT_FALSE(controller().changeAudioObject->activeSelf());
    EXPECT_TRUE(controller().bottomBtn->activeSelf());
    // The 7 s length tells the new song apart from the template's own.
    EXPECT_NEAR(controller().video_audioSource->clip()->length(), 7.0f, 0.05f);
    EXPECT_LT(controller().video_audioSource->time(), 0.5f) << "from the beginning";
    EXPECT_EQ(controller().lyrics_path, songFolder("love_me") + "lyrics.json");
    driver().frames(15);
    EXPECT_EQ(theme()->find("Lyrics/Line0")->getComponent<eng::ui::Text>()->text, "new line");
    // The theme's animation spans the new song.
    const auto clip = FetchServerData::getAnimatorClipInfo(*controller().videoAnimator);
    // The speed is the animation's length divided by the song's, so one pass ends with the song. A
    // 14 s animation over this 7 s song would run at speed 2.
    EXPECT_NEAR(controller().videoAnimator->speed, clip->length() / 7.0f, 1e-3f);
}

// Unpacking does not decode the song, so the download succeeds and the row offers it; the failure
// comes when the song is used. Song, source and lyrics path have to stay together on the
// template's values, as replacing just some of them would pair one song with another's lyrics.
TEST_F(MusicLibrary, ASongThatCannotBeDecodedKeepsThePreviewsSong) {
    serveArchive("love_me.zip", songArchive("this is not a song", {{"new line", 3.0}}));
    startWith();
    ASSERT_TRUE(openWith({}, 20.0, {{"template line", 5.0}}));
    const auto before = controller().videoAudioClip;
    openLibrary();
    ASSERT_TRUE(download("Love_ContentScroll", "Love Me"));
    eng::Object* song = row("Love_ContentScroll", "Love Me");
    tap(*song, "useBtn");
    // Waits for the routine to end instead of for playback, since no new song is going to start.
    ASSERT_TRUE(runUntil([&] { return !controller().isRoutineRunning("setNewLyricsData"); }));
    EXPECT_EQ(toasts().back(), FetchServerData::kSongNotOpened);
    EXPECT_EQ(controller().videoAudioClip, before);
    EXPECT_EQ(controller().video_audioSource->clip(), before);
    EXPECT_EQ(controller().lyrics_path, templateFolder("t") + "lyrics.json");
    EXPECT_TRUE(controller().changeAudioObject->activeSelf()) << "the user can choose again";
}

}  // namespace
}  // namespace zorvik::testing

namespace zorvik::testing {
namespace {

// A song made by FFmpeg from a rising tone (so every second sounds different), in the format
// its extension names.
std::string songFile(const fs::path& folder, const std::string& name, double seconds) {
    // The path is quoted in the command because file names here contain spaces. The output is
    // forced to two channels, which the sample offsets in the tests count on.
    const fs::path file = folder / name;
    const std::string command =
        "ffmpeg -y -v error -f lavfi -i 'sine=frequency=200:duration=" + std::to_string(seconds) +
        "' -af 'vibrato=f=0.5:d=1' -ac 2 '" + file.string() + "'";
    // An empty string stands for a failed FFmpeg run, so callers have to check for it before they
    // use the path.
    return std::system(command.c_str()) == 0 ? file.string() : std::string();
}

// Starts the application and opens a template before each test, so the tests just add song files
// to the folder and choose them. A fatal failure during this set-up keeps the test body from
// running.
class LocalSongs : public MusicLibrary {
  protected:
    fs::path folder() const { return env_.scratch() / "Music"; }
    void SetUp() override {
        fs::create_directories(folder());
        startWith();
        ASSERT_TRUE(openWith({}, 20.0, {{"template line", 5.0}}));
    }
    // True means that both routines have come to rest, not that the song was accepted. It is also
    // true after a song was refused or while the start strip waits for a choice, so callers check
    // the outcome themselves.
    bool useSong(const std::string& file) {
        openLibrary();
        // The cast to a reference throws if another kind of picker is installed. The file has to
        // be queued before the tap, because the tap is what asks the picker for it.
        auto& picker = dynamic_cast<eng::platform::QueuedGalleryPicker&>(
            eng::platform::Services::galleryPicker());
        picker.enqueue(file);
        tap("//changeAudioObject/localSongBtn");
        return runUntil([this] {
            return !controller().isRoutineRunning("useLocalSong") &&
                   !controller().isRoutineRunning("setNewLyricsData");
        });
    }
};

TEST_F(LocalSongs, ALongFlacWithItsLrcPlaysFromTheChosenStartWithItsLyricsFollowing) {
    const std::string song = songFile(folder(), "Long Song.flac", 75.0);
    ASSERT_FALSE(song.empty()) << "ffmpeg could not make the song";
    // The lyrics sit beside the song under the same stem. The stream is a temporary, so the file
    // is written out and closed at the end of this statement, before the song is chosen.
    std::ofstream(folder() / "Long Song.lrc")
        << "[ti:Long Song]\n[00:10.00]early\n[00:42.00]at forty-two\n[00:50.00]at fifty\n"
           "[00:45.00]going back\n[01:00.00]late\n";
    // Fixes the start at 40 s beforehand, so this 75 s song plays without the start strip being
    // answered.
    library().setLocalSongChoice(40.0, "");
    ASSERT_TRUE(useSong(song));
    ASSERT_TRUE(playing());
    EXPECT_FALSE(controller().changeAudioObject->activeSelf());

    // The editor's song is the file's stretch from 40 s, sample for sample.
    const auto whole = eng::audio::AudioClip::load(song);
    const auto& played = *controller().video_audioSource->clip();
    EXPECT_NEAR(played.length(), 30.0f, 0.05f);
    // Samples of the two channels are interleaved, hence the factor 2. At 44100 Hz, 40 s is
    // 1,764,000 frames, or index 3,528,000.
    const std::size_t offset = static_cast<std::size_t>(40 * whole->frequency()) * 2;
    ASSERT_GT(played.data()->size(), 1000u);
    for (std::size_t i = 0; i < 1000; ++i) {
        ASSERT_EQ((*played.data())[i], (*whole->data())[offset + i]) << i;
    }
    // The copy sits in the data folder; the lyrics follow the excerpt, the bad line left out.
    EXPECT_EQ(fs::path(controller().lyrics_path).parent_path().parent_path(),
              fs::path(root() + "/00LocalSongs"));
    const auto lyrics = nlohmann::json::parse(std::ifstream(controller().lyrics_path));
    std::vector<std::pair<std::string, double>> lines;
    for (const auto& line : lyrics["_LyricalContent"]) {
        lines.emplace_back(line["Lyrics"], line["LyricsTime"]);
    }
    // A line's time is where it ends, counted from the chosen start. "early" is still showing at
    // 40 s and ends when the next line begins: 42 - 40 = 2. The others end at 50 - 40 = 10 and 60
    // - 40 = 20, and the last at the end of the file, 75 - 40 = 35, beyond the 30 s excerpt. The
    // line at 45 s goes back behind the one at 50 s and is dropped.
    EXPECT_EQ(lines,
              (std::vector<std::pair<std::string, double>>{
                  {"early", 2.0}, {"at forty-two", 10.0}, {"at fifty", 20.0}, {"late", 35.0}}));
}

TEST_F(LocalSongs, ALongSongShowsTheStartStripOnItsLoudestStretchAndPlaysFromWhereItIsLeft) {
    const fs::path song = folder() / "quiet then loud.wav";
    // Full volume from 50 s to 80 s and a twentieth of it elsewhere, so exactly one 30 s window is
    // loudest. The eval=frame option makes FFmpeg work the expression out again as time passes
    // instead of once at the start.
    const std::string command =
        "ffmpeg -y -v error -f lavfi -i 'sine=frequency=300:duration=90' -af "
        "\"volume='if(between(t,50,80),1,0.05)':eval=frame\" -ac 2 '" +
        song.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ofstream(folder() / "quiet then loud.lrc") << "[00:10.00]one\n[00:20.00]two\n";
    const auto before = controller().videoAudioClip;
    // Returns while the strip is still open, because no routine runs during the wait for the user.
    ASSERT_TRUE(useSong(song.string()));
    driver().frame();
    eng::Object& strip = object("//songStartStrip");
    ASSERT_TRUE(strip.activeInHierarchy()) << "a song over 60 s asks where it starts";
    EXPECT_EQ(controller().videoAudioClip, before) << "nothing replaced before the choice";
    auto& slider = *object("//songStartStrip/Card/Slider").getComponent<eng::ui::Slider>();
    EXPECT_NEAR(slider.value(), 50.0f, 0.15f) << "it starts on the loudest 30 s";
    // The file lasts 90 s and an excerpt 30 s, so the slider ends at 90 - 30 = 60.
    EXPECT_FLOAT_EQ(slider.maxValue(), 60.0f) << "the last start that still leaves 30 s";
    auto label = [this] {
        return object("//songStartStrip/Card/StartLabel").getComponent<eng::ui::Text>()->text;
    };
    EXPECT_EQ(label(), "Starts at 0:50");
    EXPECT_NE(object("//songStartStrip/Card/Waveform").getComponent<eng::ui::Image>()->texture(),
              nullptr)
        << "the song's outline is drawn";

    slider.setValue(12.0f);  // as a drag does
    driver().frame();
    EXPECT_EQ(label(), "Starts at 0:12");
    const auto& window = object("//songStartStrip/Card/Waveform/Window").rectTransform();
    // The window marks the excerpt as fractions of the whole song: from 12/90, about 0.133, to (12
    // + 30)/90, about 0.467.
    EXPECT_NEAR(window.anchorMin().x, 12.0f / 90.0f, 1e-4f);
    EXPECT_NEAR(window.anchorMax().x, 42.0f / 90.0f, 1e-4f);

    tap("//songStartStrip/Card/useFromHereBtn");
    ASSERT_TRUE(runUntil([this] { return playing(); }));
    EXPECT_FALSE(strip.activeSelf());
    EXPECT_FALSE(controller().changeAudioObject->activeSelf());
    const auto whole = eng::audio::AudioClip::load(song);
    const auto& played = *controller().video_audioSource->clip();
    EXPECT_NEAR(played.length(), 30.0f, 0.05f);
    const std::size_t offset = static_cast<std::size_t>(12 * whole->frequency()) * 2;
    for (std::size_t i = 0; i < 1000; ++i) {
        ASSERT_EQ((*played.data())[i], (*whole->data())[offset + i]) << i;
    }
    // The lyrics follow the start chosen on the strip.
    const auto lyrics = nlohmann::json::parse(std::ifstream(controller().lyrics_path));
    std::vector<std::pair<std::string, double>> lines;
    for (const auto& line : lyrics["_LyricalContent"]) {
        lines.emplace_back(line["Lyrics"], line["LyricsTime"]);
    }
    // Again the times are line ends counted from the start: "one" ends where "two" begins, 20 - 12
    // = 8, and "two" ends with the file, 90 - 12 = 78.
    EXPECT_EQ(lines, (std::vector<std::pair<std::string, double>>{{"one", 8.0}, {"two", 78.0}}));
}

TEST_F(LocalSongs, ASongThatCannotBeOpenedIsSaidSoAndThePreviewKeepsItsSong) {
    const std::string flac = songFile(folder(), "whole.flac", 5.0);
    ASSERT_FALSE(flac.empty());
    std::string bytes;
    {
        std::ifstream in(flac, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        std::string what;
        std::string name;
        std::string bytes;
        bool unreadable;
    };
    // The cases fail at different points: content that is not audio, a file cut off after 60
    // bytes, no content, and no right to read. The last one gets the uncut bytes, so it is not a
    // repeat of the truncated case.
    const std::vector<Case> cases{
        {"a text file named .mp3", "notes.mp3", "these are not the droids", false},
        {"a truncated FLAC", "cut.flac", bytes.substr(0, 60), false},
        {"an empty file", "empty.ogg", "", false},
        {"a file without read permission", "locked.wav", bytes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = folder() / c.name;
        std::ofstream(file, std::ios::binary) << c.bytes;
        if (c.unreadable) {
            // Comes after the writing, since the file could not be opened for writing once its
            // permissions are gone.
            fs::permissions(file, fs::perms::none);
            if (std::ifstream(file).good()) {
                continue;  // running as root: every file can be read
            }
        }
        const auto before = controller().videoAudioClip;
        const std::size_t toastsBefore = toasts().size();
        ASSERT_TRUE(useSong(file.string()));
        ASSERT_EQ(toasts().size(), toastsBefore + 1);
        EXPECT_EQ(toasts().back(), FetchServerData::kSongNotOpened);
        EXPECT_EQ(controller().videoAudioClip, before);
        EXPECT_EQ(controller().video_audioSource->clip(), before);
        // A refused song leaves the library open, so it is closed here for the next round, where
        // useSong opens it again.
        tap("//changeAudioObject/Header/backRow");
    }
}

}  // namespace
}  // namespace zorvik::testing
