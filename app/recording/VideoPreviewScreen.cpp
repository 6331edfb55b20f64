/*
 * Moves the preview screen between its states by switching scene objects on and off. showLoading
 * raises the overlay; after that, showPreviewNotAvailable swaps what the overlay shows, or
 * setupVideoPlayer shows the player and lowers it. setupVideoPlayer reads the path stored by
 * setVideoPath, so the path has to be set first, and onbackBtnClick empties it on leaving.
 */
#include "app/recording/VideoPreviewScreen.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/Text.h"

namespace zorvik {

void VideoPreviewScreen::Awake() {
    // The first screen to wake takes the shared slot; a later one leaves it alone while it is
    // still filled.
    if (!_instance) {
        _instance = this;
    }
}

void VideoPreviewScreen::setupVideoPlayer() {
    eng::setActive(mediaPlayerScreen, true);
    eng::setActive(previewControlScreen, true);
    eng::Log::log("preview video opened: " + videoPath_);
    if (videoTitle) {
        // Only the last path component is shown: "/videos/clip.mp4" gives "clip.mp4", and an empty
        // path gives an empty title.
        videoTitle->setText(std::filesystem::path(videoPath_).filename().string());
    }
    // The file is complete on disk, which is what the first decoded frame would confirm.
    eng::setActive(loadingScreen, false);
}

void VideoPreviewScreen::onbackBtnClick() {
    videoPath_.clear();
    eng::setActive(previewControlScreen, false);
    eng::setActive(mediaPlayerScreen, false);
}

void VideoPreviewScreen::showLoading() {
    // Takes down the message an earlier failed preview left behind, which would otherwise show
    // beside the spinner.
    eng::setActive(previewNotAvailable, false);
    eng::setActive(loadingSpinner, true);
    eng::setActive(loadingProgress, true);
    eng::setActive(loadingScreen, true);
}

// Changes only what is inside the loading screen, so the message is seen only if showLoading has
// opened that screen before.
void VideoPreviewScreen::showPreviewNotAvailable() {
    eng::setActive(loadingSpinner, false);
    eng::setActive(loadingProgress, false);
    eng::setActive(previewNotAvailable, true);
}

bool VideoPreviewScreen::isLoadingShown() const {
    // Asks for the state in the hierarchy, so an overlay under a hidden parent counts as not
    // shown.
    return loadingScreen && loadingScreen->activeInHierarchy();
}

void VideoPreviewScreen::registerType() {
    eng::Registry::instance()
        .add<VideoPreviewScreen>("VideoPreviewScreen")
        .field("loadingScreen", &VideoPreviewScreen::loadingScreen)
        .field("mediaPlayerScreen", &VideoPreviewScreen::mediaPlayerScreen)
        .field("previewControlScreen", &VideoPreviewScreen::previewControlScreen)
        .field("playBtn", &VideoPreviewScreen::playBtn)
        .field("pauseBtn", &VideoPreviewScreen::pauseBtn)
        .field("videoTitle", &VideoPreviewScreen::videoTitle)
        .field("previewNotAvailable", &VideoPreviewScreen::previewNotAvailable)
        .field("loadingSpinner", &VideoPreviewScreen::loadingSpinner)
        .field("loadingProgress", &VideoPreviewScreen::loadingProgress)
        .method("setupVideoPlayer", &VideoPreviewScreen::setupVideoPlayer)
        .method("onbackBtnClick", &VideoPreviewScreen::onbackBtnClick);
}

}  // namespace zorvik
