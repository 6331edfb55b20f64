#include "app/catalogue/HomeVideo_Data.h"

#include <filesystem>
#include <utility>

#include "app/catalogue/CacheNaming.h"
#include "app/editor/FetchServerData.h"
#include "app/foundation/Const.h"
#include "app/recording/VideoPreviewScreen.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace zorvik {
namespace {

// Shown in a thumbnail's place until its picture has arrived.
constexpr eng::Color kThumbnailPlaceholder{0.91f, 0.87f, 0.97f, 1.0f};

void removeQuietly(const std::string& path) {
    // Clean-up of an abandoned tile: nothing to report when the file is already gone or locked.
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored)) {
        std::filesystem::remove(path, ignored);
    }
}

}  // namespace

void HomeVideo_Data::setData(const std::string& thumbnail_img_path,
                             const std::string& video_name_str,
                             const std::string& video_preview_path,
                             const std::string& video_dataZip_path,
                             const std::string& video_preview_CRC_get) {
    thumbnail_path = thumbnail_img_path;
    video_name = video_name_str;
    video_preview = video_preview_path;
    video_dataZip = video_dataZip_path;
    video_preview_CRC = video_preview_CRC_get;
    checkImg_Download = false;
    gameObject().setName(video_name);
    if (video_name_txt) {
        video_name_txt->setText(video_name);
    }
    refreshButtonPicture();
    if (!thumbnail_path.empty()) {
        fetchThumbnail();
    }
    VideoDownloadStatus = DownloadPreviewStatus::None;
}

std::string HomeVideo_Data::templateFolder() const {
    return FetchServerData::homeVideoFolder() + CacheNaming::templateFolderName(video_dataZip) +
           "/";
}

bool HomeVideo_Data::isOnDevice() const {
    // A folder without its theme bundle (a download cut short, a file deleted) cannot open: the
    // item shows its download picture, and a tap fetches the bundle.
    return hasTemplateFolder() && FetchServerData::hasThemeBundle(video_preview);
}

bool HomeVideo_Data::hasTemplateFolder() const {
    if (video_dataZip.empty() || CacheNaming::templateFolderName(video_dataZip).empty()) {
        return false;
    }
    std::error_code ec;
    return std::filesystem::is_directory(templateFolder(), ec);
}

void HomeVideo_Data::refreshButtonPicture() {
    if (!downloadBtn) {
        return;
    }
    if (isOnDevice()) {
        downloadBtn->sprite = playBtn;
    } else if (!video_dataZip.empty()) {
        downloadBtn->sprite = downloadBtnImg;
    }
}

void HomeVideo_Data::fetchThumbnail() {
    FetchServerData* controller = FetchServerData::_instance.get();
    if (controller == nullptr || !thumbnai_img) {
        return;
    }
    // A row is bound again to the same templates as the list settles: a picture already shown
    // stays, without a second decode or a flash of the placeholder.
    if (thumbnai_img->sprite && shownThumbnail_ == thumbnail_path) {
        checkImg_Download = true;
        return;
    }
    // A recycled tile may show another template by the time the picture is ready: it only takes
    // the picture it still asks for, and not while it is off screen (it asks again when shown).
    FetchServerData::ThumbnailClaim claim = [self = eng::Ref<HomeVideo_Data>(this),
                                             wanted = thumbnail_path] {
        if (!self || self->thumbnail_path != wanted) {
            return false;
        }
        self->checkImg_Download = true;
        return self->gameObject().activeInHierarchy();
    };
    thumbnai_img->sprite = nullptr;
    thumbnai_img->color = kThumbnailPlaceholder;
    shownThumbnail_ = thumbnail_path;
    controller->fetchImgHomeData(Const::home_video_thumbanail + thumbnail_path, thumbnai_img,
                                 std::move(claim));
}

std::vector<HomeVideo_Data*>& HomeVideo_Data::shownItems() {
    static std::vector<HomeVideo_Data*> items;
    return items;
}

void HomeVideo_Data::refreshShownButtons() {
    for (HomeVideo_Data* item : shownItems()) {
        item->refreshButtonPicture();
    }
}

void HomeVideo_Data::OnEnable() {
    shownItems().push_back(this);
    if (FetchServerData::_instance && thumbnai_img && !thumbnai_img->sprite &&
        !thumbnail_path.empty()) {
        fetchThumbnail();
    }
    refreshButtonPicture();
}

void HomeVideo_Data::OnDisable() {
    std::erase(shownItems(), this);
    // Off screen the tile gives its picture's memory back; it is loaded again when shown.
    if (thumbnai_img) {
        thumbnai_img->sprite = nullptr;
        thumbnai_img->color = kThumbnailPlaceholder;
    }
    shownThumbnail_.clear();
}

void HomeVideo_Data::OnDestroy() {
    std::erase(shownItems(), this);  // also when the scene goes without disabling first
    if (checkImg_Download || video_name.empty() || Const::appDataStorePath.empty()) {
        return;
    }
    removeQuietly(Const::appDataStorePath + "/00TestData/" +
                  CacheNaming::fileNameOf(Const::home_video_thumbanail + thumbnail_path));
    if (VideoDownloadStatus == DownloadPreviewStatus::Downloading) {
        removeQuietly(FetchServerData::homeVideoFolder() +
                      CacheNaming::fileNameOf(Const::home_video_previewPath + video_preview));
    }
}

eng::Routine HomeVideo_Data::checkInternetConnection(std::function<void(bool)> action) {
    return FetchServerData::probeConnection(std::move(action));
}

void HomeVideo_Data::whenReachable(std::function<void()> then) {
    startRoutine("checkInternetConnection",
                 checkInternetConnection([then = std::move(then)](bool reachable) {
                     if (!reachable) {
                         if (FetchServerData* controller = FetchServerData::_instance.get()) {
                             controller->openConnectionPopup(false);
                         }
                         return;
                     }
                     then();
                 }));
}

void HomeVideo_Data::playOrDownload() {
    auto preview = [self = eng::Ref<HomeVideo_Data>(this)] {
        if (!self) {
            return;
        }
        if (VideoPreviewScreen* screen = VideoPreviewScreen::_instance.get()) {
            screen->showLoading();
            // The preview offers what this tile's button does: download the template, or open it.
            screen->offerTemplate([self] {
                if (self) {
                    self->downloadVideoAllData();
                }
            });
        }
        self->checkVideoFile(Const::home_video_previewPath + self->video_preview);
    };
    if (!video_dataZip.empty() && !hasTemplateFolder()) {
        whenReachable(std::move(preview));
        return;
    }
    preview();
}

void HomeVideo_Data::checkVideoFile(const std::string& url) {
    const std::string name = CacheNaming::fileNameOf(url);
    const std::string cached = FetchServerData::homeVideoFolder() + name;
    std::error_code ec;
    if (!name.empty() && std::filesystem::is_regular_file(cached, ec)) {
        if (VideoPreviewScreen* screen = VideoPreviewScreen::_instance.get()) {
            screen->setVideoPath(FetchServerData::homeVideoFolder() + video_preview);
            screen->setupVideoPlayer();
        }
        return;
    }
    if (FetchServerData* controller = FetchServerData::_instance.get()) {
        startRoutine("downloadHomeVideo", controller->downloadHomeVideo(url, this));
    }
}

void HomeVideo_Data::downloadVideoAllData() {
    FetchServerData* controller = FetchServerData::_instance.get();
    if (controller == nullptr) {
        return;
    }
    if (!video_dataZip.empty() && !hasTemplateFolder()) {
        whenReachable([self = eng::Ref<HomeVideo_Data>(this)] {
            FetchServerData* c = FetchServerData::_instance.get();
            if (self && c != nullptr) {
                c->downloadAllVideoData(Const::audio_zip_path + self->video_dataZip,
                                        self->downloadBtn, self->video_preview);
            }
        });
        return;
    }
    controller->templateTitle = video_name;
    if (!video_dataZip.empty() && !FetchServerData::hasThemeBundle(video_preview)) {
        whenReachable([self = eng::Ref<HomeVideo_Data>(this)] {
            FetchServerData* c = FetchServerData::_instance.get();
            if (self && c != nullptr) {
                c->fetchThemeBundleAgain(self->video_preview);
            }
        });
        return;
    }
    controller->setVideoData(templateFolder(), thumbnail_path, video_preview, video_preview_CRC);
}

void HomeVideo_Data::registerType() {
    eng::Registry::instance()
        .add<HomeVideo_Data>("HomeVideo_Data")
        .field("downloadBtn", &HomeVideo_Data::downloadBtn)
        .field("downloadBtnImg", &HomeVideo_Data::downloadBtnImg)
        .field("playBtn", &HomeVideo_Data::playBtn)
        .field("video_name_txt", &HomeVideo_Data::video_name_txt)
        .field("thumbnai_img", &HomeVideo_Data::thumbnai_img)
        .method("playOrDownload", &HomeVideo_Data::playOrDownload)
        .method("downloadVideoAllData", &HomeVideo_Data::downloadVideoAllData);
}

}  // namespace zorvik
