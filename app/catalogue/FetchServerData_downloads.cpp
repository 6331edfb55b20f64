// The download engine of the main controller: standard requests streamed to files, size
// probes, progress, the catalogue refresh and template archives.
#include <charconv>
#include <filesystem>

#include "app/catalogue/CacheNaming.h"
#include "app/catalogue/HomeContent_Cat_Button_Handler.h"
#include "app/catalogue/ToFileDownloadHandler.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "engine/core/DotNetFormat.h"
#include "engine/core/Log.h"
#include "engine/net/ZipExtractor.h"
#include "engine/platform/Services.h"
#include "engine/render/DownloadHandlerTexture.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace zorvik {
namespace {

using eng::net::WebRequest;

constexpr const char* kSomethingWentWrong = "Something Went Wrong. Please Try Again...";

bool failed(const WebRequest& request) {
    return request.result() != WebRequest::Result::Success;
}

std::uint64_t parseLength(const std::string& text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The handler a request carries (set by the routines here, so the cast is safe).
ToFileDownloadHandler* fileHandlerOf(WebRequest& request) {
    return static_cast<ToFileDownloadHandler*>(request.downloadHandler.get());
}

// A file:// address for a local path; "%" is escaped because the loader decodes escapes.
std::string fileUrlOf(const std::string& path) {
    std::string url = "file://";
    for (const char c : path) {
        url += c == '%' ? std::string("%25") : std::string(1, c);
    }
    return url;
}

ToFileDownloadHandler* attachFileHandler(WebRequest& request, const std::string& path) {
    request.downloadHandler = std::make_unique<ToFileDownloadHandler>(path);
    return fileHandlerOf(request);
}

// Clears a controller's handler field when the routine holding the handler ends in any way,
// also when it is destroyed mid-way, unless the field names a newer download by then.
class HandlerFieldGuard {
  public:
    using Field = ToFileDownloadHandler* FetchServerData::*;
    HandlerFieldGuard(FetchServerData* owner, Field field, const ToFileDownloadHandler* handler)
        : owner_(owner), field_(field), handler_(handler) {}
    ~HandlerFieldGuard() {
        if (FetchServerData* owner = owner_.get(); owner != nullptr && owner->*field_ == handler_) {
            owner->*field_ = nullptr;
        }
    }
    HandlerFieldGuard(const HandlerFieldGuard&) = delete;
    HandlerFieldGuard& operator=(const HandlerFieldGuard&) = delete;

  private:
    eng::Ref<FetchServerData> owner_;
    Field field_;
    const ToFileDownloadHandler* handler_;
};

}  // namespace

FetchServerData::Request FetchServerData::standardRequest(const std::string& url) {
    Request request = WebRequest::Get(url);
    request->SetRequestHeader("Cache-Control", "max-age=0, no-cache, no-store");
    request->SetRequestHeader("Pragma", "no-cache");
    return request;
}

void FetchServerData::cancelWithLatest(ToFileDownloadHandler* own, ToFileDownloadHandler*& latest) {
    own->Cancel();
    if (latest != nullptr && latest != own) {
        latest->Cancel();
    }
    latest = nullptr;
}

void FetchServerData::clearIfNamed(ToFileDownloadHandler*& field,
                                   const ToFileDownloadHandler* handler) {
    if (field == handler) {
        field = nullptr;
    }
}

eng::Routine FetchServerData::CheckFileSize(std::string url,
                                            std::function<void(const std::string&)> callback) {
    Request request = WebRequest::Head(url);
    request->SendWebRequest();
    co_await request;
    if (request->GetResponseHeaders().empty()) {
        eng::Log::error("response header is null");
        co_return;
    }
    callback(request->GetResponseHeader("Content-Length").value_or(""));
}

eng::Routine FetchServerData::probeTotal(std::string url) {
    // A named handler, not a temporary inside the co_await: GCC 12 destroys such temporaries
    // twice.
    std::function<void(const std::string&)> takeTotal = [this](const std::string& length) {
        if (length.empty()) {
            eng::platform::Services::toast().show(kSomethingWentWrong);
            return;
        }
        totalData = parseLength(length);
    };
    co_await CheckFileSize(url, std::move(takeTotal));
}

eng::Routine FetchServerData::DownloadProgress(Request uwr, std::string url, bool isDisplay) {
    totalData = 0;
    showDownloadProgress(0.0f);
    co_await probeTotal(url);
    while (!uwr->isDone()) {
        if (isDisplay && totalData != 0) {
            showDownloadProgress(static_cast<float>(uwr->downloadedBytes()) /
                                 static_cast<float>(totalData));
        }
        co_await eng::nextFrame();
    }
    co_await eng::endOfFrame();
}

eng::Routine FetchServerData::FireWebRequest(std::string path, std::string url, Request www,
                                             bool isDownloadToWait, bool isDownloadVideoThumbnail,
                                             std::function<void(const std::string&)> onThumbnail) {
    ToFileDownloadHandler* handler = attachFileHandler(*www, path);
    dh = handler;
    www->SendWebRequest();
    if (isDownloadToWait) {
        co_await DownloadProgress(www, url, false);
    } else {
        co_await www;
    }
    if (failed(*www)) {
        handler->Cancel();
        clearIfNamed(dh, handler);
        www->Abort();
        co_return;
    }
    if (isDownloadVideoThumbnail && onThumbnail) {
        onThumbnail(path);
    }
    clearIfNamed(dh, handler);
}

eng::Routine FetchServerData::refreshStep(std::string url, const char* folder,
                                          bool waitWithProgress) {
    const std::string name = CacheNaming::fileNameOf(url);
    if (name.empty()) {
        eng::Log::error("catalogue address " + url + " names no file");
        co_return;
    }
    const std::string path = Const::appDataStorePath + folder + name;
    Request request = standardRequest(url);
    std::function<void(const std::string&)> noThumbnail;
    co_await FireWebRequest(path, url, request, waitWithProgress, false, std::move(noThumbnail));
}

eng::Routine FetchServerData::downloadHomeContentJSON(std::string url) {
    co_await refreshStep(url, "/00HomeData/", true);
    startRoutine("downloadHomeContentCatJSON",
                 downloadHomeContentCatJSON(Const::home_cat_icon_json));
}

eng::Routine FetchServerData::downloadHomeContentCatJSON(std::string url) {
    co_await refreshStep(url, "/00TestData/", true);
    startRoutine("downloadMagicCategory", downloadMagicCategory(Const::magic_effect_category_json));
}

eng::Routine FetchServerData::downloadMagicCategory(std::string url) {
    co_await refreshStep(url, "/MagicEffects/", false);
    startRoutine("downloadMagicEffectJSON", downloadMagicEffectJSON(Const::magic_effect_data_json));
}

eng::Routine FetchServerData::downloadMagicEffectJSON(std::string url) {
    co_await refreshStep(url, "/MagicEffects/", false);
    // Named for beat effects, this step fetches the lyrics theme file.
    startRoutine("downloadBeatEffectJSON", downloadBeatEffectJSON(Const::lyrics_content_data_json));
}

eng::Routine FetchServerData::downloadBeatEffectJSON(std::string url) {
    co_await refreshStep(url, "/BeatEffects/", false);
    buildHomeAndMusic();
}

eng::Routine FetchServerData::FireWebRequestForVideoZipDownload(
    std::string path, std::string fileName, std::string url,
    eng::Ref<eng::ui::Image> downloadBtnTxt, std::function<void(bool)> onFinished) {
    auto showPicture = [this, downloadBtnTxt](bool downloaded) {
        if (downloadBtnTxt) {
            downloadBtnTxt->sprite = downloaded ? playBtnImg : downloadBtnImg;
        }
    };
    const std::string folderName = CacheNaming::templateFolderName(fileName);
    if (folderName.empty()) {
        // The archive's name decides the folder it is extracted into: a name that gives no
        // folder of its own (".zip", "..zip") would spill the archive into the cache itself.
        eng::Log::error("template archive " + url + " has no usable folder name; not downloaded");
        eng::platform::Services::toast().show(kSomethingWentWrong);
        hideDownloadPopup();
        showPicture(false);
        if (onFinished) {
            onFinished(false);
        }
        co_return;
    }
    const std::string zip = path + fileName;
    Request request = standardRequest(url);
    ToFileDownloadHandler* handler = attachFileHandler(*request, zip);
    _zipDownloadHandler = handler;
    _zipWebRequest = request;
    request->SendWebRequest();
    co_await DownloadProgress(request, url, true);
    if (failed(*request)) {
        cancelWithLatest(handler, _zipDownloadHandler);
        showPicture(false);
        request->Abort();
        if (_zipWebRequest == request) {
            _zipWebRequest.reset();
        }
        if (onFinished) {
            onFinished(false);
        }
        co_return;
    }
    _zipDownloadHandler = nullptr;
    if (_zipWebRequest == request) {
        _zipWebRequest.reset();
    }
    request.reset();
    co_await eng::endOfFrame();

    const std::string target = path + folderName;
    const auto extracted = eng::net::ZipExtractor(Const::maxArchiveBytes).extract(zip, target);
    if (!extracted.ok) {
        // The flow has no error path of its own here: the user is told, and the item shows its
        // download picture again so a later tap can retry.
        eng::Log::error("template archive " + zip + " not extracted: " + extracted.error);
        eng::platform::Services::toast().show(kSomethingWentWrong);
    }
    co_await eng::seconds(1.0);
    std::error_code ec;
    std::filesystem::remove(zip, ec);
    hideDownloadPopup();
    showPicture(extracted.ok);
    if (onFinished) {
        onFinished(extracted.ok);
    }
}

eng::Routine FetchServerData::DownloadVideoProgress(Request uwr, std::string url,
                                                    bool /*isDirectPreview*/) {
    auto show = [this](float ratio) { showBufferingProgress(ratio); };
    totalData = 0;
    show(0.0f);
    co_await probeTotal(url);
    while (!uwr->isDone() && !isBackLoadingPreview) {
        co_await eng::nextFrame();
        if (totalData != 0) {
            show(static_cast<float>(uwr->downloadedBytes()) / static_cast<float>(totalData));
        }
    }
    co_await eng::endOfFrame();
}

eng::Routine FetchServerData::FireWebRequestForVideoDownload(
    std::string path, std::string url, std::function<void(const std::string&)> onReadyToPlay) {
    Request request = standardRequest(url);
    ToFileDownloadHandler* handler = attachFileHandler(*request, path);
    _dhVideo = handler;
    // The routine may be stopped with the item that started it; the field must not outlive the
    // handler then.
    const HandlerFieldGuard forget(this, &FetchServerData::_dhVideo, handler);
    isBackLoadingPreview = false;
    request->SendWebRequest();
    co_await DownloadVideoProgress(request, url, false);
    if (request->isDone() && failed(*request)) {
        cancelWithLatest(handler, _dhVideo);
        // The error page's bytes were counted as the preview's: it must not read as buffered.
        showBufferingProgress(0.0f);
        request->Abort();
        co_return;
    }
    if (request->isDone() && onReadyToPlay) {
        onReadyToPlay(path);
    }
    clearIfNamed(_dhVideo, handler);
    // Letting go of an unfinished request stops it, and its handler deletes the partial file.
    request.reset();
    co_await eng::endOfFrame();
}

void FetchServerData::fetchImgHomeData(std::string url, eng::Ref<eng::ui::Image> image,
                                       ThumbnailClaim claim) {
    startRoutine("fetchImg", fetchImg(std::move(url), image, std::move(claim)));
}

eng::Routine FetchServerData::fetchImg(std::string url, eng::Ref<eng::ui::Image> image,
                                       ThumbnailClaim claim) {
    const std::string name = CacheNaming::fileNameOf(url);
    if (name.empty()) {
        co_return;
    }
    const std::string cached = Const::appDataStorePath + "/00TestData/" + name;
    if (std::filesystem::exists(cached)) {
        // Two items may share a thumbnail (the "New" list repeats the newest templates): a file
        // that is still arriving is shown once it is complete, never half-written.
        if (thumbnailsArriving_.contains(cached)) {
            // Named for the same reason as onThumbnail below.
            auto arrived =
                eng::until([this, cached] { return !thumbnailsArriving_.contains(cached); });
            co_await arrived;
        }
        co_await fetchImageForCategory(cached, image, claim, false);
        co_return;
    }
    thumbnailsArriving_.insert(cached);
    // Arguments of an awaited routine are named, never temporaries of the co_await expression:
    // GCC 12 destroys such temporaries twice.
    std::function<void(const std::string&)> onThumbnail = [this, image,
                                                           claim](const std::string& path) {
        startRoutine("fetchImageForCategory", fetchImageForCategory(path, image, claim, false));
    };
    Request request = standardRequest(url);
    co_await FireWebRequest(cached, url, request, false, true, std::move(onThumbnail));
    thumbnailsArriving_.erase(cached);
}

eng::Routine FetchServerData::fetchImageForCategory(std::string url, eng::Ref<eng::ui::Image> image,
                                                    ThumbnailClaim claim, bool /*isDirectSet*/) {
    const std::string name = CacheNaming::fileNameOf(url);
    const std::string file = Const::appDataStorePath + "/00TestData/" + name;
    if (name.empty() || !std::filesystem::exists(file)) {
        co_return;
    }
    if (claim && !claim()) {
        co_return;
    }
    // Decoded off the main thread, so a list bringing in new rows keeps its frame rate.
    Request load = eng::render::DownloadHandlerTexture::GetTexture(fileUrlOf(file));
    load->SendWebRequest();
    co_await load;
    const std::shared_ptr<eng::render::Texture> texture =
        eng::render::DownloadHandlerTexture::GetContent(*load);
    if (!texture) {
        // The image keeps what it showed; the next start downloads nothing new for it either.
        eng::Log::warning("thumbnail " + file + " not shown: " + load->error());
        co_return;
    }
    // The item may show another template by the time the picture is decoded.
    if (image && (!claim || claim())) {
        image->setTexture(texture);
        image->color = eng::Color::white();
    }
    co_await eng::nextFrame();
}

void FetchServerData::cancelAllVideoData() {
    if (_zipDownloadHandler != nullptr) {
        _zipDownloadHandler->Cancel();
        _zipDownloadHandler = nullptr;
        if (_zipWebRequest) {
            _zipWebRequest->Abort();
        }
    }
    hideDownloadPopup();
}

void FetchServerData::showDownloadProgress(float ratio) {
    if (downloadPercentageText) {
        downloadPercentageText->setText(
            eng::DotNetFormat::format("{0:P1}", {static_cast<double>(ratio)}));
    }
    if (downloadFiller) {
        downloadFiller->fillAmount = ratio;
    }
}

void FetchServerData::showBufferingProgress(float ratio) {
    static constexpr const char* kBuffering = "Buffering... ";
    if (DownloadVideoProgressText) {
        DownloadVideoProgressText->setText(
            kBuffering + eng::DotNetFormat::format("{0:P1}", {static_cast<double>(ratio)}));
    }
}

void FetchServerData::hideDownloadPopup() {
    if (downLoadVideoDataPopup) {
        downLoadVideoDataPopup->setActive(false);
    }
    if (downloadPercentageText) {
        downloadPercentageText->setText("0 %");
    }
    if (downloadFiller) {
        downloadFiller->fillAmount = 0.0f;
    }
}

void FetchServerData::buildHomeAndMusic() {
    eng::Log::log(isInternetAvailable ? "online: catalogue refreshed; building the home screen"
                                      : "offline: building the home screen from the cache");
    if (HomeContent_Cat_Button_Handler* home = HomeContent_Cat_Button_Handler::_instance.get()) {
        home->setButtons();
    }
    // The music library joins here once it has a screen.
}

void FetchServerData::cancelDownloads() {
    for (ToFileDownloadHandler* handler : {dh, _dhVideo, _zipDownloadHandler}) {
        if (handler != nullptr) {
            handler->Cancel();
        }
    }
    _zipDownloadHandler = nullptr;
}

}  // namespace zorvik
