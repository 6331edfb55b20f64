#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/media/MediaPlayer.h"

namespace eng {
class Animator;
}  // namespace eng
namespace eng::audio {
class AudioSource;
}  // namespace eng::audio

namespace zorvik {

// A template's own background video inside its theme: it starts and stops with the template's
// animation and music. While a recording is made its listener stays attached even when the
// object is disabled, so the end of the video still reaches the recording.
class MediaPlayerControler : public eng::Component {
  public:
    eng::Ref<eng::media::MediaPlayer> mediaPlayer;
    eng::Ref<eng::audio::AudioSource> audSource;
    eng::Ref<eng::Object> playBtn;
    eng::Ref<eng::Animator> videoAnimator;
    std::string m_ClipName;

    // Restarts the template with its music.
    void playVideo();
    // Stops the template when its video plays.
    void pauseVideo();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void registerType();

  private:
    void onPlayerEvent(eng::media::MediaPlayerEvent event);
    void onStarted();
    void onFinished();
    void forget();

    eng::media::MediaPlayer::ListenerId listener_ = 0;
    eng::Ref<eng::media::MediaPlayer> listenedPlayer_;
};

}  // namespace zorvik
