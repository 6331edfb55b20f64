#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace eng::ui {
class Image;
class Text;
}  // namespace eng::ui

namespace zorvik {

// One item of the created-video library: thumbnail, file name, and play, share and delete.
class VideoDetails : public eng::Component {
  public:
    std::string videoPath;
    eng::Ref<eng::ui::Text> fileName;
    eng::Ref<eng::Object> creationPreview;
    eng::Ref<eng::ui::Image> videoThumbnail;
    std::vector<std::uint8_t> data;

    // Fills the item for the video at newPath: its title (template and date), its thumbnail (a
    // still of the video itself when it has none); PreviewCretion is the player screen.
    void setData(const std::string& newPath, eng::Ref<eng::Object> PreviewCretion);
    // Shows the player screen playing this video.
    void clickToPlayVideo();
    // Asks "Delete this video?" with "Yes" and "No"; "Yes" deletes.
    void confirmDelete();
    // Deletes the video file (its thumbnail stays) and the item. A file that is gone already or
    // cannot be deleted keeps the item and tells the user why.
    void deleteVideo();
    // Opens the share sheet with the video at the end of the frame.
    void shareVideo();

    static void registerType();

  private:
    eng::Routine shareAtEndOfFrame();
    eng::Routine thumbnailFromVideo(std::string thumbnail);
    void showThumbnail();
};

}  // namespace zorvik
