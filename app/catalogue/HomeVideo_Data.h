#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/catalogue/DownloadPreviewStatus.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace eng::ui {
class Image;
class Text;
}  // namespace eng::ui
namespace eng::render {
struct Sprite;
}  // namespace eng::render

namespace zorvik {

// One template tile of a home list: thumbnail, name and an action button. The action button
// downloads the template (archive and theme bundle) while it is not on the device and opens it
// in the editor once it is; the preview control streams the template's preview video.
class HomeVideo_Data : public eng::Component {
  public:
    std::string thumbnail_path;
    std::string video_name;
    // Theme bundle name; also the preview video's file name.
    std::string video_preview;
    std::string video_preview_CRC;
    // Template archive file name.
    std::string video_dataZip;
    // The thumbnail file is present and shown (or being shown).
    bool checkImg_Download = false;
    eng::Ref<eng::ui::Image> downloadBtn;
    std::shared_ptr<eng::render::Sprite> downloadBtnImg;
    std::shared_ptr<eng::render::Sprite> playBtn;
    eng::Ref<eng::ui::Text> video_name_txt;
    eng::Ref<eng::ui::Image> thumbnai_img;
    DownloadPreviewStatus VideoDownloadStatus = DownloadPreviewStatus::None;

    // Fills the item from one template's "image", "name", "android_asset", "audio" and
    // "android_crc" values. The item's object takes the display name.
    void setData(const std::string& thumbnail_img_path, const std::string& video_name_str,
                 const std::string& video_preview_path, const std::string& video_dataZip_path,
                 const std::string& video_preview_CRC_get);

    // The preview control: plays the cached preview video or streams it.
    void playOrDownload();
    // The action button: downloads the template, or opens it when it is on the device.
    void downloadVideoAllData();
    // Plays the preview at url when its file is cached, else downloads it (a routine of this
    // item, so it ends when the item is hidden or destroyed).
    void checkVideoFile(const std::string& url);
    // Reachability probe that leaves the app-wide online flag alone.
    eng::Routine checkInternetConnection(std::function<void(bool)> action);

    // The template's folder on the device ("" + "/" when the archive name is empty).
    std::string templateFolder() const;
    // The template has been downloaded and extracted (never with an empty archive name).
    bool isOnDevice() const;
    // The template's folder is there (its theme bundle may not be).
    bool hasTemplateFolder() const;

    // Every shown item redraws its button picture: a template downloaded through one tile is
    // offered to open on the others that show it too (the banner, a second list).
    static void refreshShownButtons();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void registerType();

  private:
    void refreshButtonPicture();
    void fetchThumbnail();
    // Runs then after the probe, or opens the no-internet dialog when it fails.
    void whenReachable(std::function<void()> then);

    // The thumbnail whose picture thumbnai_img shows or is fetching.
    std::string shownThumbnail_;
    // The enabled items, for refreshShownButtons.
    static std::vector<HomeVideo_Data*>& shownItems();
};

}  // namespace zorvik
