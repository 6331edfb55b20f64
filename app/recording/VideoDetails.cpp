/*
 * Drives one entry of the created-video list. setData comes first, since it stores the path and
 * player screen that playing, sharing and deleting rely on. It shows the stored thumbnail if there
 * is one; otherwise a routine takes a still from the video over several frames, shows it and
 * writes it to the thumbnail path for next time. A counter shared by all entries limits how many
 * stills are made at once. Deleting goes from the dialog's answer to deleteVideo, which destroys
 * the entry only after its file has been removed.
 */
#include "app/recording/VideoDetails.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "app/foundation/Const.h"
#include "app/recording/PreviewVideoPlayer.h"
#include "app/recording/ThumbnailFile.h"
#include "app/recording/VideoTitle.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/media/VideoStill.h"
#include "engine/platform/Services.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace zorvik {

namespace {
constexpr const char* kDeleteQuestion = "Delete this video?";
// Stills made at once: a folder of videos from elsewhere opens them a few at a time.
constexpr int kStillsAtOnce = 2;
int stillsInProgress = 0;
}  // namespace

void VideoDetails::setData(const std::string& newPath, eng::Ref<eng::Object> PreviewCretion) {
    videoPath = newPath;
    if (fileName) {
        fileName->setText(VideoTitle::read(newPath));
    }
    creationPreview = PreviewCretion;
    if (!videoThumbnail) {
        return;
    }
    const std::string thumbnail = ThumbnailFile::pathForVideo(videoPath);
    std::error_code ec;
    // With an error code, exists() returns false on failure instead of throwing, so a path that
    // cannot be checked is also given a new still.
    if (!std::filesystem::exists(thumbnail, ec)) {
        // A video made elsewhere (another data folder, copied in) gets a still of its own.
        startRoutine("thumbnailFromVideo", thumbnailFromVideo(thumbnail));
        return;
    }
    data = ThumbnailFile::read(thumbnail, *videoThumbnail);
    showThumbnail();
}

void VideoDetails::showThumbnail() {
    // The picture is laid over the item's placeholder and shows only once it holds a thumbnail.
    if (videoThumbnail && videoThumbnail->texture()) {
        videoThumbnail->color = eng::Color::white();
    }
}

// The path is taken by value because the routine outlives the call: a reference to setData's local
// string would dangle after the first wait.
eng::Routine VideoDetails::thumbnailFromVideo(std::string thumbnail) {
    // Nothing suspends between the end of this wait and the increment, so two waiting routines
    // cannot both take the last place. With two stills under way, a third waits until one is
    // counted out.
    co_await eng::until([] { return stillsInProgress < kStillsAtOnce; });
    ++stillsInProgress;
    // Counted out however the routine ends (finished, or stopped with its item).
    const std::unique_ptr<int, void (*)(int*)> counted(&stillsInProgress,
                                                       [](int* count) { --*count; });
    eng::media::VideoStill still(videoPath);
    // Polls once per frame, so the wait for the still is spread over frames instead of blocking
    // one.
    while (!still.poll()) {
        co_await eng::nextFrame();
    }
    if (!still.texture()) {
        eng::Log::log("created video " + videoPath + " has no thumbnail: " + still.error());
        co_return;
    }
    // Checked again because frames have passed since setData, and the image may have gone in the
    // meantime.
    if (videoThumbnail) {
        videoThumbnail->setTexture(still.texture());
        showThumbnail();
    }
    // Kept, so the next start shows it at once.
    try {
        data = eng::render::ImageCodec::encodeJpeg(*still.texture(), 75);
        ThumbnailFile::writeBytes(data, thumbnail);
    } catch (const std::exception& e) {
        eng::Log::warning("thumbnail " + thumbnail + " not written: " + e.what());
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
        // remove() returns false without setting an error when the file does not exist, so an
        // empty ec here means it had already gone.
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
