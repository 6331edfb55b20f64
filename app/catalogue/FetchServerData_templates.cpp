// The main controller's side of the template items: downloading a template with its theme
// bundle, streaming its preview video, and handing a downloaded template to the editor.
#include <charconv>
#include <exception>
#include <filesystem>

#include "app/catalogue/CacheNaming.h"
#include "app/catalogue/HomeContent_Cat_Button_Handler.h"
#include "app/catalogue/HomeVideo_Data.h"
#include "app/catalogue/TemplateDescription.h"
#include "app/catalogue/ToFileDownloadHandler.h"
#include "app/catalogue/TransferWatch.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "app/recording/VideoPreviewScreen.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/platform/Services.h"
#include "engine/ui/Image.h"

namespace zorvik {
namespace {

constexpr const char* kCouldNotOpen = "This template could not be opened.";
constexpr const char* kDownloadFailed = "Download failed. Please try again.";

// Every template takes six photos.
const std::string kPhotoSlots = "6";

std::string magicFolder() {
    return Const::appDataStorePath + "/magic/";
}

// Starts the preview player on a freshly downloaded preview, if the user is still waiting for it.
void playWhenStillWaiting(const std::string& file) {
    VideoPreviewScreen* screen = VideoPreviewScreen::_instance.get();
    if (screen != nullptr && screen->isLoadingShown()) {
        screen->setVideoPath(file);
        screen->setupVideoPlayer();
    }
}

// Starts the preview player on a preview that is still arriving, if the user is still waiting
// for it: the picture comes as soon as the player can read it.
bool playWhileArriving(const std::string& file, std::shared_ptr<eng::media::GrowingFile> growing) {
    VideoPreviewScreen* screen = VideoPreviewScreen::_instance.get();
    if (screen == nullptr || !screen->isLoadingShown()) {
        return false;
    }
    screen->setVideoPath(file);
    screen->setupArrivingVideoPlayer(std::move(growing));
    return true;
}

// The user waits on the loading screen for a preview that will not come, or watched it arrive
// until it stopped: tell them, with a way back, instead of a buffering line that never moves.
void sayNotAvailableWhenWaiting() {
    VideoPreviewScreen* screen = VideoPreviewScreen::_instance.get();
    if (screen != nullptr && screen->isShown()) {
        screen->showPreviewFailed();
    }
}

// A template whose description cannot be used: the folder goes, so a tap downloads it again,
// and the user is back on the home screen with a message.
void dropBrokenTemplate(const std::string& folder, eng::Ref<eng::Object> loadingScreen,
                        eng::Ref<eng::Object> mainScreen) {
    const std::string home = FetchServerData::homeVideoFolder();
    std::error_code ec;
    // Only ever a template's own folder below the template cache, never the cache itself.
    std::string name = folder.compare(0, home.size(), home) == 0 ? folder.substr(home.size()) : "";
    if (name.ends_with('/')) {
        name.pop_back();
    }
    if (CacheNaming::isSafeFileName(name)) {
        std::filesystem::remove_all(folder, ec);
        if (ec) {
            eng::Log::error("broken template " + folder + " not removed: " + ec.message());
        }
    }
    eng::setActive(loadingScreen, false);
    eng::setActive(mainScreen, true);
    eng::platform::Services::toast().show(kCouldNotOpen);
    HomeVideo_Data::refreshShownButtons();
}

eng::Routine nothingToDo() {
    co_return;
}

}  // namespace

void FetchServerData::downloadAllVideoData(const std::string& url,
                                           eng::Ref<eng::ui::Image> downloadBtnTxt,
                                           const std::string& theme) {
    eng::setActive(downLoadVideoDataPopup, true);
    startRoutine("downloadDefaultTheme", downloadDefaultTheme(theme));
    startRoutine("downloadHomeVideoZipData", downloadHomeVideoZipData(url, downloadBtnTxt));
}

eng::Routine FetchServerData::downloadHomeVideoZipData(const std::string& url,
                                                       eng::Ref<eng::ui::Image> downloadBtnTxt) {
    std::function<void(bool)> onFinished = [](bool extracted) {
        if (extracted) {
            HomeVideo_Data::refreshShownButtons();
        }
    };
    return FireWebRequestForVideoZipDownload(FetchServerData::homeVideoFolder(),
                                             CacheNaming::fileNameOf(url), url, downloadBtnTxt,
                                             std::move(onFinished));
}

eng::Routine FetchServerData::downloadHomeVideo(const std::string& url, HomeVideo_Data* item) {
    if (item != nullptr) {
        item->VideoDownloadStatus = DownloadPreviewStatus::Downloading;
    }
    const std::string name = CacheNaming::fileNameOf(url);
    if (name.empty()) {
        eng::Log::error("preview video " + url + " has no file name; not downloaded");
        return nothingToDo();
    }
    return FireWebRequestForVideoDownload(FetchServerData::homeVideoFolder() + name, url,
                                          &playWhenStillWaiting, &sayNotAvailableWhenWaiting,
                                          &playWhileArriving);
}

void FetchServerData::previewLoadingVideoBackBtn() {
    isBackLoadingPreview = true;
    abortDownload(_dhVideo);
}

std::uint32_t FetchServerData::parseBundleCrc(const std::string& text) {
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

void FetchServerData::setVideoData(const std::string& directoryVideoData,
                                   const std::string& thubnail_Name,
                                   const std::string& theme_bundle_path,
                                   const std::string& theme_bundle_path_crc) {
    std::error_code ec;
    if (!std::filesystem::exists(directoryVideoData + "system_log.json", ec)) {
        return;
    }
    eng::setActive(loadingScreen, true);
    std::optional<TemplateDescription> description;
    try {
        description = TemplateDescription::read(directoryVideoData);
    } catch (const std::exception& error) {
        eng::Log::error("template " + directoryVideoData + " cannot be opened: " + error.what());
        dropBrokenTemplate(directoryVideoData, loadingScreen, mainScreen);
        return;
    }
    if (!description) {
        return;
    }
    if (HomeContent_Cat_Button_Handler* home = HomeContent_Cat_Button_Handler::_instance.get()) {
        home->resetInputSearch();
    }
    lyrics_path = description->lyricsPath;
    bundle_asset_path = theme_bundle_path;
    bundle_asset_crc = parseBundleCrc(theme_bundle_path_crc);
    total_no_photos = kPhotoSlots;
    audio_path = description->songName;
    createPhotoSlots(std::stoi(total_no_photos));
    eng::setActive(mainScreen, false);
    fetchDataStringPath = directoryVideoData;
    // The template's thumbnail stands in every photo place until the first photo comes.
    const eng::Ref<eng::ui::Image> firstPhotoPlace =
        !selectImgsList.empty() && !selectImgsList.front().selectedImgs.empty()
            ? selectImgsList.front().selectedImgs.front()
            : eng::Ref<eng::ui::Image>{};
    startRoutine("templateThumbnail",
                 fetchImageForCategory(thubnail_Name, firstPhotoPlace, {}, true));
    onDoneCropActivity();
}

void FetchServerData::createPhotoSlots(int count) {
    if (!photoSelectionButtonTemplate || !photoSelectionButtonParent) {
        eng::Log::error("the editor has no photo slot template or parent; no slots created");
        return;
    }
    for (int slot = 0; slot < count; ++slot) {
        eng::Object& button =
            eng::instantiate(*photoSelectionButtonTemplate, photoSelectionButtonParent.get());
        button.setName(std::to_string(slot));
        button.setActive(true);
        photoSelectionSetRaw.emplace_back(button);
    }
}

eng::Routine FetchServerData::downloadDefaultTheme(std::string theme) {
    std::error_code ec;
    if (!std::filesystem::exists(magicFolder() + theme, ec)) {
        startRoutine("WaitForReqForTheme", WaitForReqForTheme(theme));
    }
    co_await eng::seconds(1.0);
}

eng::Routine FetchServerData::WaitForReqForTheme(std::string url) {
    if (!CacheNaming::isSafeFileName(url)) {
        // The name comes from the catalogue and becomes a file under "/magic/".
        eng::Log::error("theme bundle name \"" + url +
                        "\" is not a plain file name; not downloaded");
        co_return;
    }
    Request request = standardRequest(Const::magic_bundle_path + url);
    const std::string bundle = magicFolder() + url;
    // A bundle is trusted once it is on disk: it takes its name only when complete.
    const std::string arriving = CacheNaming::downloadingPathOf(bundle);
    request->downloadHandler = std::make_unique<ToFileDownloadHandler>(arriving);
    newDownloadHandler = request;
    request->SendWebRequest();
    co_await TransferWatch::await(request);
    if (TransferWatch::failedFileDownload(*request)) {
        eng::Log::warning("theme bundle " + request->url() +
                          " not downloaded: " + request->error());
        request->Abort();
        std::error_code ec;
        std::filesystem::remove(arriving, ec);
        co_return;
    }
    CacheNaming::moveIntoPlace(arriving, bundle);
    request.reset();
    // The archive may have arrived first: its item shows it is on the device only now.
    HomeVideo_Data::refreshShownButtons();
    co_await eng::endOfFrame();
}

bool FetchServerData::hasThemeBundle(const std::string& bundle) {
    std::error_code ec;
    return CacheNaming::isSafeFileName(bundle) &&
           std::filesystem::is_regular_file(magicFolder() + bundle, ec);
}

void FetchServerData::fetchThemeBundleAgain(const std::string& bundle) {
    startRoutine("fetchThemeBundleWithPopup", fetchThemeBundleWithPopup(bundle));
}

eng::Routine FetchServerData::fetchThemeBundleWithPopup(std::string bundle) {
    if (!CacheNaming::isSafeFileName(bundle)) {
        eng::Log::error("theme bundle name \"" + bundle +
                        "\" is not a plain file name; not downloaded");
        eng::platform::Services::toast().show(kCouldNotOpen);
        co_return;
    }
    eng::setActive(downLoadVideoDataPopup, true);
    const std::string url = Const::magic_bundle_path + bundle;
    const std::string target = magicFolder() + bundle;
    const std::string arriving = CacheNaming::downloadingPathOf(target);
    Request request = standardRequest(url);
    request->downloadHandler = std::make_unique<ToFileDownloadHandler>(arriving);
    // The popup's cancel control stops this download as it stops an archive's.
    _zipDownloadHandler = request;
    zipCancelledByUser_ = false;
    request->SendWebRequest();
    co_await DownloadProgress(request, url, true);
    const bool arrived = !TransferWatch::failedFileDownload(*request) &&
                         CacheNaming::moveIntoPlace(arriving, target);
    if (!arrived) {
        if (!zipCancelledByUser_) {
            eng::Log::error("theme bundle " + url + " not downloaded: " + request->error());
            eng::platform::Services::toast().show(kDownloadFailed);
        }
        request->Abort();
        std::error_code ec;
        std::filesystem::remove(arriving, ec);
    }
    request.reset();
    hideDownloadPopup();
    HomeVideo_Data::refreshShownButtons();
    if (arrived) {
        refetchedBundle_ = bundle;
    }
}

}  // namespace zorvik
