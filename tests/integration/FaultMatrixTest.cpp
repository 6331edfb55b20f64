// Every kind of file the home screen fetches, against every way a server or a link fails, in the
// real main scene: what the cache holds afterwards, which files are left on disk, and what the
// user is told. A kill mid-way is played by leaving the files a killed run leaves and starting
// again against a working server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/catalogue/HomeContent_Cat_Button_Handler.h"
#include "app/catalogue/HomeVideo_Data.h"
#include "app/catalogue/Home_cat_button.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "app/recording/VideoPreviewScreen.h"
#include "engine/core/Object.h"
#include "engine/host/ObjectPath.h"
#include "engine/net/Network.h"
#include "engine/platform/RecordingToastService.h"
#include "engine/platform/Services.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "tests/app/catalogue/CatalogueFixture.h"
#include "tests/app/catalogue/ZipFixture.h"
#include "tests/support/AppTestEnvironment.h"
#include "tests/support/FaultyContentServer.h"

namespace {

namespace fs = std::filesystem;
using eng::testing::FaultyContentServer;
using Fault = FaultyContentServer::Fault;
using zorvik::Const;
using zorvik::FetchServerData;
using zorvik::HomeVideo_Data;
using zorvik::testing::CatalogueFixture;

enum class Kind { Catalogue, Thumbnail, Icon, Archive, Bundle, Preview };
// A kill is not a server fault: the server works, the files of a killed run are on disk.
constexpr Fault kKilledMidWay = static_cast<Fault>(100);

std::string kindName(Kind kind) {
    switch (kind) {
        case Kind::Catalogue:
            return "Catalogue";
        case Kind::Thumbnail:
            return "Thumbnail";
        case Kind::Icon:
            return "Icon";
        case Kind::Archive:
            return "Archive";
        case Kind::Bundle:
            return "Bundle";
        case Kind::Preview:
            return "Preview";
    }
    return "?";
}

std::string faultName(Fault fault) {
    switch (fault) {
        case Fault::None:
            return "None";
        case Fault::NotFound:
            return "NotFound";
        case Fault::ServerError:
            return "ServerError";
        case Fault::DroppedMidBody:
            return "DroppedMidBody";
        case Fault::NoLength:
            return "NoLength";
        case Fault::NeverAnswers:
            return "NeverAnswers";
        case Fault::HtmlWithSuccess:
            return "HtmlWithSuccess";
    }
    return fault == kKilledMidWay ? "KilledMidWay" : "?";
}

// Server paths (as the server sees them) and cache paths (under the storage root) of each kind.
struct Place {
    std::string server;
    std::string cache;
};
Place placeOf(Kind kind) {
    switch (kind) {
        case Kind::Catalogue:
            return {"/uploads/json/homecontents.json", "/00HomeData/homecontents.json"};
        case Kind::Thumbnail:
            return {"/images/home_contents/thumbs/Abba.jpg", "/00TestData/Abba.jpg"};
        case Kind::Icon:
            return {"/images/thumbs/home_category_thumb/new.png", "/00TestData/new.png"};
        case Kind::Archive:
            return {"/uploads/music/music_contents/Abba.zip", "/00HomeData_Video/Abba"};
        case Kind::Bundle:
            return {"/uploads/android/magic_contents/Abba_theme", "/magic/Abba_theme"};
        case Kind::Preview:
            return {"/uploads/previewvideo/home_contents/Abba_theme",
                    "/00HomeData_Video/Abba_theme"};
    }
    return {};
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string png() {
    auto texture = eng::render::Texture::create(8, 8);
    texture->fill(eng::Color(0.2f, 0.6f, 0.9f, 1.0f));
    const auto bytes = eng::render::ImageCodec::encodePng(*texture);
    return {bytes.begin(), bytes.end()};
}

std::string envelope(const std::vector<std::string>& names) {
    nlohmann::json records = nlohmann::json::array();
    for (const auto& name : names) {
        records.push_back(CatalogueFixture::record(name, "New"));
    }
    return zorvik::CryptoHelper::EncryptString(
        nlohmann::json{{"HOME_CONTENT", records}}.dump(),
        zorvik::CryptoHelper::deriveKey(Const::homeContent_json_DecriptPass),
        zorvik::CryptoHelper::zeroVector());
}

std::string templateArchive() {
    const nlohmann::json description = {
        {"MUSIC_CONTENT",
         {{{"music_json_file", CatalogueFixture::encryptValue("lyrics.json")},
           {"music_mp3_file", CatalogueFixture::encryptValue("song.mp3")}}}}};
    // Large enough that a body cut in half is a real partial archive.
    return zorvik::testing::zipWith({{"system_log.json", description.dump()},
                                     {"song.mp3", std::string(60'000, 'm')},
                                     {"lyrics.json", "[]"}});
}

struct Case {
    Kind kind;
    Fault fault;
};

class FaultMatrix : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        server_.put("/", "home page");  // the reachability probe
        server_.put("/uploads/json/homecategory.json", categories_);
        server_.put("/uploads/json/homecontents.json", serverContents_);
        for (const char* file : {"magiccategory", "magiccontents", "lyricscontents"}) {
            server_.put(std::string("/uploads/json/") + file + ".json", "{}");
        }
        server_.put(placeOf(Kind::Thumbnail).server, png());
        server_.put(placeOf(Kind::Icon).server, png());
        server_.put(placeOf(Kind::Archive).server, templateArchive());
        server_.put(placeOf(Kind::Bundle).server, "PK\x03\x04 bundle " + std::string(30'000, 'b'));
        server_.put(placeOf(Kind::Preview).server, std::string(40'000, 'v'));
        // A cache from an earlier start, so every row has a home screen to act on.
        writeFile(root() + "/00TestData/homecategory.json", categories_);
        writeFile(root() + "/00HomeData/homecontents.json", cachedContents_);
    }

    std::string root() const { return env_.dataDir() + "/app_cacheFile"; }

    // What a run killed while fetching this kind leaves behind.
    void leaveWhatAKillLeaves(Kind kind) const {
        const std::string cache = root() + placeOf(kind).cache;
        switch (kind) {
            case Kind::Catalogue:
                // Killed while the file arrived, or after it arrived but before it was checked.
                writeFile(cache + ".download.part", serverContents_.substr(0, 40));
                writeFile(cache + ".download", serverContents_.substr(0, 80));
                break;
            case Kind::Archive:
                writeFile(root() + "/00HomeData_Video/Abba.zip", templateArchive().substr(0, 999));
                writeFile(root() + "/00HomeData_Video/.unpacking-Abba/song.mp3", "half a song");
                break;
            case Kind::Thumbnail:
            case Kind::Icon:
            case Kind::Bundle:
            case Kind::Preview:
                writeFile(cache + ".part", std::string(4096, 'x'));
                break;
        }
    }

    HomeVideo_Data* findTile() {
        eng::Object* object =
            eng::host::ObjectPath::parse("//New_ContentScroll/Content/CellViewRow/Abba")
                .resolve(driver_->scene());
        return object != nullptr ? object->getComponent<HomeVideo_Data>() : nullptr;
    }
    HomeVideo_Data& tile() { return *findTile(); }
    zorvik::Home_cat_button& tab() {
        auto* home = zorvik::HomeContent_Cat_Button_Handler::_instance.get();
        return *home->homeContentScrollingObject.at(0);
    }
    static const std::vector<std::string>& toasts() {
        return dynamic_cast<eng::platform::RecordingToastService&>(eng::platform::Services::toast())
            .history();
    }
    bool idle(const std::function<bool()>& alsoDone) {
        return driver_->runUntil(
            [&] { return eng::net::Network::activeCount() == 0 && alsoDone(); }, 5000);
    }

    const std::string categories_ = R"({"HOME_CATEGORY":[{"name":"New","image":"new.png"}]})";
    const std::string cachedContents_ = envelope({"Abba"});
    const std::string serverContents_ = envelope({"Abba", "Zed"});
    FaultyContentServer server_;
    zorvik::testing::AppTestEnvironment env_{"fault-matrix"};
    eng::testing::FrameDriver* driver_ = nullptr;
};

TEST_P(FaultMatrix, KeepsTheCacheLeavesNoDebrisAndTellsTheUser) {
    const auto [kind, fault] = GetParam();
    const Place place = placeOf(kind);
    const bool killed = fault == kKilledMidWay;
    // A body without a length is a complete download; a kill is followed by a working server.
    const bool arrives = fault == Fault::NoLength || killed;
    if (killed) {
        leaveWhatAKillLeaves(kind);
    } else {
        server_.fault(place.server, fault);
    }
    Const::downloadStallSeconds = 2.0;
    driver_ = &env_.start(server_.baseUrl(), server_.baseUrl());
    ASSERT_TRUE(env_.runStartup());
    driver_->frames(3);  // the lists build their rows on the frame after the screen
    ASSERT_NE(findTile(), nullptr);

    auto* preview = zorvik::VideoPreviewScreen::_instance.get();
    FetchServerData& controller = *FetchServerData::_instance;
    switch (kind) {
        case Kind::Catalogue:
        case Kind::Thumbnail:
            ASSERT_TRUE(idle([] { return true; }));
            break;
        case Kind::Icon:
            ASSERT_TRUE(idle([&] { return !tab().isRoutineRunning("iconFetch"); }));
            break;
        case Kind::Archive:
        case Kind::Bundle:
            tile().downloadVideoAllData();
            ASSERT_TRUE(idle([&] {
                return !controller.isRoutineRunning("downloadHomeVideoZipData") &&
                       !controller.isRoutineRunning("WaitForReqForTheme");
            }));
            break;
        case Kind::Preview:
            tile().playOrDownload();
            ASSERT_TRUE(idle([&] { return !tile().isRoutineRunning("downloadHomeVideo"); }));
            break;
    }
    driver_->frames(3);

    // Nothing half-written anywhere in the cache.
    for (const auto& entry : fs::recursive_directory_iterator(root())) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.ends_with(".part") || name.ends_with(".download") ||
                     name.starts_with(".unpacking-") || name.ends_with(".zip"))
            << entry.path();
    }

    const std::string cached = root() + place.cache;
    switch (kind) {
        case Kind::Catalogue:
            // Never emptied: the new catalogue when it came whole, else the previous one.
            EXPECT_EQ(readAll(cached), arrives ? serverContents_ : cachedContents_);
            EXPECT_NE(tile().video_name, "");
            EXPECT_TRUE(toasts().empty());
            EXPECT_EQ(eng::platform::Services::dialog().current(), nullptr);
            break;
        case Kind::Thumbnail:
            EXPECT_EQ(fs::exists(cached), arrives);
            EXPECT_EQ(tile().thumbnai_img->texture() != nullptr, arrives);
            EXPECT_TRUE(toasts().empty());
            break;
        case Kind::Icon:
            EXPECT_EQ(fs::exists(cached), arrives);
            EXPECT_EQ(tab().image->texture() != nullptr, arrives);
            EXPECT_TRUE(toasts().empty());
            break;
        case Kind::Archive:
            EXPECT_EQ(fs::is_regular_file(cached + "/system_log.json"), arrives);
            if (!arrives) {
                EXPECT_FALSE(fs::exists(cached));
            }
            EXPECT_FALSE(controller.downLoadVideoDataPopup->activeSelf());
            EXPECT_EQ(tile().downloadBtn->sprite, arrives ? tile().playBtn : tile().downloadBtnImg);
            EXPECT_EQ(toasts(),
                      arrives ? std::vector<std::string>{}
                              : std::vector<std::string>{"Download failed. Please try again."});
            break;
        case Kind::Bundle:
            EXPECT_EQ(fs::exists(cached), arrives);
            if (arrives) {
                EXPECT_EQ(readAll(cached).substr(0, 4), "PK\x03\x04");
            }
            // The archive came: the template opens; the bundle's absence is not the user's
            // concern until the editor asks for it.
            EXPECT_TRUE(toasts().empty());
            break;
        case Kind::Preview:
            EXPECT_EQ(fs::exists(cached), arrives);
            ASSERT_NE(preview, nullptr);
            // On arrival the player opens the file (the bytes served here are not a video, so
            // what it then shows is the player's business); otherwise the loading screen says
            // the preview is not available.
            EXPECT_EQ(preview->videoPath() == cached, arrives) << "the player starts on arrival";
            EXPECT_EQ(preview->mediaPlayerScreen->activeInHierarchy(), arrives);
            if (!arrives) {
                EXPECT_TRUE(preview->previewNotAvailable->activeInHierarchy());
                EXPECT_TRUE(preview->isLoadingShown());
            }
            EXPECT_TRUE(toasts().empty());
            break;
    }
}

std::vector<Case> everyCase() {
    std::vector<Case> cases;
    for (Kind kind : {Kind::Catalogue, Kind::Thumbnail, Kind::Icon, Kind::Archive, Kind::Bundle,
                      Kind::Preview}) {
        for (Fault fault :
             {Fault::NotFound, Fault::ServerError, Fault::DroppedMidBody, Fault::NoLength,
              Fault::NeverAnswers, Fault::HtmlWithSuccess, kKilledMidWay}) {
            cases.push_back({kind, fault});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Downloads, FaultMatrix, ::testing::ValuesIn(everyCase()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return kindName(info.param.kind) + "_" + faultName(info.param.fault);
                         });

}  // namespace
