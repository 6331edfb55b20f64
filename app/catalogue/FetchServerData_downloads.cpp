// The download engine of the main controller: standard requests streamed to files, size
// probes, progress, the catalogue refresh and template archives.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

#include "app/audio/AudioManager.h"
#include "app/catalogue/CacheNaming.h"
#include "app/catalogue/CatalogueFileCheck.h"
#include "app/catalogue/HomeContent_Cat_Button_Handler.h"
#include "app/catalogue/StagedArchive.h"
#include "app/catalogue/ToFileDownloadHandler.h"
#include "app/catalogue/TransferWatch.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "engine/core/DotNetFormat.h"
#include "engine/core/Log.h"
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
constexpr const char* kDownloadFailed = "Download failed. Please try again.";

// Why files cannot be written into folder ("" when they can): the reason for its nearest
// existing folder, so a missing subfolder on a read-only disk counts as that disk.
std::string storageProblem(std::filesystem::path folder) {
    std::error_code ec;
    while (!folder.empty() && !std::filesystem::exists(folder, ec) &&
           folder != folder.parent_path()) {
        folder = folder.parent_path();
    }
    if (folder.empty() || ::access(folder.c_str(), W_OK) == 0) {
        return {};
    }
    return std::strerror(errno);
}

bool failed(const WebRequest& request) {
    return request.result() != WebRequest::Result::Success;
}

std::uint64_t parseLength(const std::string& text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

// A file:// address for a local path; "%" is escaped because the loader decodes escapes.
std::string fileUrlOf(const std::string& path) {
    std::string url = "file://";
    for (const char c : path) {
        url += c == '%' ? std::string("%25") : std::string(1, c);
    }
    return url;
}

void attachFileHandler(WebRequest& request, const std::string& path) {
    request.downloadHandler = std::make_unique<ToFileDownloadHandler>(path);
}

// The answer being received is the file asked for, as far as its headers tell while the body
// still arrives (its status is known only at the end): not a web page sent in its place.
bool answersWithTheFile(const WebRequest& request) {
    if (request.GetResponseHeaders().empty()) {
        return false;
    }
    const std::string type = request.GetResponseHeader("Content-Type").value_or("");
    return type.rfind("text/", 0) != 0;
}

// A file of the cache can be written there: a read-only or full data folder is told as such,
// not as a network fault.
bool canWriteIn(const std::string& folder) {
    const std::string probe = folder + ".write-test";
    const bool writable = static_cast<bool>(std::ofstream(probe, std::ios::binary));
    std::error_code ec;
    std::filesystem::remove(probe, ec);
    return writable;
}

// Where a catalogue file waits until it is known to be complete and readable.
std::string refreshTemporaryOf(const std::string& cached) {
    return CacheNaming::downloadingPathOf(cached);
}

}  // namespace

FetchServerData::Request FetchServerData::standardRequest(const std::string& url) {
    Request request = WebRequest::Get(url);
    request->SetRequestHeader("Cache-Control", "max-age=0, no-cache, no-store");
    request->SetRequestHeader("Pragma", "no-cache");
    return request;
}

void FetchServerData::abortDownload(DownloadHandle& handle) {
    if (const Request request = handle.lock()) {
        request->Abort();
    }
    handle.reset();
}

eng::Routine FetchServerData::CheckFileSize(std::string url,
                                            std::function<void(const std::string&)> callback) {
    Request request = WebRequest::Head(url);
    request->SendWebRequest();
    co_await TransferWatch::await(request);
    if (request->GetResponseHeaders().empty()) {
        eng::Log::error("response header is null");
        co_return;
    }
    callback(request->GetResponseHeader("Content-Length").value_or(""));
}

eng::Routine FetchServerData::probeTotal(std::string url) {
    std::function<void(const std::string&)> takeTotal = [this, url](const std::string& length) {
        // Without a length the download still runs to its end; only the percentage is missing,
        // so the user is not told of an error that did not happen.
        if (length.empty()) {
            eng::Log::warning(url + ": no Content-Length; no percentage shown");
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
    TransferWatch watch;
    while (!uwr->isDone()) {
        if (isDisplay && totalData != 0) {
            showDownloadProgress(static_cast<float>(uwr->downloadedBytes()) /
                                 static_cast<float>(totalData));
        }
        watch.check(*uwr);
        co_await eng::nextFrame();
    }
    co_await eng::endOfFrame();
}

eng::Routine FetchServerData::FireWebRequest(std::string path, std::string url, Request www,
                                             bool isDownloadToWait, bool isDownloadVideoThumbnail,
                                             std::function<void(const std::string&)> onThumbnail) {
    // Written under a name of its own until complete: a kill mid-way never leaves a partial file
    // under the name that is trusted later.
    const std::string arriving = CacheNaming::downloadingPathOf(path);
    attachFileHandler(*www, arriving);
    dh = www;
    www->SendWebRequest();
    if (isDownloadToWait) {
        co_await DownloadProgress(www, url, false);
    } else {
        co_await TransferWatch::await(www);
    }
    // Catalogue files are checked by what they hold (refreshStep); pictures by what came.
    if (isDownloadVideoThumbnail ? TransferWatch::failedFileDownload(*www) : failed(*www)) {
        // Aborting lets the handler delete its partial file; a finished request keeps its
        // result, so the file of a failed one is removed here as well.
        www->Abort();
        std::error_code ec;
        std::filesystem::remove(arriving, ec);
        co_return;
    }
    if (!CacheNaming::moveIntoPlace(arriving, path)) {
        co_return;
    }
    if (isDownloadVideoThumbnail && onThumbnail) {
        onThumbnail(path);
    }
}

eng::Routine FetchServerData::refreshStep(std::string url, const char* folder,
                                          bool waitWithProgress) {
    const std::string name = CacheNaming::fileNameOf(url);
    if (name.empty()) {
        eng::Log::error("catalogue address " + url + " names no file");
        co_return;
    }
    const std::string folderPath = Const::appDataStorePath + folder;
    const std::string cached = folderPath + name;
    const std::string arriving = refreshTemporaryOf(cached);
    Request request = standardRequest(url);
    co_await FireWebRequest(arriving, url, request, waitWithProgress, false);
    std::error_code ec;
    if (failed(*request) || !std::filesystem::exists(arriving, ec)) {
        std::filesystem::remove(arriving, ec);
        if (!canWriteIn(folderPath)) {
            eng::Log::error("catalogue file " + cached + " not saved: storage is not writable");
            refreshProblem_ = RefreshProblem::StorageNotWritable;
        } else {
            eng::Log::warning("catalogue file " + url + " not refreshed (" + request->error() +
                              "); the cached copy stays");
            if (refreshProblem_ == RefreshProblem::None) {
                // The probe answered, yet the server did not: an answer that is not the file is
                // the server's, no answer at all means it cannot be reached.
                refreshProblem_ = request->result() == WebRequest::Result::ConnectionError
                                      ? RefreshProblem::ServerUnreachable
                                      : RefreshProblem::UnreadableServerFile;
            }
        }
        co_return;
    }
    const std::string problem =
        CatalogueFileCheck::problem(arriving, CatalogueFileCheck::kindOf(name));
    if (!problem.empty()) {
        eng::Log::error("catalogue file from " + url + " not used: " + problem +
                        "; the cached copy stays");
        std::filesystem::remove(arriving, ec);
        if (refreshProblem_ == RefreshProblem::None) {
            refreshProblem_ = RefreshProblem::UnreadableServerFile;
        }
        co_return;
    }
    std::filesystem::rename(arriving, cached, ec);
    if (ec) {
        eng::Log::error("catalogue file " + cached + " not replaced: " + ec.message());
        std::filesystem::remove(arriving, ec);
    }
}

eng::Routine FetchServerData::downloadHomeContentJSON(std::string url) {
    refreshProblem_ = RefreshProblem::None;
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
    auto finish = [&](bool ok) {
        showPicture(ok);
        if (onFinished) {
            onFinished(ok);
        }
    };
    const std::string folderName = CacheNaming::templateFolderName(fileName);
    if (folderName.empty()) {
        // The archive's name decides the folder it is extracted into: a name that gives no
        // folder of its own (".zip", "..zip") would spill the archive into the cache itself.
        eng::Log::error("template archive " + url + " has no usable folder name; not downloaded");
        eng::platform::Services::toast().show(kSomethingWentWrong);
        hideDownloadPopup();
        finish(false);
        co_return;
    }
    const std::string zip = path + fileName;
    Request request = standardRequest(url);
    attachFileHandler(*request, zip);
    _zipDownloadHandler = request;
    zipCancelledByUser_ = false;
    request->SendWebRequest();
    co_await DownloadProgress(request, url, true);
    if (TransferWatch::failedFileDownload(*request)) {
        request->Abort();
        std::error_code ec;
        std::filesystem::remove(zip, ec);
        if (!zipCancelledByUser_) {
            // Whatever broke (server gone, error status, storage), the popup must not stay at
            // a percentage that never moves again.
            eng::Log::error("template archive " + url + " not downloaded: " + request->error());
            hideDownloadPopup();
            // A device that cannot take the file is no reason to try the download again.
            const std::string storage = storageProblem(path);
            eng::platform::Services::toast().show(
                storage.empty()
                    ? std::string(kDownloadFailed)
                    : "Cannot save the template: storage is not writable (" + storage + ").");
        }
        finish(false);
        co_return;
    }
    request.reset();
    co_await eng::endOfFrame();

    // Large archives take seconds to unpack: the frame goes on meanwhile.
    std::future<StagedArchive::Result> unpacking =
        std::async(std::launch::async, [zip, path, folderName] {
            return StagedArchive::install(zip, path, folderName, [](const std::string& folder) {
                std::error_code missing;
                return std::filesystem::is_regular_file(folder + Const::video_data_allJson, missing)
                           ? std::string()
                           : "holds no " + std::string(Const::video_data_allJson);
            });
        });
    co_await eng::until([&unpacking] {
        return unpacking.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    const StagedArchive::Result extracted = unpacking.get();
    if (!extracted.ok) {
        // The flow has no error path of its own here: the user is told, and the item shows its
        // download picture again so a later tap can retry.
        eng::Log::error("template archive " + zip + " not extracted: " + extracted.error);
        eng::platform::Services::toast().show(kSomethingWentWrong);
    }
    std::error_code ec;
    co_await eng::seconds(1.0);
    std::filesystem::remove(zip, ec);
    // The template opens only with its theme bundle, which downloads beside the archive: the
    // popup stays until that has ended too, so the item shows what a tap will do.
    co_await eng::until([this] { return !isRoutineRunning("WaitForReqForTheme"); });
    hideDownloadPopup();
    finish(extracted.ok);
}

eng::Routine FetchServerData::DownloadVideoProgress(Request uwr, std::string url,
                                                    bool /*isDirectPreview*/,
                                                    std::function<void()> eachFrame) {
    auto show = [this](float ratio) { showBufferingProgress(ratio); };
    totalData = 0;
    show(0.0f);
    co_await probeTotal(url);
    TransferWatch watch;
    while (!uwr->isDone() && !isBackLoadingPreview) {
        watch.check(*uwr);
        if (eachFrame) {
            eachFrame();
        }
        co_await eng::nextFrame();
        if (totalData != 0) {
            show(static_cast<float>(uwr->downloadedBytes()) / static_cast<float>(totalData));
        }
    }
    co_await eng::endOfFrame();
}

eng::Routine FetchServerData::FireWebRequestForVideoDownload(
    std::string path, std::string url, std::function<void(const std::string&)> onReadyToPlay,
    std::function<void()> onFailed, PreviewArriving onArriving) {
    Request request = standardRequest(url);
    const std::string arriving = CacheNaming::downloadingPathOf(path);
    auto handler = std::make_unique<ToFileDownloadHandler>(arriving);
    const ToFileDownloadHandler& file = *handler;
    request->downloadHandler = std::move(handler);
    _dhVideo = request;
    isBackLoadingPreview = false;
    request->SendWebRequest();
    // Handed to the player once the body starts to arrive; the player holds it while it plays.
    std::shared_ptr<eng::media::GrowingFile> growing;
    bool abandoned = false;
    auto streamOrNotice = [&] {
        if (growing) {
            abandoned = growing.use_count() == 1;
            if (abandoned) {
                request->Abort();
            }
            return;
        }
        if (onArriving && file.received > 0 && answersWithTheFile(*request)) {
            auto handedOver = std::make_shared<eng::media::GrowingFile>();
            handedOver->setExpectedBytes(file.expected);
            if (onArriving(file.partPath().string(), handedOver)) {
                growing = std::move(handedOver);
            }
        }
    };
    co_await DownloadVideoProgress(request, url, false, streamOrNotice);
    if (request->isDone() && !abandoned && TransferWatch::failedFileDownload(*request)) {
        request->Abort();
        std::error_code ec;
        std::filesystem::remove(arriving, ec);
        if (growing) {
            growing->fail(request->error());
        }
        // The error page's bytes were counted as the preview's: it must not read as buffered.
        showBufferingProgress(0.0f);
        eng::Log::warning("preview video " + url + " not available: " + request->error());
        if (onFailed && !isBackLoadingPreview) {
            onFailed();
        }
        co_return;
    }
    if (request->isDone() && !abandoned) {
        const bool kept = CacheNaming::moveIntoPlace(arriving, path);
        if (growing && kept) {
            growing->renamedTo(path);
            growing->finish();
        } else if (growing) {
            growing->fail("the downloaded file could not be kept");
        } else if (kept && onReadyToPlay) {
            onReadyToPlay(path);
        }
    } else if (growing) {
        growing->fail("the download was cancelled");
    }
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
    // Two items may share a thumbnail (the "New" list repeats the newest templates): one
    // downloads it, the others wait for it and show it from the cache.
    if (thumbnailsArriving_.contains(cached)) {
        co_await eng::until([this, cached] { return !thumbnailsArriving_.contains(cached); });
    }
    if (std::filesystem::exists(cached)) {
        co_await fetchImageForCategory(cached, image, claim, false);
        co_return;
    }
    thumbnailsArriving_.insert(cached);
    std::function<void(const std::string&)> onThumbnail = [this, image,
                                                           claim](const std::string& path) {
        startRoutine("fetchImageForCategory", fetchImageForCategory(path, image, claim, false));
    };
    Request request = standardRequest(url);
    co_await FireWebRequest(cached, url, request, false, true, std::move(onThumbnail));
    thumbnailsArriving_.erase(cached);
}

eng::Routine FetchServerData::fetchImageForCategory(std::string url, eng::Ref<eng::ui::Image> image,
                                                    ThumbnailClaim claim, bool isDirectSet) {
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
    if (isDirectSet) {
        // A photo picked while the thumbnail decoded stays where it is.
        if (seletecPhotoImage.empty()) {
            setImgOnClickedBtn(texture, true);
        }
        co_await eng::nextFrame();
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
    if (!_zipDownloadHandler.expired()) {
        zipCancelledByUser_ = true;
    }
    abortDownload(_zipDownloadHandler);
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
    if (AudioManager* music = AudioManager::_instance.get()) {
        music->downLoadAudioJSON();
    }
}

}  // namespace zorvik
