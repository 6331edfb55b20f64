// Template tiles of the real main scene on a cached catalogue: opening a downloaded template
// hands it to the editor, the action button's pictures and guards, the preview video download
// and its cancellation, the clean-up of abandoned files, and recycled tiles that change template
// while their picture is still arriving.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/catalogue/FeaturedTemplates.h"
#include "app/catalogue/HomeVideo_Data.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "app/foundation/CryptoHelper.h"
#include "app/recording/VideoPreviewScreen.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/host/ObjectPath.h"
#include "engine/platform/RecordingToastService.h"
#include "engine/platform/Services.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/app/catalogue/CatalogueFixture.h"
#include "tests/app/catalogue/ZipFixture.h"
#include "tests/app/recording/TestVideos.h"
#include "tests/support/AppTestEnvironment.h"
#include "tests/support/LocalHttpServer.h"

namespace {

namespace fs = std::filesystem;
using zorvik::FetchServerData;
using zorvik::HomeVideo_Data;
using zorvik::testing::CatalogueFixture;

std::string pngOf(eng::Color colour) {
    auto texture = eng::render::Texture::create(8, 8);
    texture->fill(colour);
    const auto bytes = eng::render::ImageCodec::encodePng(*texture);
    return {bytes.begin(), bytes.end()};
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A body that sends its first bytes and then holds the connection open until released, as a
// preview or thumbnail on a very slow link does.
class HeldBody {
  public:
    ~HeldBody() { release(); }
    void release() { released_ = true; }
    void serveOn(httplib::Server& server, const std::string& path, std::string bytes) {
        server.Get(path, [this, bytes](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                bytes.size(), "application/octet-stream",
                [this, bytes](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset == 0) {
                        return sink.write(bytes.data(), bytes.size() / 2);
                    }
                    while (!released_) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                    return sink.write(bytes.data() + offset, bytes.size() - offset);
                });
        });
    }

  private:
    std::atomic<bool> released_{false};
};

// Previews on a slow link: the first part of a body at once, then nothing until released; then
// the rest, or, for a body that drops, the connection closes with the body unfinished. Bodies are
// added by the tests after the server started.
class SlowPreviews {
  public:
    ~SlowPreviews() { release(); }
    void release() { released_ = true; }
    void add(const std::string& path, std::string bytes, bool drops) {
        const std::lock_guard lock(mutex_);
        bodies_[path] = {std::move(bytes), drops};
    }
    void serveOn(httplib::Server& server, const std::string& pattern) {
        server.Get(pattern, [this](const httplib::Request& request, httplib::Response& response) {
            Body body;
            {
                const std::lock_guard lock(mutex_);
                const auto found = bodies_.find(request.path);
                if (found == bodies_.end()) {
                    response.status = 404;
                    return;
                }
                body = found->second;
            }
            response.set_content_provider(
                body.bytes.size(), "video/mp4",
                [this, body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset == 0) {
                        return sink.write(body.bytes.data(), body.bytes.size() / 2);
                    }
                    while (!released_) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                    return !body.drops &&
                           sink.write(body.bytes.data() + offset, body.bytes.size() - offset);
                });
        });
    }

  private:
    struct Body {
        std::string bytes;
        bool drops = false;
    };
    std::atomic<bool> released_{false};
    std::mutex mutex_;
    std::map<std::string, Body> bodies_;
};

class TemplateItems : public ::testing::Test {
  protected:
    void SetUp() override {
        // One request per connection, so the server stops at once when the test ends.
        server_.server().set_keep_alive_max_count(1);
        server_.onRequest([this](const httplib::Request& request) {
            const std::lock_guard lock(pathsMutex_);
            requestedPaths_.push_back(request.method + ' ' + request.path);
        });
        const std::string archive = templateArchive();
        for (const char* name : {"Abba", "Quick"}) {
            server_.server().Get(std::string("/uploads/music/music_contents/") + name + ".zip",
                                 [archive](const httplib::Request&, httplib::Response& response) {
                                     response.set_content(archive, "application/zip");
                                 });
        }
        server_.server().Get("/uploads/android/magic_contents/Abba_theme",
                             [](const httplib::Request&, httplib::Response& response) {
                                 response.set_content("bundle", "application/zip");
                             });
        server_.server().Get("/uploads/previewvideo/home_contents/Quick_theme",
                             [this](const httplib::Request&, httplib::Response& response) {
                                 response.set_content(previewVideo(), "video/mp4");
                             });
        server_.server().Get("/uploads/previewvideo/home_contents/Gone_theme",
                             [](const httplib::Request&, httplib::Response& response) {
                                 response.status = 404;
                                 response.set_content("<html>Not Found</html>", "text/html");
                             });
        held_.serveOn(server_.server(), "/uploads/previewvideo/home_contents/Abba_theme",
                      std::string(40'000, 'p'));
        held_.serveOn(server_.server(), "/images/home_contents/thumbs/Slow.jpg",
                      pngOf({0, 0, 1, 1}));
        slow_.serveOn(server_.server(),
                      R"(/uploads/previewvideo/home_contents/(Slow|Loud|Cut\d)_theme)");
        server_.start();
        seedCatalogue({"Abba", "Quick"});
    }
    void TearDown() override {
        held_.release();
        slow_.release();
    }

    // A real 4 s preview (a key frame every second), optionally with sound, made once per test.
    std::string slowPreviewVideo(bool withSound) {
        const fs::path file = fs::temp_directory_path() /
                              ("zorvik-slow-preview-" + std::to_string(::getpid()) + ".mp4");
        EXPECT_TRUE(zorvik::testing::makeTestVideo(file, 4, withSound));
        const std::string bytes = readAll(file);
        fs::remove(file);
        return bytes;
    }
    // A tile made to show a template that is on the device, whose preview comes from the slow
    // server under name.
    HomeVideo_Data& tileWithSlowPreview(const std::string& name) {
        return tileWithSlowPreview(item("Abba"), name);
    }
    HomeVideo_Data& tileWithSlowPreview(HomeVideo_Data& tile, const std::string& name) {
        fs::create_directories(videoFolder() + name);
        tile.setData("", name, name + "_theme", name + ".zip", "1");
        return tile;
    }
    bool heard(eng::media::MediaPlayerEvent event) const {
        return std::find(heard_.begin(), heard_.end(), event) != heard_.end();
    }
    void listenToThePreviewPlayer() {
        zorvik::VideoPreviewScreen::_instance->mediaPlayer->addListener(
            [this](eng::media::MediaPlayer&, eng::media::MediaPlayerEvent event,
                   const std::string&) { heard_.push_back(event); });
    }
    // Frames at the pace of the real time the player's worker and the server need.
    bool runUntilSlowly(const std::function<bool()>& condition) {
        return driver_->runUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return condition();
            },
            5000);
    }

    std::string root() const { return env_.dataDir() + "/app_cacheFile"; }
    std::string videoFolder() const { return root() + "/00HomeData_Video/"; }

    // Every template in "Love", except those named in ownNew, which name "New" themselves.
    void seedCatalogue(const std::vector<std::string>& names,
                       const std::vector<std::string>& ownNew = {}) const {
        nlohmann::json categories = {
            {"HOME_CATEGORY",
             {{{"name", "New"}, {"image", "new.png"}}, {{"name", "Love"}, {"image", "love.png"}}}}};
        writeFile(root() + "/00TestData/homecategory.json", categories.dump());
        nlohmann::json records = nlohmann::json::array();
        for (const auto& name : names) {
            const bool isNew = std::find(ownNew.begin(), ownNew.end(), name) != ownNew.end();
            records.push_back(CatalogueFixture::record(name, isNew ? "New" : "Love"));
        }
        const nlohmann::json contents = {{"HOME_CONTENT", records}};
        writeFile(root() + "/00HomeData/homecontents.json",
                  zorvik::CryptoHelper::EncryptString(
                      contents.dump(),
                      zorvik::CryptoHelper::deriveKey(zorvik::Const::homeContent_json_DecriptPass),
                      zorvik::CryptoHelper::zeroVector()));
    }
    // An extracted template folder as the archive download leaves it.
    void extractTemplate(const std::string& folder, const std::string& lyricsValue) const {
        const nlohmann::json description = {
            {"MUSIC_CONTENT",
             {{{"music_json_file", lyricsValue},
               {"music_mp3_file", CatalogueFixture::encryptValue("song.mp3")}}}}};
        writeFile(videoFolder() + folder + "/system_log.json", description.dump());
        writeFile(videoFolder() + folder + "/song.mp3", "mp3");
        writeFile(videoFolder() + folder + "/lyrics.json", "[]");
    }

    // A real preview video, made once per test by ffmpeg.
    std::string previewVideo() {
        const std::lock_guard lock(pathsMutex_);
        if (previewVideo_.empty()) {
            const fs::path file = fs::temp_directory_path() /
                                  ("zorvik-preview-" + std::to_string(::getpid()) + ".mp4");
            EXPECT_TRUE(zorvik::testing::makeTestVideo(file, 2));
            std::ifstream in(file, std::ios::binary);
            previewVideo_.assign(std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>());
            fs::remove(file);
        }
        return previewVideo_;
    }

    static std::string templateArchive() {
        const nlohmann::json description = {
            {"MUSIC_CONTENT",
             {{{"music_json_file", CatalogueFixture::encryptValue("lyrics.json")},
               {"music_mp3_file", CatalogueFixture::encryptValue("song.mp3")}}}}};
        return zorvik::testing::zipWith(
            {{"system_log.json", description.dump()}, {"song.mp3", "mp3"}, {"lyrics.json", "[]"}});
    }
    // Asked for in any way (a download or its size).
    bool requested(const std::string& path) {
        const std::lock_guard lock(pathsMutex_);
        return std::any_of(requestedPaths_.begin(), requestedPaths_.end(),
                           [&](const std::string& entry) { return entry.ends_with(' ' + path); });
    }
    // Downloads of one path only: thumbnails of other tiles may still be requested in the
    // background, and a download's size is asked for with a HEAD of its own.
    std::size_t getsOf(const std::string& path) {
        const std::lock_guard lock(pathsMutex_);
        return static_cast<std::size_t>(
            std::count(requestedPaths_.begin(), requestedPaths_.end(), "GET " + path));
    }
    bool downloadsDone() {
        const FetchServerData& c = controller();
        return !c.downLoadVideoDataPopup->activeSelf() && !c.isRoutineRunning("WaitForReqForTheme");
    }

    static std::string closedUrl() {
        return "http://127.0.0.1:" + std::to_string(eng::testing::LocalHttpServer::closedPort()) +
               "/";
    }
    // Starts offline: the home screen comes from the cache. server: where downloads go.
    void startOffline(const std::string& server) {
        driver_ = &env_.start(server, closedUrl());
        ASSERT_TRUE(env_.runStartup());
        driver_->frames(3);
    }
    // The tile of the first tab's list (its first row holds the two newest templates).
    HomeVideo_Data& item(const std::string& name) {
        eng::Object* object =
            eng::host::ObjectPath::parse("//New_ContentScroll/Content/CellViewRow/" + name)
                .resolve(driver_->scene());
        EXPECT_NE(object, nullptr) << name;
        auto* data = object != nullptr ? object->getComponent<HomeVideo_Data>() : nullptr;
        EXPECT_NE(data, nullptr) << name;
        return *data;
    }
    static FetchServerData& controller() { return *FetchServerData::_instance; }
    static const std::vector<std::string>& toasts() {
        return dynamic_cast<eng::platform::RecordingToastService&>(eng::platform::Services::toast())
            .history();
    }
    std::size_t slotCount() const {
        const auto& parent = controller().photoSelectionButtonParent;
        return parent ? parent->children().size() : 0;
    }
    template <typename Condition>
    bool runUntil(Condition condition) {
        return driver_->runUntil(condition, 5000);
    }

    // Destroyed bottom-up: the app lets go of its connections first, then the server stops,
    // and only then go what its handlers still touch.
    std::mutex pathsMutex_;
    std::vector<std::string> requestedPaths_;
    std::string previewVideo_;
    std::vector<eng::media::MediaPlayerEvent> heard_;
    HeldBody held_;
    SlowPreviews slow_;
    eng::testing::LocalHttpServer server_;
    zorvik::testing::AppTestEnvironment env_{"template-items"};
    eng::testing::FrameDriver* driver_ = nullptr;
};

TEST_F(TemplateItems, ADownloadedTemplateOpensWithoutAnyNetworkIntoTheEditorWithSixSlots) {
    extractTemplate("Abba", CatalogueFixture::encryptValue("lyrics.json"));
    writeFile(root() + "/magic/Abba_theme",
              zorvik::testing::zipWith({{"prefab.json", R"({"name": "Abba_theme"})"}}));
    startOffline(closedUrl());
    HomeVideo_Data& abba = item("Abba");
    ASSERT_TRUE(abba.isOnDevice());
    EXPECT_EQ(abba.downloadBtn->sprite, abba.playBtn) << "a template on the device offers to open";

    // The hand-off itself; what the editor then does with the template is the editor's tests'.
    abba.downloadVideoAllData();

    FetchServerData& c = controller();
    EXPECT_TRUE(c.loadingScreen->activeSelf());
    EXPECT_FALSE(c.mainScreen->activeSelf());
    EXPECT_EQ(eng::platform::Services::dialog().current(), nullptr) << "no network was needed";
    EXPECT_EQ(c.fetchDataStringPath, videoFolder() + "Abba/");
    EXPECT_EQ(c.lyrics_path, videoFolder() + "Abba/lyrics.json");
    EXPECT_EQ(c.audio_path, "song.mp3");
    EXPECT_EQ(c.bundle_asset_path, "Abba_theme");
    EXPECT_EQ(c.bundle_asset_crc, 12345u);
    EXPECT_EQ(c.total_no_photos, "6");
    ASSERT_EQ(c.photoSelectionSetRaw.size(), 6u);
    ASSERT_EQ(slotCount(), 6u);
    for (std::size_t slot = 0; slot < 6; ++slot) {
        ASSERT_TRUE(c.photoSelectionSetRaw[slot]);
        EXPECT_EQ(c.photoSelectionSetRaw[slot]->name(), std::to_string(slot));
        EXPECT_TRUE(c.photoSelectionSetRaw[slot]->activeSelf());
        EXPECT_EQ(c.photoSelectionSetRaw[slot]->parent(), c.photoSelectionButtonParent.get());
    }
}

TEST_F(TemplateItems, OpeningStopsQuietlyWithoutADescriptionAndVisiblyOnOneThatDoesNotDecrypt) {
    fs::create_directories(videoFolder() + "Abba");  // extracted, but no description file
    extractTemplate("Quick", "not a cipher text");
    for (const char* bundle : {"Abba_theme", "Quick_theme"}) {
        writeFile(root() + "/magic/" + bundle, "bundle");
    }
    startOffline(closedUrl());
    FetchServerData& c = controller();

    item("Abba").downloadVideoAllData();
    driver_->frames(2);
    EXPECT_FALSE(c.loadingScreen->activeSelf()) << "nothing happens without a description";
    EXPECT_TRUE(c.mainScreen->activeSelf());

    eng::Log::Capture log;
    item("Quick").downloadVideoAllData();
    driver_->frames(2);
    // A description that does not decrypt: the user is back home, told, and the broken folder
    // is gone so that the next tap downloads the template again.
    EXPECT_FALSE(c.loadingScreen->activeSelf());
    EXPECT_TRUE(c.mainScreen->activeSelf());
    EXPECT_EQ(toasts(), std::vector<std::string>{"This template could not be opened."});
    EXPECT_FALSE(fs::exists(videoFolder() + "Quick"));
    EXPECT_TRUE(fs::is_directory(videoFolder())) << "only the template's own folder goes";
    EXPECT_EQ(item("Quick").downloadBtn->sprite, item("Quick").downloadBtnImg);
    EXPECT_EQ(slotCount(), 0u);
    EXPECT_TRUE(c.fetchDataStringPath.empty());
    EXPECT_TRUE(log.contains(eng::Log::Level::Error, "Quick"));
}

TEST_F(TemplateItems, AnEmptyArchiveNameNeverOffersTheDownloadAndOpeningItDoesNothing) {
    // A description directly in the video folder is what the doubled separator would find.
    startOffline(closedUrl());
    HomeVideo_Data& abba = item("Abba");
    abba.downloadBtn->sprite = nullptr;
    abba.setData("thumbs/Abba.jpg", "Abba", "Abba_theme", "", "1");
    EXPECT_NE(abba.downloadBtn->sprite, abba.downloadBtnImg);
    EXPECT_FALSE(abba.isOnDevice());
    EXPECT_EQ(abba.templateFolder(), videoFolder() + "/");

    abba.downloadVideoAllData();
    driver_->frames(2);
    EXPECT_FALSE(controller().loadingScreen->activeSelf());
    EXPECT_EQ(slotCount(), 0u);
    EXPECT_EQ(eng::platform::Services::dialog().current(), nullptr);
}

TEST_F(TemplateItems, ATemplateNotOnTheDeviceAsksForTheNetworkBeforeDownloading) {
    startOffline(server_.baseUrl());
    HomeVideo_Data& abba = item("Abba");
    EXPECT_EQ(abba.downloadBtn->sprite, abba.downloadBtnImg);

    abba.downloadVideoAllData();
    ASSERT_TRUE(runUntil([] { return eng::platform::Services::dialog().current() != nullptr; }));
    EXPECT_EQ(eng::platform::Services::dialog().current()->title, "No Internet Connection");
    EXPECT_FALSE(controller().downLoadVideoDataPopup->activeSelf());
    EXPECT_FALSE(FetchServerData::isInternetAvailable);

    // The network comes back: the tile's own probe answers and the download starts, but the
    // app-wide flag of the start-up test stays as that test left it.
    // (This server answers only its files; any one of them serves as the probe.)
    zorvik::Const::configureProbe(server_.baseUrl() + "uploads/android/magic_contents/Abba_theme");
    abba.downloadVideoAllData();
    ASSERT_TRUE(runUntil([&] { return controller().downLoadVideoDataPopup->activeSelf(); }));
    EXPECT_FALSE(FetchServerData::isInternetAvailable);
}

TEST_F(TemplateItems, TheBannerRowFeaturesTheFirstTabsTemplatesOnceEach) {
    // "Quick" names "New" itself and is among the newest: the first tab and the banners show it
    // once, at its newest place.
    seedCatalogue({"Abba", "Quick", "Zed"}, {"Quick"});
    startOffline(closedUrl());
    auto& featured = *FetchServerData::_instance->mainScreen->findDeep("featuredTemplates");
    ASSERT_TRUE(featured.activeInHierarchy());
    const auto* row = featured.getComponent<zorvik::FeaturedTemplates>();
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->items.size(), 4u);
    std::vector<std::string> shown;
    for (const auto& banner : row->items) {
        if (banner->gameObject().activeSelf()) {
            shown.push_back(banner->video_name);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Zed", "Quick", "Abba"}));
    EXPECT_EQ(row->items[0]->gameObject().name(), "Zed");
}

TEST_F(TemplateItems, ATemplateDownloadedFromTheBannerIsOfferedToOpenInTheListToo) {
    startOffline(server_.baseUrl());
    auto& featured = *controller().mainScreen->findDeep("featuredTemplates");
    auto* banner = featured.getComponent<zorvik::FeaturedTemplates>()->items[1].get();
    ASSERT_EQ(banner->video_name, "Abba");
    HomeVideo_Data& tile = item("Abba");
    ASSERT_NE(&tile, banner) << "the list's tile, not the banner";
    EXPECT_EQ(tile.downloadBtn->sprite, tile.downloadBtnImg);

    // The probe is closed: the download goes straight to the controller, as the banner's
    // button does once the network answers.
    controller().downloadAllVideoData(zorvik::Const::audio_zip_path + "Abba.zip",
                                      banner->downloadBtn, "Abba_theme");
    ASSERT_TRUE(runUntil([&] { return !controller().downLoadVideoDataPopup->activeSelf(); }));
    EXPECT_TRUE(tile.isOnDevice());
    EXPECT_EQ(banner->downloadBtn->sprite, banner->playBtn);
    EXPECT_EQ(tile.downloadBtn->sprite, tile.playBtn);
}

TEST_F(TemplateItems, ATemplatesThemeBundleIsFetchedBesideItsArchiveUnlessAlreadyThere) {
    startOffline(server_.baseUrl());
    const std::string magic = root() + "/magic/";
    FetchServerData& c = controller();

    // Abba's bundle is on the server: it arrives in "/magic/" beside the archive.
    c.downloadAllVideoData(zorvik::Const::audio_zip_path + "Abba.zip", {}, "Abba_theme");
    ASSERT_TRUE(runUntil([&] { return downloadsDone(); }));
    EXPECT_EQ(readAll(magic + "Abba_theme"), "bundle");
    EXPECT_TRUE(fs::exists(videoFolder() + "Abba/system_log.json"));

    // Quick's is missing there: nothing half-written stays, and the archive still lands.
    c.downloadAllVideoData(zorvik::Const::audio_zip_path + "Quick.zip", {}, "Quick_theme");
    ASSERT_TRUE(runUntil([&] { return downloadsDone(); }));
    EXPECT_FALSE(fs::exists(magic + "Quick_theme"));
    EXPECT_TRUE(fs::exists(videoFolder() + "Quick/system_log.json"));

    // A bundle already stored (a magic effect of the same name) is not asked for again.
    writeFile(magic + "Shared_theme", "stored");
    fs::remove_all(videoFolder() + "Abba");
    c.downloadAllVideoData(zorvik::Const::audio_zip_path + "Abba.zip", {}, "Shared_theme");
    ASSERT_TRUE(runUntil([&] { return downloadsDone(); }));
    EXPECT_FALSE(requested("/uploads/android/magic_contents/Shared_theme"));
    EXPECT_EQ(readAll(magic + "Shared_theme"), "stored");
}

// A template on the device whose theme bundle is missing (its download failed or was cut short,
// the file was deleted) offers its download; a tap fetches the bundle alone, with the popup, and
// the item then offers to open it. A fetched bundle that does not open either is given up with
// the message (and its item offers the download again); a fetch that fails says so.
TEST_F(TemplateItems, AMissingThemeBundleIsFetchedAgainWithThePopup) {
    extractTemplate("Abba", CatalogueFixture::encryptValue("lyrics.json"));
    extractTemplate("Quick", CatalogueFixture::encryptValue("lyrics.json"));
    startOffline(server_.baseUrl());
    zorvik::Const::configureProbe(server_.baseUrl() + "uploads/android/magic_contents/Abba_theme");
    const auto said = [](const std::string& text) {
        return std::count(toasts().begin(), toasts().end(), text);
    };
    FetchServerData& c = controller();
    HomeVideo_Data& abba = item("Abba");
    EXPECT_FALSE(abba.isOnDevice());
    EXPECT_EQ(abba.downloadBtn->sprite, abba.downloadBtnImg);
    abba.downloadVideoAllData();
    ASSERT_TRUE(runUntil([&] { return c.downLoadVideoDataPopup->activeSelf(); }));
    ASSERT_TRUE(runUntil([&] { return !c.downLoadVideoDataPopup->activeSelf(); }));
    EXPECT_EQ(readAll(root() + "/magic/Abba_theme"), "bundle");
    EXPECT_EQ(getsOf("/uploads/music/music_contents/Abba.zip"), 0u) << "the archive stays";
    EXPECT_TRUE(abba.isOnDevice());
    EXPECT_EQ(abba.downloadBtn->sprite, abba.playBtn);
    EXPECT_TRUE(c.mainScreen->activeSelf());

    // This server's bundle is no archive: it is not fetched a second time, the template is given
    // up, and the item offers the download again. (The probe asks for that file too.)
    const std::size_t fetches = getsOf("/uploads/android/magic_contents/Abba_theme");
    abba.downloadVideoAllData();
    ASSERT_TRUE(runUntil([&] { return said("This template could not be opened.") == 1; }));
    EXPECT_TRUE(c.mainScreen->activeSelf());
    EXPECT_FALSE(fs::exists(root() + "/magic/Abba_theme"));
    EXPECT_EQ(abba.downloadBtn->sprite, abba.downloadBtnImg);
    EXPECT_EQ(getsOf("/uploads/android/magic_contents/Abba_theme"), fetches);

    // Quick's bundle is not on the server.
    HomeVideo_Data& quick = item("Quick");
    quick.downloadVideoAllData();
    ASSERT_TRUE(runUntil([&] { return said("Download failed. Please try again.") == 1; }));
    ASSERT_TRUE(runUntil([&] { return !c.downLoadVideoDataPopup->activeSelf(); }));
    EXPECT_FALSE(fs::exists(root() + "/magic/Quick_theme"));
    EXPECT_EQ(quick.downloadBtn->sprite, quick.downloadBtnImg);
    EXPECT_TRUE(c.mainScreen->activeSelf());
}

TEST_F(TemplateItems, BundleChecksumsParseAsUnsigned32BitOrGiveZero) {
    const std::vector<std::pair<std::string, std::uint32_t>> cases = {
        {"12345", 12345u},  {"0", 0u},   {"4294967295", 4294967295u},
        {"4294967296", 0u}, {"abc", 0u}, {"-1", 0u},
        {"", 0u},           {" 7", 0u},  {"7 ", 0u},
        {"1e3", 0u}};
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(FetchServerData::parseBundleCrc(text), value) << '"' << text << '"';
    }
}

TEST_F(TemplateItems, APreviewDownloadsThenPlaysAndACachedPreviewPlaysAtOnce) {
    extractTemplate("Quick", CatalogueFixture::encryptValue("lyrics.json"));
    startOffline(server_.baseUrl());
    auto& screen = *zorvik::VideoPreviewScreen::_instance;
    const std::string preview = videoFolder() + "Quick_theme";

    const std::string video = previewVideo();
    item("Quick").playOrDownload();
    ASSERT_TRUE(runUntil([&] { return !screen.videoPath().empty(); }));
    EXPECT_EQ(screen.videoPath(), preview);
    EXPECT_EQ(fs::file_size(preview), video.size());
    EXPECT_TRUE(screen.mediaPlayerScreen->activeSelf());
    // The loading screen stays until the player shows the preview's first picture.
    bool firstFrame = false;
    screen.mediaPlayer->addListener(
        [&](eng::media::MediaPlayer&, eng::media::MediaPlayerEvent event, const std::string&) {
            firstFrame = firstFrame || event == eng::media::MediaPlayerEvent::FirstFrameReady;
        });
    ASSERT_TRUE(runUntil([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return firstFrame;
    }));
    EXPECT_FALSE(screen.isLoadingShown());
    EXPECT_TRUE(screen.mediaPlayer->isPlaying());

    const std::string previewAddress = "/uploads/previewvideo/home_contents/Quick_theme";
    EXPECT_EQ(getsOf(previewAddress), 1u);

    screen.onbackBtnClick();
    item("Quick").playOrDownload();
    driver_->frames(1);
    EXPECT_EQ(screen.videoPath(), preview) << "the cached preview plays without a request";
    EXPECT_EQ(getsOf(previewAddress), 1u);
}

TEST_F(TemplateItems, APreviewPlaysWhileItDownloadsAndGoesOnAcrossItsRename) {
    const std::string video = slowPreviewVideo(false);
    slow_.add("/uploads/previewvideo/home_contents/Slow_theme", video, false);
    startOffline(server_.baseUrl());
    auto& screen = *zorvik::VideoPreviewScreen::_instance;
    screen.loop = false;  // where it ends is checked
    listenToThePreviewPlayer();
    const std::string preview = videoFolder() + "Slow_theme";
    const std::string partial = preview + ".download.part";

    tileWithSlowPreview("Slow").playOrDownload();
    ASSERT_TRUE(runUntilSlowly([&] { return heard(eng::media::MediaPlayerEvent::Started); }));
    EXPECT_FALSE(fs::exists(preview)) << "playing before the download is complete";
    EXPECT_EQ(screen.videoPath(), partial);
    EXPECT_FALSE(screen.isLoadingShown());

    // The first half runs out: the loading screen comes back with the download's progress.
    ASSERT_TRUE(runUntilSlowly([&] { return screen.isLoadingShown(); }));
    EXPECT_TRUE(screen.mediaPlayer->isStalled());
    EXPECT_TRUE(screen.loadingProgress->activeSelf());
    EXPECT_EQ(controller().DownloadVideoProgressText->text, "Buffering... 50.0 %");
    const double heldAt = screen.mediaPlayer->currentTimeMs();
    EXPECT_GT(heldAt, 0.0);
    EXPECT_LT(heldAt, 4000.0);

    slow_.release();
    ASSERT_TRUE(runUntilSlowly([&] { return !screen.isLoadingShown(); }))
        << "playback goes on once the data is there";
    ASSERT_TRUE(
        runUntilSlowly([&] { return heard(eng::media::MediaPlayerEvent::FinishedPlaying); }));
    EXPECT_FALSE(heard(eng::media::MediaPlayerEvent::Error));
    EXPECT_NEAR(screen.mediaPlayer->currentTimeMs(), 4000.0, 50.0);
    EXPECT_EQ(screen.videoPath(), preview) << "the player follows the file to its final name";
    EXPECT_EQ(readAll(preview), video);
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_EQ(getsOf("/uploads/previewvideo/home_contents/Slow_theme"), 1u);
}

TEST_F(TemplateItems, APreviewWithSoundPlaysWithItsSoundWhileItDownloads) {
    // Template previews have sound: it is decoded as it plays, so it no more waits for the last
    // byte than the picture does.
    const std::string video = slowPreviewVideo(true);
    slow_.add("/uploads/previewvideo/home_contents/Loud_theme", video, false);
    startOffline(server_.baseUrl());
    auto& screen = *zorvik::VideoPreviewScreen::_instance;
    screen.loop = false;  // where it ends is checked
    listenToThePreviewPlayer();
    const std::string preview = videoFolder() + "Loud_theme";
    tileWithSlowPreview("Loud").playOrDownload();
    ASSERT_TRUE(runUntilSlowly([&] { return heard(eng::media::MediaPlayerEvent::Started); }));
    EXPECT_FALSE(fs::exists(preview)) << "playing before the download is complete";
    EXPECT_FALSE(screen.isLoadingShown());
    const auto* sound = screen.mediaPlayer->getComponent<eng::audio::AudioSource>();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->isPlaying()) << "with its sound";

    // The first half runs out: playback holds, with the loading screen and its progress.
    ASSERT_TRUE(runUntilSlowly([&] { return screen.isLoadingShown(); }));
    EXPECT_TRUE(screen.mediaPlayer->isStalled());
    EXPECT_EQ(controller().DownloadVideoProgressText->text, "Buffering... 50.0 %");
    const double heldAt = screen.mediaPlayer->currentTimeMs();
    EXPECT_GT(heldAt, 0.0);
    EXPECT_LT(heldAt, 4000.0);

    slow_.release();
    ASSERT_TRUE(
        runUntilSlowly([&] { return heard(eng::media::MediaPlayerEvent::FinishedPlaying); }));
    EXPECT_FALSE(heard(eng::media::MediaPlayerEvent::Error));
    EXPECT_NEAR(screen.mediaPlayer->currentTimeMs(), 4000.0, 50.0);
    EXPECT_EQ(screen.videoPath(), preview);
    EXPECT_EQ(readAll(preview), video);
}

TEST_F(TemplateItems, APreviewThatStopsArrivingEndsWithTheUserAbleToLeaveAndNoPartialFile) {
    struct Case {
        const char* why;
        bool connectionDrops;  // else the user leaves
        bool throughTheLoadingScreen;
    };
    const Case cases[] = {
        {"the player's own back control while it plays", false, false},
        {"the loading screen's back control while it waits for data", false, true},
        {"the connection drops half way", true, false},
    };
    const std::string video = slowPreviewVideo(false);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        slow_.add("/uploads/previewvideo/home_contents/Cut" + std::to_string(i) + "_theme", video,
                  cases[i].connectionDrops);
    }
    startOffline(server_.baseUrl());
    auto& screen = *zorvik::VideoPreviewScreen::_instance;
    listenToThePreviewPlayer();
    HomeVideo_Data& tile = item("Abba");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.why);
        heard_.clear();
        const std::string name = "Cut" + std::to_string(i);
        const std::string partial = videoFolder() + name + "_theme.download.part";
        tileWithSlowPreview(tile, name).playOrDownload();
        ASSERT_TRUE(runUntilSlowly([&] { return heard(eng::media::MediaPlayerEvent::Started); }));
        if (c.throughTheLoadingScreen) {
            ASSERT_TRUE(runUntilSlowly([&] { return screen.isLoadingShown(); }));
        }
        if (c.connectionDrops) {
            slow_.release();
            ASSERT_TRUE(runUntilSlowly([&] { return screen.previewNotAvailable->activeSelf(); }))
                << "a message, not a spinner";
            EXPECT_TRUE(screen.isLoadingShown());
            EXPECT_FALSE(screen.loadingSpinner->activeSelf());
            EXPECT_FALSE(screen.mediaPlayerScreen->activeSelf()) << "the player let go of it";
            EXPECT_FALSE(screen.mediaPlayer->isPlaying());
            // Its way back is the loading screen's back control.
            controller().previewLoadingVideoBackBtn();
            screen.onbackBtnClick();
        } else if (c.throughTheLoadingScreen) {
            controller().previewLoadingVideoBackBtn();
            screen.onbackBtnClick();
        } else {
            screen.onbackBtnClick();
        }
        driver_->frames(3);
        EXPECT_TRUE(controller()._dhVideo.expired());
        EXPECT_FALSE(fs::exists(partial));
        EXPECT_FALSE(fs::exists(videoFolder() + name + "_theme"));
        EXPECT_FALSE(fs::exists(videoFolder() + name + "_theme.download"));
        EXPECT_TRUE(screen.videoPath().empty());
        EXPECT_FALSE(screen.mediaPlayerScreen->activeSelf());
        eng::setActive(screen.loadingScreen, false);
    }
    slow_.release();
}

TEST_F(TemplateItems, AMissingPreviewKeepsTheLoadingScreenWithoutClaimingItBuffered) {
    startOffline(server_.baseUrl());
    auto& screen = *zorvik::VideoPreviewScreen::_instance;
    HomeVideo_Data& abba = item("Abba");
    fs::create_directories(videoFolder() + "Gone");
    abba.setData("", "Gone", "Gone_theme", "Gone.zip", "1");

    abba.playOrDownload();
    ASSERT_TRUE(runUntil([&] { return !abba.isRoutineRunning("downloadHomeVideo"); }));
    EXPECT_TRUE(screen.isLoadingShown()) << "the user leaves it with its back control";
    EXPECT_EQ(controller().DownloadVideoProgressText->text, "Buffering... 0.0 %");
    EXPECT_FALSE(fs::exists(videoFolder() + "Gone_theme"));
    EXPECT_TRUE(screen.videoPath().empty());
}

TEST_F(TemplateItems, LeavingThePreviewWhileItBuffersDeletesThePartialVideo) {
    extractTemplate("Abba", CatalogueFixture::encryptValue("lyrics.json"));
    startOffline(server_.baseUrl());
    auto& screen = *zorvik::VideoPreviewScreen::_instance;
    // A download is written under its own name until it is complete.
    const std::string partial = videoFolder() + "Abba_theme.download.part";

    HomeVideo_Data& abba = item("Abba");
    abba.playOrDownload();
    EXPECT_TRUE(screen.isLoadingShown());
    ASSERT_TRUE(runUntil([&] { return fs::exists(partial) && fs::file_size(partial) > 0; }));
    EXPECT_EQ(abba.VideoDownloadStatus, zorvik::DownloadPreviewStatus::Downloading);

    controller().previewLoadingVideoBackBtn();
    screen.onbackBtnClick();
    driver_->frames(3);
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(videoFolder() + "Abba_theme"));
    EXPECT_TRUE(controller()._dhVideo.expired());
    EXPECT_TRUE(screen.videoPath().empty()) << "the player is not started after leaving";
    EXPECT_FALSE(screen.mediaPlayerScreen->activeSelf());
}

TEST_F(TemplateItems, ATileScrolledAwayWhileItsPreviewBuffersStopsTheDownloadAndForgetsIt) {
    extractTemplate("Abba", CatalogueFixture::encryptValue("lyrics.json"));
    startOffline(server_.baseUrl());
    const std::string partial = videoFolder() + "Abba_theme.download.part";
    HomeVideo_Data& abba = item("Abba");
    abba.playOrDownload();
    ASSERT_TRUE(runUntil([&] { return fs::exists(partial) && fs::file_size(partial) > 0; }));

    abba.gameObject().setActive(false);  // its routines end with it
    driver_->frames(2);
    EXPECT_TRUE(controller()._dhVideo.expired()) << "no download is named after it ended";
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(videoFolder() + "Abba_theme"));
    controller().previewLoadingVideoBackBtn();  // must not touch the ended download
    driver_->frames(2);
}

TEST_F(TemplateItems, ATileDestroyedBeforeItsFilesArrivedRemovesThem) {
    startOffline(server_.baseUrl());
    HomeVideo_Data& abba = item("Abba");
    abba.setData("thumbs/Slow.jpg", "Abba", "Abba_theme", "Abba.zip", "1");
    abba.VideoDownloadStatus = zorvik::DownloadPreviewStatus::Downloading;
    const std::string thumbnail = root() + "/00TestData/Slow.jpg";
    const std::string preview = videoFolder() + "Abba_theme";
    writeFile(preview, "partial");  // as an earlier version left it, under the final name
    // The thumbnail arrives under a name of its own; the final name never holds part of it.
    ASSERT_TRUE(runUntil([&] { return fs::exists(thumbnail + ".download.part"); }));
    ASSERT_FALSE(abba.checkImg_Download);
    EXPECT_FALSE(fs::exists(thumbnail));

    eng::destroyImmediate(abba.gameObject());
    // Nothing partial under the final name; the ".part" file stays with its download.
    EXPECT_FALSE(fs::exists(thumbnail));
    EXPECT_FALSE(fs::exists(preview));
}

TEST_F(TemplateItems, ARecycledTileKeepsTheNewTemplatesPictureWhenTheOldOneArrivesLate) {
    writeFile(root() + "/00TestData/Quick.jpg", pngOf({1, 0, 0, 1}));
    startOffline(server_.baseUrl());
    HomeVideo_Data& tile = item("Abba");
    tile.setData("thumbs/Slow.jpg", "Slow", "Slow_theme", "Slow.zip", "1");
    ASSERT_TRUE(
        runUntil([&] { return fs::exists(root() + "/00TestData/Slow.jpg.download.part"); }));

    tile.setData("thumbs/Quick.jpg", "Quick", "Quick_theme", "Quick.zip", "1");
    ASSERT_TRUE(runUntil([&] { return static_cast<bool>(tile.thumbnai_img->sprite); }));
    held_.release();
    driver_->frames(30);

    ASSERT_TRUE(tile.thumbnai_img->sprite);
    const eng::Color shown = tile.thumbnai_img->sprite->texture->getPixel(4, 4);
    EXPECT_GT(shown.r, 0.9f) << "the tile shows Quick's red picture, not Slow's blue one";
    EXPECT_LT(shown.b, 0.1f);
    EXPECT_TRUE(tile.checkImg_Download);
}

}  // namespace
