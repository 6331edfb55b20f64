#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/media/GrowingFile.h"
#include "engine/media/MediaPlayer.h"

namespace eng {
class Animator;
}  // namespace eng

namespace zorvik {

// The template preview screen: a loading overlay while the preview video downloads, the player
// and its control panel, which fades in on the first picture and at the end and fades out 2.5 s
// after its last activation. A tap on the picture or Space pauses and plays on; a looping
// preview starts again at its end; "Use this template" does what the template's tile button
// does (download it, or open it).
class VideoPreviewScreen : public eng::Component {
  public:
    static inline eng::Ref<VideoPreviewScreen> _instance;

    eng::Ref<eng::media::MediaPlayer> mediaPlayer;
    eng::Ref<eng::Object> loadingScreen;
    eng::Ref<eng::Object> mediaPlayerScreen;
    eng::Ref<eng::Object> previewControlScreen;
    eng::Ref<eng::Animator> animator;
    eng::Ref<eng::Object> playBtn;
    eng::Ref<eng::Object> pauseBtn;
    // The loading screen's "Preview not available" line, and the buffering spinner and
    // percentage it replaces when the preview cannot be fetched or played.
    eng::Ref<eng::Object> previewNotAvailable;
    eng::Ref<eng::Object> loadingSpinner;
    eng::Ref<eng::Object> loadingProgress;
    // Plays the preview again from the start when it ends, instead of stopping there.
    bool loop = false;
    // The "Use this template" control, shown while a template is offered.
    eng::Ref<eng::Object> useTemplateBtn;

    // The player's path: the file the next setupVideoPlayer opens.
    void setVideoPath(std::string path);
    std::string videoPath() const;

    // Shows the player and its controls and opens the current path.
    void setupVideoPlayer();
    // The same for a file that is still being downloaded: it plays while it arrives, and the
    // loading screen comes back with the download's progress whenever playback has to wait
    // for data.
    void setupArrivingVideoPlayer(std::shared_ptr<eng::media::GrowingFile> growing);
    void playVideo();
    void pauseVideo();
    // A tap on the picture: pauses a playing preview, plays a paused one on, and shows the panel.
    void togglePause();
    // The template this preview shows: use runs the action of its tile. Cleared when the preview
    // is left.
    void offerTemplate(std::function<void()> use);
    // Leaves the preview and uses the template offered.
    void useThisTemplate();
    void activateControlInPanel();
    void activateControlOutPanel();
    // The end of a fade clip: the animator rests until the next fade.
    void setupVideoControlPanel();
    // Clears the path, closes the file and hides the player and its controls.
    void onbackBtnClick();
    bool isLoadingShown() const;
    // Opens the loading screen in its buffering state.
    void showLoading();
    // The preview will not come (missing, error page, time-out, not playable): the loading
    // screen says so and keeps only its back control.
    void showPreviewNotAvailable();
    // The preview stopped arriving while the user waited for it or watched it arrive: the
    // player lets go of it and the loading screen says it is not available, with its way back.
    void showPreviewFailed();
    // The user is on this screen: its loading screen or its player is shown.
    bool isShown() const;

    // The player's events, as the control panel hands them over while it is enabled.
    void OnMediaPlayerEvent(eng::media::MediaPlayerEvent event);

    void Awake() override;
    void Update() override;

    static void registerType();

  private:
    eng::Routine fadeOutLater();
    void startFadeOutTimer();
    void openAndShowPlayer(std::shared_ptr<eng::media::GrowingFile> growing);
    // Brings the loading screen back while playback waits for data, and takes it away again.
    void followStalls();

    std::function<void()> useTemplate_;
    int stalledFrames_ = 0;
    bool showingStall_ = false;
};

}  // namespace zorvik
