#pragma once

#include <memory>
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

class BundleVideo;

// A template's own background video inside its theme: it starts and stops with the template's
// animation and music (the editor calls startWithTemplate and stopWithTemplate wherever it starts
// and stops the template), and its start restarts the template's clip so both keep in step.
// While a recording is made its listener stays attached even when the object is disabled, so
// the end of the video still reaches the recording (and ends it when it comes first).
class MediaPlayerControler : public eng::Component {
  public:
    eng::Ref<eng::media::MediaPlayer> mediaPlayer;
    eng::Ref<eng::audio::AudioSource> audSource;
    eng::Ref<eng::Object> playBtn;
    eng::Ref<eng::Animator> videoAnimator;
    std::string m_ClipName;
    // The video file of the theme (a bundle entry); without one the player plays what it was
    // given.
    std::shared_ptr<BundleVideo> video;

    // Restarts the template with its music.
    void playVideo();
    // Stops the template when its video plays.
    void pauseVideo();
    // The template starts from its beginning: the video does too (opened the first time).
    void startWithTemplate();
    // The template stops: the video pauses where it is.
    void stopWithTemplate();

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
    std::string opened_;  // the file given to the player, once opened
};

}  // namespace zorvik
