#pragma once

#include <httplib.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/audio/AudioManager.h"
#include "app/audio/Audio_Data.h"
#include "app/catalogue/CellViewRow.h"
#include "app/foundation/Const.h"
#include "app/foundation/CryptoHelper.h"
#include "engine/host/ObjectPath.h"
#include "engine/ui/Button.h"
#include "tests/app/catalogue/CatalogueFixture.h"
#include "tests/app/catalogue/ZipFixture.h"
#include "tests/app/editor/EditorFixture.h"
#include "tests/support/LocalHttpServer.h"

namespace zorvik::testing {

// A song of the test music catalogue.
struct CatalogueSong {
    std::string title;
    std::string archive;
    std::string category;
};

// The editor of the real main scene started online against a content server that publishes a
// music catalogue (category file, enveloped contents file, icons and song archives), so the
// music library is built the way a user's device builds it.
class MusicLibraryTest : public EditorTest {
  public:
    void SetUp() override {}
    void TearDown() override { server_.stop(); }

    // The archive of a good song: description, song and lyrics.
    static std::string songArchive(const std::string& song,
                                   const std::vector<std::pair<std::string, nlohmann::json>>& lines,
                                   const std::string& songName = "song.wav") {
        const nlohmann::json description = {
            {"MUSIC_CONTENT",
             {{{"music_json_file", CatalogueFixture::encryptValue("lyrics.json")},
               {"music_mp3_file", CatalogueFixture::encryptValue(songName)}}}}};
        return zipWith({{"system_log.json", description.dump()},
                        {songName, song},
                        {"lyrics.json", lyricsFile(lines)}});
    }

    void publish(const std::vector<std::string>& categories,
                 const std::vector<CatalogueSong>& songs) {
        nlohmann::json list = nlohmann::json::array();
        for (const std::string& name : categories) {
            list.push_back({{"name", name}, {"image", name + ".png"}});
        }
        categoryFile_ = nlohmann::json{{"MUSIC_CATEGORY", list}}.dump();
        nlohmann::json records = nlohmann::json::array();
        for (const CatalogueSong& song : songs) {
            records.push_back({{"name", CatalogueFixture::encryptValue(song.title)},
                               {"zip", CatalogueFixture::encryptValue(song.archive)},
                               {"category", CatalogueFixture::encryptValue(song.category)}});
        }
        contentsFile_ = CryptoHelper::EncryptString(
            nlohmann::json{{"MUSIC_CONTENT", records}}.dump(),
            CryptoHelper::deriveKey(Const::homeContent_json_DecriptPass),
            CryptoHelper::zeroVector());
    }
    // What the server answers for an archive: its bytes, or an HTTP error status.
    void serveArchive(const std::string& name, std::string bytes, int status = 200) {
        const std::lock_guard lock(mutex_);
        archives_[name] = {status, std::move(bytes)};
    }

    // A category icon the server has (others answer 404).
    void serveIcon(const std::string& name, std::string bytes) {
        const std::lock_guard lock(mutex_);
        icons_[name] = std::move(bytes);
    }

    // Starts the app online and waits until the music library is built.
    void start() {
        route();
        server_.start();
        driver_ = &env_.start(server_.baseUrl(), server_.baseUrl() + "probe");
        ASSERT_TRUE(env_.runStartup());
        ASSERT_TRUE(runUntil([] {
            const AudioManager* library = AudioManager::_instance.get();
            return library != nullptr && !library->isRoutineRunning("refreshCatalogue");
        }));
        driver_->frames(2);
    }

    static AudioManager& library() { return *AudioManager::_instance; }
    eng::Object* find(const std::string& path) const {
        return eng::host::ObjectPath::parse(path).resolve(driver_->scene());
    }
    eng::Object& object(const std::string& path) const {
        eng::Object* o = find(path);
        EXPECT_NE(o, nullptr) << path;
        return o != nullptr ? *o : driver_->scene().root();
    }
    // Taps the button at path through its scene binding.
    void tap(const std::string& path) { tap(object(path)); }
    // Taps a song row's control (rows of a list share their names, so not by path).
    void tap(eng::Object& song, const std::string& control) {
        eng::Object* o = song.find(control);
        ASSERT_NE(o, nullptr) << control;
        tap(*o);
    }
    void tap(eng::Object& o) {
        auto* button = o.getComponent<eng::ui::Button>();
        ASSERT_NE(button, nullptr) << o.path();
        ASSERT_TRUE(o.activeInHierarchy()) << o.path() << " is not shown";
        button->press();
        driver_->frame();
    }
    // The rows of a category list, or of the search list.
    static std::string rowsOf(const std::string& list) {
        return list == AudioManager::kSearchListName
                   ? "//" + list + "/GridWithNameElements2/Content"
                   : "//" + list + "/Content";
    }
    // The visible row of a song in a list, found by its title.
    eng::Object* row(const std::string& list, const std::string& title) const {
        eng::Object* content = find(rowsOf(list));
        if (content == nullptr) {
            return nullptr;
        }
        for (int i = 0; i < content->childCount(); ++i) {
            eng::Object& cell = content->child(i);
            if (!shows(cell)) {
                continue;
            }
            if (eng::Object* song = cell.find(title)) {
                return song;
            }
        }
        return nullptr;
    }
    // A row in use: spare rows stay active but are bound to no song.
    static bool shows(const eng::Object& cell) {
        const auto* row = cell.getComponent<CellViewRow>();
        return cell.activeSelf() && row != nullptr && row->dataIndex() >= 0;
    }
    // Titles of the rows in use, in list order.
    std::vector<std::string> titlesIn(const std::string& list) const {
        std::map<int, std::string> byIndex;
        eng::Object* content = find(rowsOf(list));
        for (int i = 0; content != nullptr && i < content->childCount(); ++i) {
            eng::Object& cell = content->child(i);
            if (shows(cell) && cell.childCount() > 0) {
                byIndex[cell.getComponent<CellViewRow>()->dataIndex()] = cell.child(0).name();
            }
        }
        std::vector<std::string> titles;
        for (const auto& [index, title] : byIndex) {
            titles.push_back(title);
        }
        return titles;
    }
    std::string songFolder(const std::string& name) const {
        return root() + "/00HomeData_Audio/" + name + "/";
    }
    // Names in the songs folder that are work in progress (partial downloads, unpacking).
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator(root() + "/00HomeData_Audio/", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".download") != std::string::npos || name.find(".unpacking") == 0 ||
                name.ends_with(".zip")) {
                names.push_back(name);
            }
        }
        return names;
    }
    // Sets the library's search text as the keyboard does.
    void search(const std::string& text) {
        library().searchExistingVideoNameInput->setText(text);
        driver_->frames(2);
    }
    void openLibrary() {
        tap("//videoEditing/Header/musicBtn");
        driver_->frames(2);
    }
    // Downloads a song through its row and waits until the row settles.
    bool download(const std::string& list, const std::string& title) {
        eng::Object* song = row(list, title);
        if (song == nullptr) {
            ADD_FAILURE() << "no row " << title << " in " << list;
            return false;
        }
        tap(*song, "downloadBtn");
        const bool settled = runUntil([&] {
            return !controller().musicLibrary().isDownloading(
                song->getComponent<Audio_Data>()->audio_zipPath);
        });
        driver_->frame();  // the row shows the outcome in its next update
        return settled;
    }

  protected:
    void route() {
        server_.server().Get("/probe", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("ok", "text/plain");
        });
        server_.server().Get("/uploads/json/musiccategory.json",
                             [this](const httplib::Request&, httplib::Response& res) {
                                 res.set_content(categoryFile_, "application/json");
                             });
        server_.server().Get("/uploads/json/musiccontents.json",
                             [this](const httplib::Request&, httplib::Response& res) {
                                 res.set_content(contentsFile_, "application/octet-stream");
                             });
        server_.server().Get("/images/music_category/(.*)",
                             [this](const httplib::Request& req, httplib::Response& res) {
                                 const std::lock_guard lock(mutex_);
                                 const auto it = icons_.find(req.matches[1].str());
                                 if (it == icons_.end()) {
                                     res.status = 404;
                                     return;
                                 }
                                 res.set_content(it->second, "image/png");
                             });
        server_.server().Get("/uploads/music/music_contents/(.*)",
                             [this](const httplib::Request& req, httplib::Response& res) {
                                 const std::lock_guard lock(mutex_);
                                 const auto it = archives_.find(req.matches[1].str());
                                 if (it == archives_.end()) {
                                     res.status = 404;
                                     return;
                                 }
                                 res.status = it->second.first;
                                 if (res.status == 200) {
                                     res.set_content(it->second.second, "application/zip");
                                 }
                             });
    }

    eng::testing::LocalHttpServer server_;
    std::string categoryFile_;
    std::string contentsFile_;
    std::mutex mutex_;
    std::map<std::string, std::pair<int, std::string>> archives_;
    std::map<std::string, std::string> icons_;
};

}  // namespace zorvik::testing
