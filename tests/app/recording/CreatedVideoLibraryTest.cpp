// The created-video library of the real main scene: the first-showing scan of the public video
// folder, items added by recordings, thumbnails, play, share and delete with its confirmation.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/foundation/Const.h"
#include "app/recording/PreviewVideoPlayer.h"
#include "app/recording/VideoCreation.h"
#include "app/recording/VideoDetails.h"
#include "app/recording/VideoTitle.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Key.h"
#include "engine/ui/Text.h"
#include "tests/app/recording/RecordingSceneFixture.h"
#include "tests/app/recording/TestVideos.h"
#include "tests/support/LateFifo.h"

namespace {

namespace fs = std::filesystem;
using zorvik::VideoCreation;
using zorvik::VideoDetails;
using zorvik::testing::writeBytes;

// Paths into the scene's object tree, resolved from its root on each lookup. The spelling has to
// match the scene's own object names, "PreviewCretion" included, since a lookup that finds nothing
// makes object() throw.
constexpr const char* kLibrary = "/Canvas/createdVideoPreviewScreen";
constexpr const char* kContent = "/Canvas/createdVideoPreviewScreen/List/Content";
constexpr const char* kEmpty = "/Canvas/createdVideoPreviewScreen/emptyBg";
constexpr const char* kPlayer = "/Canvas/createdVideoPreviewScreen/PreviewCretion";

// Adds the library's paths and thumbnail helpers to the offline scene. Most tests write their
// files first and open the library afterwards, because the folder is read when the library is
// first shown.
class CreatedVideoLibrary : public zorvik::testing::RecordingSceneFixture {
  protected:
    CreatedVideoLibrary() : RecordingSceneFixture("library") {}

    // The user opens the library from the home screen.
    void openLibrary() {
        // The click only runs the button's handler, so the frames after it let the scene act on it
        // before a test looks at the list.
        click("/Canvas/mainScreen/Header/myVideosBtn");
        driver_->frames(2);
    }
    std::string closedServer() const {
        return "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) +
               "/";
    }
    VideoCreation& library() const { return component<VideoCreation>(kLibrary); }
    // Names come in child order, which is the order of the list, so a test can check sorting with
    // them. Each item carries its video's file name.
    std::vector<std::string> itemNames() const {
        std::vector<std::string> names;
        for (const auto& child : object(kContent).children()) {
            names.push_back(child->name());
        }
        return names;
    }
    std::string item(const std::string& name) const { return std::string(kContent) + "/" + name; }
    // A thumbnail has the video's name with .jpg for .mp4 and lies in the app's data folder, not
    // beside the video: Zorvik_a.mp4 gives VideoThumbnail/Zorvik_a.jpg. The name must contain
    // ".mp4", or find gives npos and replace throws.
    static std::string thumbnailOf(const std::string& videoName) {
        std::string name = videoName;
        name.replace(name.find(".mp4"), 4, ".jpg");
        return zorvik::Const::appDataStorePath + "/VideoThumbnail/" + name;
    }
    static void writeThumbnail(const std::string& videoName, int width, int height) {
        auto texture = eng::render::Texture::create(width, height);
        const auto jpeg = eng::render::ImageCodec::encodeJpeg(*texture);
        writeBytes(thumbnailOf(videoName), std::string(jpeg.begin(), jpeg.end()));
    }
};

TEST_F(CreatedVideoLibrary, TheFirstShowingListsTheMp4FilesOfTheFolder) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        bool placeholderShown;
        std::set<std::string> items;
    };
    // The placeholder depends on the folder being empty, not on the list being empty: the second
    // case lists nothing, yet the placeholder is hidden because files are there. The ending is
    // matched by case, so Clip.MP4 and Upper.MP4 are left out.
    const Case cases[] = {
        {"an empty folder", {}, true, {}},
        {"only files that are not mp4", {"notes.txt", "Clip.MP4", "cover.jpg"}, false, {}},
        {"videos among other files",
         {"Zorvik_2021_03_05_18_07_09_042.mp4", "notes.txt", "Zorvik_b.mp4", "Upper.MP4"},
         false,
         {"Zorvik_2021_03_05_18_07_09_042.mp4", "Zorvik_b.mp4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files of the case before would otherwise still be in the folder and be listed with this
        // one's.
        fs::remove_all(videoFolder());
        fs::create_directories(videoFolder());
        for (const std::string& name : c.files) {
            writeBytes(videoFolder() + name, "not looked into");
        }
        // The folder is scanned at the first showing of a run only, so without a new start the
        // second case would still see the first one's list.
        env_.start(closedServer(), closedServer());  // a fresh run of the app
        ASSERT_TRUE(env_.runStartup());
        EXPECT_TRUE(shown("/Canvas/mainScreen"));
        EXPECT_FALSE(shown(kLibrary));
        openLibrary();
        ASSERT_TRUE(shown(kLibrary));
        EXPECT_EQ(shown(kEmpty), c.placeholderShown);
        const std::vector<std::string> names = itemNames();
        // Compared as sets because this test makes no claim about order. A set hides duplicates,
        // which is why the plain count is checked as well.
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.items);
        EXPECT_EQ(names.size(), c.items.size()) << "each video once";
    }
}

// Made this year at the given day and time, as the recorder names its videos.
std::string madeThisYear(const char* monthDayTime) {
    // Titles leave out the year for a video of the current year, so the expected texts hold in any
    // year only if the name is built from today's local date.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return "Zorvik_" + std::to_string(local.tm_year + 1900) + "_" + monthDayTime + ".mp4";
}

TEST_F(CreatedVideoLibrary, VideosAreListedNewestFirstByTemplateAndDateAndHiddenFilesAreNot) {
    // In the name, 01_03_14_17_24_530 is month, day, hour, minute, second and milliseconds, so
    // this video is shown as 3 Jan, 14:17.
    const std::string golden = madeThisYear("01_03_14_17_24_530");
    const std::string earlier = madeThisYear("01_02_09_05_00_000");
    const std::string lastYear = "Zorvik_2021_03_05_18_07_09_042.mp4";
    // Written in an order that differs from the expected one, so a list that merely kept the order
    // of writing would fail.
    for (const std::string& name : {lastYear, golden, earlier}) {
        writeBytes(videoFolder() + name, "v");
    }
    // A copy into the folder that a kill interrupted.
    writeBytes(videoFolder() + "." + golden + ".part", "half");
    // The title is stored for the video's path, apart from the video's bytes. Only this video gets
    // one, so the other two show how an item without a title looks.
    ASSERT_TRUE(zorvik::VideoTitle::write(videoFolder() + golden, "Golden Hour"));
    openLibrary();
    EXPECT_EQ(itemNames(), (std::vector<std::string>{golden, earlier, lastYear}));
    const auto title = [&](const std::string& name) {
        return component<eng::ui::Text>(item(name) + "/FileName").text;
    };
    // The stored title comes first, then a middle dot and the date. The 2021 video below also
    // shows its year.
    EXPECT_EQ(title(golden), "Golden Hour \u00b7 3 Jan, 14:17");
    EXPECT_EQ(title(earlier), "2 Jan, 09:05") << "no sidecar: the date alone";
    EXPECT_EQ(title(lastYear), "5 Mar 2021, 18:07");

    // The next recording goes to the top.
    const std::string made = videoFolder() + madeThisYear("01_04_08_00_00_000");
    writeBytes(made, "recorded");
    // AddFile is given the full path of a file that exists already and adds it without a new scan.
    // The item is named by the file name alone, while listedPaths keeps the whole path, hence the
    // two different checks.
    library().AddFile(made);
    driver_->frame();
    EXPECT_EQ(itemNames().front(), fs::path(made).filename().string());
    EXPECT_EQ(library().listedPaths().front(), made);
}

TEST_F(CreatedVideoLibrary, AVideoWithoutAThumbnailShowsAStillOfItselfAndKeepsIt) {
    // A video made elsewhere: one colour all through, and no thumbnail in this data folder.
    const std::string name = "Zorvik_2026_12_24_10_00_00_000.mp4";
    // Makes a real two-second video of 72x128, since a still can only be taken from something that
    // decodes. This needs ffmpeg on the path; its output is thrown away, so a failure shows only
    // as a non-zero result.
    const std::string command =
        "ffmpeg -y -v error -f lavfi -i \"color=c=0x2060C0:s=72x128:r=30:d=2\" -c:v libx264 "
        "-preset veryfast -pix_fmt yuv420p \"" +
        videoFolder() + name + "\" >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    openLibrary();
    const auto picture = [&] {
        return component<eng::ui::Image>(item(name) + "/ThumbBg/Thumbnail").texture();
    };
    // The still is not expected as soon as the library opens, so frames run in real time until the
    // item has a picture.
    ASSERT_TRUE(runUntilReal([&] { return picture() != nullptr; }));
    EXPECT_EQ(picture()->width(), 72);
    EXPECT_EQ(picture()->height(), 128);
    // Video and JPEG coding both shift colours a little, so each channel may be off by 0.06, about
    // 15 steps of 255. Red, for example, is 0x20, or 32 / 255 = 0.125.
    const eng::Color middle = picture()->getPixel(36, 64);
    EXPECT_NEAR(middle.r, 0x20 / 255.0f, 0.06f);
    EXPECT_NEAR(middle.g, 0x60 / 255.0f, 0.06f);
    EXPECT_NEAR(middle.b, 0xC0 / 255.0f, 0.06f);
    // Kept as the video's thumbnail, so the next start shows it at once.
    const auto kept = eng::render::ImageCodec::decodeFile(thumbnailOf(name));
    ASSERT_TRUE(kept.texture) << kept.error;
    EXPECT_EQ(kept.texture->width(), 72);
}

TEST_F(CreatedVideoLibrary, AThumbnailThatIsAFifoDoesNotHoldTheLibraryUp) {
    writeBytes(videoFolder() + "Zorvik_a.mp4", "v");
    // Opening a FIFO for reading normally waits until something opens it for writing, so a plain
    // read of this thumbnail could block the scene's thread. The two-second limit below catches
    // that.
    const eng::testing::LateFifo fifo(thumbnailOf("Zorvik_a.mp4"));
    ASSERT_TRUE(fifo.made());
    const auto started = std::chrono::steady_clock::now();
    openLibrary();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(itemNames(), std::vector<std::string>{"Zorvik_a.mp4"});
}

TEST_F(CreatedVideoLibrary, ScanningAgainWithAsManyFilesAsItemsListsNothingTwice) {
    writeBytes(videoFolder() + "Zorvik_a.mp4", "a");
    writeBytes(videoFolder() + "Zorvik_b.mp4", "b");
    openLibrary();
    ASSERT_EQ(itemNames().size(), 2u);
    // Scans by hand while the folder holds two files and the list two items; the count has to stay
    // at two.
    library().DirCount(videoFolder());
    driver_->frame();
    EXPECT_EQ(itemNames().size(), 2u);

    // A later showing keeps the list as it is, even with a file added by other means.
    object(kLibrary).setActive(false);
    writeBytes(videoFolder() + "Zorvik_c.mp4", "c");
    openLibrary();
    EXPECT_EQ(itemNames().size(), 2u) << "a file added by other means waits for the next start";
}

TEST_F(CreatedVideoLibrary,
       AnItemShowsItsThumbnailAndKeepsItsBytesAMissingOrBrokenOneLeavesNoPicture) {
    writeBytes(videoFolder() + "Zorvik_good.mp4", "v");
    writeBytes(videoFolder() + "Zorvik_broken.mp4", "v");
    writeBytes(videoFolder() + "Zorvik_none.mp4", "v");
    writeThumbnail("Zorvik_good.mp4", 36, 64);
    writeBytes(thumbnailOf("Zorvik_broken.mp4"), "not a picture");
    // The history grows through the whole run, so the test compares with the count before opening
    // instead of expecting none.
    const std::size_t toastsBefore = toasts().size();
    openLibrary();

    const auto picture = [&](const std::string& name) {
        return component<eng::ui::Image>(item(name) + "/ThumbBg/Thumbnail").texture();
    };
    ASSERT_NE(picture("Zorvik_good.mp4"), nullptr);
    EXPECT_EQ(picture("Zorvik_good.mp4")->width(), 36);
    EXPECT_EQ(picture("Zorvik_good.mp4")->height(), 64);
    // The item keeps the encoded JPEG as read from disk, so its size is that of the file and not
    // of the 36x64 pixels.
    EXPECT_EQ(component<VideoDetails>(item("Zorvik_good.mp4")).data.size(),
              fs::file_size(thumbnailOf("Zorvik_good.mp4")));
    EXPECT_EQ(picture("Zorvik_broken.mp4"), nullptr);
    EXPECT_EQ(picture("Zorvik_none.mp4"), nullptr);
    EXPECT_EQ(toasts().size(), toastsBefore) << "a missing thumbnail gives no message";
}

TEST_F(CreatedVideoLibrary,
       DeletingAsksFirstRemovesTheFileKeepsTheThumbnailAndNeverBringsBackThePlaceholder) {
    for (const char* name : {"Zorvik_a.mp4", "Zorvik_b.mp4"}) {
        writeBytes(videoFolder() + name, "v");
        writeThumbnail(name, 8, 8);
    }
    openLibrary();
    ASSERT_EQ(itemNames().size(), 2u);

    click(item("Zorvik_a.mp4") + "/Delete");
    ASSERT_NE(dialog().current(), nullptr);
    EXPECT_EQ(dialog().current()->title, "Delete this video?");
    EXPECT_EQ(dialog().current()->buttons, (std::vector<std::string>{"Yes", "No"}));
    // Declining must leave both the file and its item in place.
    ASSERT_TRUE(dialog().press("No"));
    driver_->frame();
    EXPECT_TRUE(fs::exists(videoFolder() + "Zorvik_a.mp4"));
    EXPECT_EQ(itemNames().size(), 2u);

    for (const char* name : {"Zorvik_a.mp4", "Zorvik_b.mp4"}) {
        click(item(name) + "/Delete");
        ASSERT_TRUE(dialog().press("Yes"));
        // The frame lets the deletion take effect before the file and the list are looked at.
        driver_->frame();
        EXPECT_FALSE(fs::exists(videoFolder() + name));
        EXPECT_TRUE(fs::exists(thumbnailOf(name))) << "the thumbnail stays";
    }
    EXPECT_TRUE(itemNames().empty());
    EXPECT_FALSE(shown(kEmpty)) << "hidden until the next start";
}

TEST_F(CreatedVideoLibrary, AVideoThatIsGoneAlreadyKeepsItsItemAndTheUserIsTold) {
    writeBytes(videoFolder() + "Zorvik_a.mp4", "v");
    openLibrary();
    // Removed behind the library's back, so the confirmed delete has nothing to remove. The item
    // must then stay, with exactly one message.
    fs::remove(videoFolder() + "Zorvik_a.mp4");
    const std::size_t toastsBefore = toasts().size();
    click(item("Zorvik_a.mp4") + "/Delete");
    ASSERT_TRUE(dialog().press("Yes"));
    driver_->frame();
    EXPECT_EQ(itemNames(), std::vector<std::string>{"Zorvik_a.mp4"});
    ASSERT_EQ(toasts().size(), toastsBefore + 1);
    EXPECT_NE(toasts().back().find("not deleted"), std::string::npos) << toasts().back();
}

TEST_F(CreatedVideoLibrary, SharingAnItemOrTheAppHandsTheShareSheetTheFileAndTheStoreLink) {
    writeBytes(videoFolder() + "Zorvik_a.mp4", "v");
    openLibrary();
    const std::string expectedText = "Get free Zorvik App: " + zorvik::Const::storeLink;

    click(item("Zorvik_a.mp4") + "/Share");
    EXPECT_TRUE(shares().empty()) << "the sheet opens at the end of the frame";
    driver_->frame();
    ASSERT_EQ(shares().size(), 1u);
    EXPECT_EQ(shares()[0].text, expectedText);
    ASSERT_TRUE(shares()[0].file.has_value());
    EXPECT_EQ(*shares()[0].file, fs::path(videoFolder() + "Zorvik_a.mp4"));

    // Sharing the app reaches the sheet within the click, with no frame in between, unlike sharing
    // an item. It carries a subject and no file.
    click(std::string(kLibrary) + "/Header/shareAppButton");
    ASSERT_EQ(shares().size(), 2u);
    EXPECT_EQ(shares()[1].text, expectedText);
    EXPECT_EQ(shares()[1].subject, std::optional<std::string>("Share"));
    EXPECT_FALSE(shares()[1].file.has_value());
}

TEST_F(CreatedVideoLibrary, PlayingAnItemShowsThePlayerOnItsFile) {
    const std::string video = videoFolder() + "Zorvik_a.mp4";
    // The player has to decode this one, so a real two-second video is needed where other tests
    // get by with a single byte.
    ASSERT_TRUE(zorvik::testing::makeTestVideo(video, 2));
    openLibrary();
    click(item("Zorvik_a.mp4") + "/Play");
    ASSERT_TRUE(shown(kPlayer));
    auto& player = component<zorvik::PreviewVideoPlayer>(kPlayer);
    EXPECT_EQ(player.sharingUrl, video);
    EXPECT_EQ(player._mediaPlayer->path(), video);
    // The player opens its file on a worker in real time, so playing is waited for. Only then is
    // the play button expected to be hidden.
    ASSERT_TRUE(runUntilReal([&] { return player._mediaPlayer->isPlaying(); }));
    EXPECT_FALSE(shown(std::string(kPlayer) + "/playBtn"));
}

TEST_F(CreatedVideoLibrary, BackClosesThePlayerFirstThenTheLibraryOntoTheHomeScreen) {
    ASSERT_TRUE(zorvik::testing::makeTestVideo(videoFolder() + "Zorvik_a.mp4", 2));
    openLibrary();
    click(item("Zorvik_a.mp4") + "/Play");
    ASSERT_TRUE(shown(kPlayer));
    // One whole press of Escape, which acts as Back: down and up each get a frame, followed by the
    // input's beginFrame. A single press must close one layer only, the player before the library
    // under it.
    const auto back = [&] {
        eng::ui::Input::keyDown(eng::ui::Key::Escape);
        driver_->frame();
        eng::ui::Input::beginFrame();
        eng::ui::Input::keyUp(eng::ui::Key::Escape);
        driver_->frame();
        eng::ui::Input::beginFrame();
    };
    back();
    EXPECT_FALSE(shown(kPlayer));
    EXPECT_TRUE(shown(kLibrary));
    back();
    EXPECT_FALSE(shown(kLibrary));
    EXPECT_TRUE(shown("/Canvas/mainScreen"));
}

}  // namespace
