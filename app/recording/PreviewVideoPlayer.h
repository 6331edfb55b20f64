#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/media/MediaPlayer.h"

namespace eng::ui {
class Slider;
class Text;
}  // namespace eng::ui

namespace zorvik {

class ControlsFade;

// The full-screen player of a created video: play button over the picture, a seek slider, a
// time text ("1:05 / 2:30"), replay and share. A tap on the picture or Space pauses and plays
// on; the controls fade while the video plays.
class PreviewVideoPlayer : public eng::Component {
  public:
    eng::Ref<eng::Object> playBtn;
    eng::Ref<eng::media::MediaPlayer> _mediaPlayer;
    eng::Ref<eng::ui::Slider> _videoSeekSlider;
    float _setVideoSeekSliderValue = 0.0f;
    bool _wasPlayingOnScrub = false;
    eng::Ref<eng::ui::Text> currentTimer;
    std::string sharingUrl;
    bool isPlay = false;
    // The bars over the picture (optional).
    eng::Ref<ControlsFade> controls;

    // Opens videourl and plays it (directPlay changes nothing: every call plays).
    void playVideoFromURL(const std::string& videourl, bool directPlay);
    // Leaves the player: stops and closes the file.
    void backToPreview();
    // Plays again from the start.
    void playvideoOnClick();
    // Pauses a playing video; plays a paused one on, and one that has ended from the start.
    void togglePause();
    // Stops and opens the share sheet with the video at the end of the frame.
    void share();
    void OnVideoSeekSlider();
    void OnVideoSliderDown();
    void OnVideoSliderUp();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void registerType();

  private:
    void onPlayerEvent(eng::media::MediaPlayerEvent event);
    eng::Routine shareAtEndOfFrame();

    void showControls();

    bool ended_ = false;
    eng::media::MediaPlayer::ListenerId listener_ = 0;
    eng::Ref<eng::media::MediaPlayer> listenedPlayer_;
};

}  // namespace zorvik
