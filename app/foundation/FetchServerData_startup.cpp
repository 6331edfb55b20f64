// Start-up of the main controller: stored setting, low-memory hook, screen sleep, single
// instance, gallery permission, storage root and folders, connectivity, then the catalogue.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "app/catalogue/CacheNaming.h"
#include "app/catalogue/HomeCatalogue.h"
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

constexpr double kProbeSecondsWithACache = 2.0;

eng::Routine probeWithin(double seconds, std::function<void(bool)> action) {
    auto request = eng::net::WebRequest::Get(Const::probeUrl);
    // A probe that takes longer than this is as good as no network: the cache is shown instead.
    request->setTimeout(std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0)));
    request->SendWebRequest();
    co_await request;
    action(request->result() == eng::net::WebRequest::Result::Success);
}

// Retry starts the app again from its start-up (the scene reloads); Close leaves the screen as it
// is, which says what is missing and offers Retry again. Retry, the likely wish, is the last and
// so the marked button.
void showRetryDialog(const std::string& title, const std::string& message) {
    constexpr int kRetry = 1;
    eng::platform::Services::dialog().show(
        {title, message, {"Close", "Retry"}, [](int button) {
             if (button != kRetry) {
                 return;
             }
             HomeContent_Cat_Button_Handler::keepSelectedTabAcrossReload();
             eng::SceneManager::reloadActiveScene();
         }});
}

// The host of an http(s) address is a name or address of this machine.
bool isOnThisMachine(const std::string& url) {
    const std::size_t start = url.find("://");
    if (start == std::string::npos) {
        return false;
    }
    std::string host = url.substr(start + 3);
    host = host.substr(0, host.find_first_of("/?#"));
    if (const std::size_t at = host.rfind('@'); at != std::string::npos) {
        host = host.substr(at + 1);
    }
    if (host.starts_with("[")) {
        host = host.substr(1, host.find(']') - 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    std::transform(host.begin(), host.end(), host.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    if (host == "localhost" || host.ends_with(".localhost")) {
        return true;
    }
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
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
    return probeWithin(Const::probeTimeoutSeconds, std::move(action));
}

eng::Routine FetchServerData::checkInternetConnection(std::function<void(bool)> action) {
    // With a catalogue from an earlier start there is something to show: a probe that does not
    // answer soon is taken as offline, and the cached catalogue shows (marked offline, with a
    // retry) instead of a loading screen that waits for the whole time-out.
    const bool cached =
        std::filesystem::exists(HomeCatalogue::categoryFilePath(Const::appDataStorePath));
    const double seconds = cached ? std::min(Const::probeTimeoutSeconds, kProbeSecondsWithACache)
                                  : Const::probeTimeoutSeconds;
    return probeWithin(seconds, [action = std::move(action)](bool reachable) {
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
    showRetryDialog("No Internet Connection", kNoInternetMessage);
}

FetchServerData::ConnectionProblem FetchServerData::connectionProblem(bool probeAnswered) {
    if (probeAnswered || Const::serverUrl.empty()) {
        return ConnectionProblem::ServerUnreachable;
    }
    // A probe of its own that does not answer says the way out is closed.
    if (Const::probeUrl != Const::serverUrl) {
        return ConnectionProblem::NoNetwork;
    }
    // The probe is the server itself: its silence alone cannot tell the two apart. A server on
    // this machine needs no network; elsewhere, the system knows whether there is one.
    if (isOnThisMachine(Const::serverUrl) ||
        eng::platform::Services::networkStatus().hasNetwork()) {
        return ConnectionProblem::ServerUnreachable;
    }
    return ConnectionProblem::NoNetwork;
}

void FetchServerData::openConnectionPopup(bool probeAnswered) {
    if (connectionProblem(probeAnswered) == ConnectionProblem::NoNetwork) {
        openPopup();
        return;
    }
    eng::Log::log("the content server " + Const::serverUrl + " cannot be reached");
    showRetryDialog("Server Not Reachable",
                    std::string(kServerUnreachableText) + " Please try again in a little while.");
}

void FetchServerData::OnLowMemory() {
    eng::Application::unloadUnusedAssets();
    eng::Application::collectGarbage();
}

void FetchServerData::ExitApp() {
    eng::Application::quit();
}

}  // namespace zorvik
