/*
 * Plays one video file and keeps the button, slider and time text in line with it. User actions
 * command the media player, and its events report back through a listener that is attached only
 * while the component is enabled. isPlay gates the per-frame refresh, and ended_ tells a finished
 * video from a paused one. Slider handling goes through SeekSlider, which needs the last value
 * written by Update to recognise a user's seek.
 */
#include "app/recording/PreviewVideoPlayer.h"

#include <algorithm>
#include <filesystem>

#include "app/foundation/Const.h"
#include "app/recording/ControlsFade.h"
#include "app/recording/PlayPauseKey.h"
#include "app/recording/PlaybackTimeText.h"
#include "app/recording/SeekSlider.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/platform/Services.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace zorvik {

void PreviewVideoPlayer::playVideoFromURL(const std::string& videourl, bool /*directPlay*/) {
    // Stored before the player is checked, so share has its file even when no player is set.
    sharingUrl = videourl;
    if (!_mediaPlayer) {
        return;
    }
    _mediaPlayer->setPath(videourl);
    _mediaPlayer->open(videourl, true);
    _mediaPlayer->play();
    // Set without waiting for the Started event; Update still holds back until the player is ready
    // and has a duration.
    isPlay = true;
    ended_ = false;
    showControls();
}

void PreviewVideoPlayer::backToPreview() {
    if (_mediaPlayer) {
        _mediaPlayer->setPath("");
        _mediaPlayer->stop();
        _mediaPlayer->close();
    }
    isPlay = false;
}

void PreviewVideoPlayer::playvideoOnClick() {
    if (_mediaPlayer) {
        _mediaPlayer->rewind();
        _mediaPlayer->play();
    }
    isPlay = true;
    ended_ = false;
}

void PreviewVideoPlayer::togglePause() {
    // The controls come up even when the player is not ready and the toggle itself does nothing.
    showControls();
    if (!_mediaPlayer || !_mediaPlayer->isReady()) {
        return;
    }
    // A finished video and a paused one both report that they are not playing, so ended_ has to be
    // tested first. The replay branch leaves hiding the play button to the Started event.
    if (ended_) {
        playvideoOnClick();
    } else if (_mediaPlayer->isPlaying()) {
        _mediaPlayer->pause();
        isPlay = false;
        eng::setActive(playBtn, true);
    } else {
        _mediaPlayer->play();
        isPlay = true;
        eng::setActive(playBtn, false);
    }
}

void PreviewVideoPlayer::showControls() {
    if (controls) {
        controls->show();
    }
}

void PreviewVideoPlayer::share() {
    eng::setActive(playBtn, true);
    if (_mediaPlayer) {
        _mediaPlayer->stop();
    }
    isPlay = false;
    ended_ = true;  // its play button starts it again from the beginning
    startRoutine("share", shareAtEndOfFrame());
}

eng::Routine PreviewVideoPlayer::shareAtEndOfFrame() {
    // The sheet opens only after the stop and the button change in share have been made.
    // sharingUrl is read after this wait, so the path in force at the end of the frame is the one
    // shared.
    co_await eng::endOfFrame();
    eng::platform::Services::shareSheet().share(
        {.text = Const::shareText(), .file = std::filesystem::path(sharingUrl)});
}

void PreviewVideoPlayer::OnVideoSeekSlider() {
    // A slider value equal to the one Update last wrote is ignored, so the refresh does not count
    // as a seek.
    SeekSlider::applyChange(_mediaPlayer.get(), _videoSeekSlider.get(), _setVideoSeekSliderValue);
}

void PreviewVideoPlayer::OnVideoSliderDown() {
    // The press pauses the player but leaves isPlay as it is, so during a drag Update goes on
    // showing the player's position if it did before.
    SeekSlider::press(_mediaPlayer.get(), _videoSeekSlider.get(), _setVideoSeekSliderValue,
                      _wasPlayingOnScrub);
}

void PreviewVideoPlayer::OnVideoSliderUp() {
    SeekSlider::release(_mediaPlayer.get(), _wasPlayingOnScrub);
}

void PreviewVideoPlayer::OnEnable() {
    if (_mediaPlayer) {
        // Remembered so that OnDisable removes the listener from this same player even if
        // _mediaPlayer is changed in between.
        listenedPlayer_ = _mediaPlayer;
        listener_ = _mediaPlayer->addListener([this](eng::media::MediaPlayer&,
                                                     eng::media::MediaPlayerEvent event,
                                                     const std::string&) { onPlayerEvent(event); });
    }
}

void PreviewVideoPlayer::OnDisable() {
    if (listenedPlayer_) {
        listenedPlayer_->removeListener(listener_);
    }
    listenedPlayer_ = nullptr;
}

void PreviewVideoPlayer::onPlayerEvent(eng::media::MediaPlayerEvent event) {
    using Event = eng::media::MediaPlayerEvent;
    if (event == Event::Started) {
        eng::setActive(playBtn, false);
        isPlay = true;
    } else if (event == Event::FinishedPlaying) {
        eng::setActive(playBtn, true);
        isPlay = false;
        ended_ = true;
    } else if (event == Event::Error) {
        // The file is gone or damaged: the user gets the play button back instead of a
        // picture that never comes.
        eng::setActive(playBtn, true);
        isPlay = false;
        eng::platform::Services::toast().show("This video cannot be played");
    }
}

void PreviewVideoPlayer::Update() {
    if (PlayPauseKey::pressed()) {
        togglePause();
    }
    // The duration check also keeps the division below from dividing by zero while the length is
    // unknown.
    if (!isPlay || !_mediaPlayer || !_mediaPlayer->isReady() || _mediaPlayer->durationMs() <= 0) {
        return;
    }
    const double t = _mediaPlayer->currentTimeMs();
    const double d = _mediaPlayer->durationMs();
    // At 65000 ms of 150000 ms the slider gets about 0.433 and the text reads "1:05 / 2:30". The
    // clamp keeps a position past the end at 1.
    const float v = static_cast<float>(std::clamp(t / d, 0.0, 1.0));
    if (currentTimer) {
        currentTimer->setText(minutesAndSeconds(t) + " / " + minutesAndSeconds(d));
    }
    // Must be stored before setValue: if the slider reports its change at once, OnVideoSeekSlider
    // has to find both values equal, or the refresh would seek the video.
    _setVideoSeekSliderValue = v;
    if (_videoSeekSlider) {
        _videoSeekSlider->setValue(v);
    }
}

void PreviewVideoPlayer::registerType() {
    eng::Registry::instance()
        .add<PreviewVideoPlayer>("PreviewVideoPlayer")
        .field("playBtn", &PreviewVideoPlayer::playBtn)
        .field("_mediaPlayer", &PreviewVideoPlayer::_mediaPlayer)
        .field("_videoSeekSlider", &PreviewVideoPlayer::_videoSeekSlider)
        .field("currentTimer", &PreviewVideoPlayer::currentTimer)
        .field("controls", &PreviewVideoPlayer::controls)
        .method("backToPreview", &PreviewVideoPlayer::backToPreview)
        .method("playvideoOnClick", &PreviewVideoPlayer::playvideoOnClick)
        .method("togglePause", &PreviewVideoPlayer::togglePause)
        .method("share", &PreviewVideoPlayer::share)
        .method("OnVideoSeekSlider", &PreviewVideoPlayer::OnVideoSeekSlider)
        .method("OnVideoSliderDown", &PreviewVideoPlayer::OnVideoSliderDown)
        .method("OnVideoSliderUp", &PreviewVideoPlayer::OnVideoSliderUp);
}

}  // namespace zorvik
