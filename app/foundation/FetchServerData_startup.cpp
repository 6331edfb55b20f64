// Start-up of the main controller: stored setting, low-memory hook, screen sleep, single
// instance, gallery permission, storage root and folders, connectivity, then the catalogue.
#include <chrono>
#include <filesystem>
#include <system_error>

#include "app/catalogue/CacheNaming.h"
#include "app/catalogue/HomeContent_Cat_Button_Handler.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/net/WebRequest.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/Services.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPublicVideoFolder = "/Zorvik - Quenlo Video/";

void createFolderIfMissing(const std::string& path) {
    std::error_code ec;
    if (fs::exists(path, ec)) {
        return;
    }
    fs::create_directories(path, ec);
    if (ec) {
        eng::Log::error("cannot create folder " + path + ": " + ec.message());
    }
}

}  // namespace

const std::vector<std::string>& FetchServerData::storageFolders() {
    static const std::vector<std::string> folders = {"/00TestData/",
                                                     "/00HomeData/",
                                                     "/00HomeData_Video/",
                                                     "/00HomeData_Audio/",
                                                     "/VideoThumbnail/",
                                                     "/MagicEffects/",
                                                     "/MagicEffects_Thumbnail",
                                                     "/BeatEffects_Thumbnail",
                                                     "/beats/",
                                                     "/magic/",
                                                     "/BeatEffects/"};
    return folders;
}

void FetchServerData::Awake() {
    eng::PlayerPrefs::SetString("EnterName", "Name");
    lowMemoryToken_ = eng::Application::lowMemory().subscribe([this] { OnLowMemory(); });
    eng::Application::setSleepTimeout(eng::Application::kNeverSleep);
    if (!_instance) {
        _instance = this;
    }
    // Asked for read and write; the answer is not needed here.
    eng::platform::Services::galleryPicker().requestPermission(false);
    if (Const::appDataStorePath.empty()) {
        datPathFolder();
    }
    createStorageLayout();
    removeStaleDownloads();
    startRoutine("checkInternetConnection", checkInternetConnection([this](bool reachable) {
                     onStartupConnectivity(reachable);
                 }));
}

void FetchServerData::OnDestroy() {
    eng::Application::lowMemory().unsubscribe(lowMemoryToken_);
    // Partial downloads go with the controller: its routines own their requests, and a request
    // let go of mid-way deletes its partial file.
}

void FetchServerData::createStorageLayout() {
    createFolderIfMissing(publicVideoFolder());
    for (const std::string& folder : storageFolders()) {
        createFolderIfMissing(Const::appDataStorePath + folder);
    }
}

void FetchServerData::removeStaleDownloads() {
    // Only one process uses the data folder, and it has not started a download yet: anything
    // half-written here is left over from a run that was killed.
    const auto stale = [](const fs::directory_entry& entry) {
        return CacheNaming::isWorkInProgress(entry.path().filename().string(),
                                             entry.is_directory());
    };
    for (const std::string& folder : storageFolders()) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(Const::appDataStorePath + folder, ec)) {
            if (!stale(entry)) {
                continue;
            }
            std::error_code removeError;
            fs::remove_all(entry.path(), removeError);
            eng::Log::log("removed " + entry.path().string() + ", left half-written by an " +
                          "earlier run");
        }
    }
    // A template or song archive is deleted once it is extracted: one still here never finished.
    for (const std::string& folder :
         {homeVideoFolder(), Const::appDataStorePath + "/00HomeData_Audio/"}) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            if (entry.is_regular_file() && entry.path().extension() == ".zip") {
                std::error_code removeError;
                fs::remove(entry.path(), removeError);
                eng::Log::log("removed " + entry.path().string() + ", an archive never extracted");
            }
        }
    }
}

std::string FetchServerData::datPathFolder() {
    try {
        Const::appDataStorePath = eng::platform::AndroidBridge::getDir("cacheFile", 0);
    } catch (const std::exception& e) {
        eng::Log::warning(e.what());
        Const::appDataStorePath = eng::Application::persistentDataPath();
    }
    return Const::appDataStorePath;
}

std::string FetchServerData::GetAndroidExternalStoragePath() {
    const std::string fallback = eng::Application::persistentDataPath();
    try {
        return eng::platform::AndroidBridge::getExternalStorageDirectory();
    } catch (const std::exception&) {
        return fallback;
    }
}

std::string FetchServerData::homeVideoFolder() {
    return Const::appDataStorePath + "/00HomeData_Video/";
}

std::string FetchServerData::publicVideoFolder() {
    return GetAndroidExternalStoragePath() + kPublicVideoFolder;
}

eng::Routine FetchServerData::probeConnection(std::function<void(bool)> action) {
    auto request = eng::net::WebRequest::Get(Const::probeUrl);
    // A probe that takes longer than this is as good as no network: the cache is shown instead.
    request->setTimeout(
        std::chrono::milliseconds(static_cast<long long>(Const::probeTimeoutSeconds * 1000.0)));
    request->SendWebRequest();
    co_await request;
    action(request->result() == eng::net::WebRequest::Result::Success);
}

eng::Routine FetchServerData::checkInternetConnection(std::function<void(bool)> action) {
    return probeConnection([action = std::move(action)](bool reachable) {
        isInternetAvailable = reachable;
        action(reachable);
    });
}

void FetchServerData::onStartupConnectivity(bool reachable) {
    if (reachable) {
        startRoutine("downloadHomeContentJSON",
                     downloadHomeContentJSON(Const::home_content_data_json));
    } else {
        buildHomeAndMusic();
    }
}

void FetchServerData::openPopup() {
    eng::platform::Services::dialog().show(
        {"No Internet Connection",
         "No Internet connection. Make sure Wi-Fi or cellular data is turned on then try again",
         {"Retry"},
         [](int) {
             HomeContent_Cat_Button_Handler::keepSelectedTabAcrossReload();
             eng::SceneManager::reloadActiveScene();
         }});
}

void FetchServerData::OnLowMemory() {
    eng::Application::unloadUnusedAssets();
    eng::Application::collectGarbage();
}

void FetchServerData::ExitApp() {
    eng::Application::quit();
}

}  // namespace zorvik
