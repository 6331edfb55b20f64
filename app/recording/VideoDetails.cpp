#include "app/recording/VideoDetails.h"

#include <filesystem>
#include <system_error>

#include "app/foundation/Const.h"
#include "app/recording/PreviewVideoPlayer.h"
#include "app/recording/ThumbnailReader.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/platform/Services.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace zorvik {

namespace {
constexpr const char* kDeleteQuestion = "Delete this video?";
}  // namespace

void VideoDetails::setData(const std::string& newPath, eng::Ref<eng::Object> PreviewCretion) {
    videoPath = newPath;
    if (fileName) {
        fileName->setText(std::filesystem::path(newPath).filename().string());
    }
    creationPreview = PreviewCretion;
    data = ThumbnailReader::read(ThumbnailReader::pathFor(videoPath), videoThumbnail);
    // The picture is laid over the item's placeholder and shows only once it holds a thumbnail.
    if (videoThumbnail && videoThumbnail->texture()) {
        videoThumbnail->color = eng::Color::white();
    }
}

void VideoDetails::clickToPlayVideo() {
    eng::setActive(creationPreview, true);
    PreviewVideoPlayer* player =
        creationPreview ? creationPreview->getComponent<PreviewVideoPlayer>() : nullptr;
    if (player == nullptr) {
        eng::Log::error("created video " + videoPath + ": the player screen has no player");
        return;
    }
    player->playVideoFromURL(videoPath, true);
}

void VideoDetails::confirmDelete() {
    eng::platform::Services::dialog().show(
        {.title = kDeleteQuestion,
         .message = std::filesystem::path(videoPath).filename().string(),
         .buttons = {"Yes", "No"},
         .onButton = [self = eng::Ref<VideoDetails>(this)](int button) {
             if (button == 0 && self) {
                 self->deleteVideo();
             }
         }});
}

void VideoDetails::deleteVideo() {
    std::error_code ec;
    const bool removed = std::filesystem::remove(videoPath, ec);
    if (!removed) {
        const std::string reason = ec ? ec.message() : "it is no longer there";
        eng::Log::warning("created video " + videoPath + " not deleted: " + reason);
        eng::platform::Services::toast().show("Video not deleted: " + reason);
        return;
    }
    eng::destroy(gameObject());
}

void VideoDetails::shareVideo() {
    startRoutine("shareVideo", shareAtEndOfFrame());
}

eng::Routine VideoDetails::shareAtEndOfFrame() {
    co_await eng::endOfFrame();
    eng::platform::Services::shareSheet().share(
        {.text = Const::shareText(), .file = std::filesystem::path(videoPath)});
}

void VideoDetails::registerType() {
    eng::Registry::instance()
        .add<VideoDetails>("VideoDetails")
        .field("fileName", &VideoDetails::fileName)
        .field("videoThumbnail", &VideoDetails::videoThumbnail)
        .method("clickToPlayVideo", &VideoDetails::clickToPlayVideo)
        .method("confirmDelete", &VideoDetails::confirmDelete)
        .method("deleteVideo", &VideoDetails::deleteVideo)
        .method("shareVideo", &VideoDetails::shareVideo);
}

}  // namespace zorvik
