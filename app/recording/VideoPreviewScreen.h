#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace eng::ui {
class Text;
}  // namespace eng::ui

namespace zorvik {

// The template preview screen: a loading overlay while the preview video buffers, the player
// area and its control panel. Decoding and drawing the video is the media player's work; until
// it is attached the screen shows the ready file's name where the picture goes, so the flow
// (buffer, open, leave) works end to end.
class VideoPreviewScreen : public eng::Component {
  public:
    static inline eng::Ref<VideoPreviewScreen> _instance;

    eng::Ref<eng::Object> loadingScreen;
    eng::Ref<eng::Object> mediaPlayerScreen;
    eng::Ref<eng::Object> previewControlScreen;
    eng::Ref<eng::Object> playBtn;
    eng::Ref<eng::Object> pauseBtn;
    // Where the player area names the file it was given.
    eng::Ref<eng::ui::Text> videoTitle;
    // The loading screen's "Preview not available" line, and the buffering spinner and
    // percentage it replaces when the preview cannot be fetched.
    eng::Ref<eng::Object> previewNotAvailable;
    eng::Ref<eng::Object> loadingSpinner;
    eng::Ref<eng::Object> loadingProgress;

    // The player's path: the file the next setupVideoPlayer opens.
    void setVideoPath(std::string path) { videoPath_ = std::move(path); }
    const std::string& videoPath() const { return videoPath_; }

    // Shows the player and its controls and opens the current path.
    void setupVideoPlayer();
    // Clears the path and hides the player and its controls.
    void onbackBtnClick();
    bool isLoadingShown() const;
    // Opens the loading screen in its buffering state.
    void showLoading();
    // The preview will not come (missing, error page, time-out): the loading screen says so and
    // keeps only its back control.
    void showPreviewNotAvailable();

    void Awake() override;

    static void registerType();

  private:
    std::string videoPath_;
};

}  // namespace zorvik
