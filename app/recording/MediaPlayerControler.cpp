/*
 * Ties a theme's video player to the shared FetchServerData controller in both directions.
 * startWithTemplate and stopWithTemplate drive the player; its Started and FinishedPlaying events
 * come back through one listener and drive the audio source, the play button, the animator and the
 * controller. OnEnable copies the animator and clip name from the controller and attaches the
 * listener, and forget undoes both.
 */
#include "app/recording/MediaPlayerControler.h"

#include "app/editor/FetchServerData.h"
#include "app/recording/BundleVideo.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"

namespace zorvik {

void MediaPlayerControler::playVideo() {
    if (FetchServerData* controller = FetchServerData::_instance.get()) {
        controller->playMusicPlayer();
    }
}

void MediaPlayerControler::pauseVideo() {
    FetchServerData* controller = FetchServerData::_instance.get();
    // A video that is paused or still opening is not playing, so the controller is left alone
    // then.
    if (controller != nullptr && mediaPlayer && mediaPlayer->isPlaying()) {
        controller->stopAllVideoActivity();
    }
}

void MediaPlayerControler::startWithTemplate() {
    if (!mediaPlayer) {
        return;
    }
    // The theme's bundle entry takes precedence over the path already set in the player.
    const std::string path = video ? video->path() : mediaPlayer->path();
    if (path.empty()) {
        return;
    }
    // A first start or a changed path opens the file with automatic start, so play is not called
    // here. The same path again only rewinds the open file, which spares opening it anew.
    if (path != opened_) {
        opened_ = path;
        mediaPlayer->setPath(path);
        mediaPlayer->open(path, true);
        return;
    }
    mediaPlayer->rewind();
    mediaPlayer->play();
}

void MediaPlayerControler::stopWithTemplate() {
    // Also while the file is still being opened: its automatic start must not come after the
    // template has stopped.
    if (mediaPlayer) {
        mediaPlayer->pause();
    }
}

void MediaPlayerControler::OnEnable() {
    if (FetchServerData* controller = FetchServerData::_instance.get()) {
        videoAnimator = controller->videoAnimator;
        m_ClipName = controller->m_ClipName;
    }
    // After a disable during recording the listener is still attached. Adding a second one here
    // would handle each event twice.
    if (mediaPlayer && !listenedPlayer_) {
        listenedPlayer_ = mediaPlayer;
        listener_ = mediaPlayer->addListener([this](eng::media::MediaPlayer&,
                                                    eng::media::MediaPlayerEvent event,
                                                    const std::string&) { onPlayerEvent(event); });
    }
}

void MediaPlayerControler::onPlayerEvent(eng::media::MediaPlayerEvent event) {
    if (event == eng::media::MediaPlayerEvent::Started) {
        onStarted();
    } else if (event == eng::media::MediaPlayerEvent::FinishedPlaying) {
        onFinished();
    }
}

void MediaPlayerControler::onStarted() {
    if (audSource) {
        audSource->Play();
    }
    eng::setActive(playBtn, false);
    if (FetchServerData* controller = FetchServerData::_instance.get()) {
        controller->BUTTON_PlayPause(false);
    }
    if (videoAnimator && !m_ClipName.empty()) {
        // onFinished leaves the animator disabled, so it is enabled again before the clip is
        // played from time 0.
        videoAnimator->setEnabled(true);
        videoAnimator->Play(m_ClipName, -1, 0.0f);
    }
}

void MediaPlayerControler::onFinished() {
    FetchServerData* controller = FetchServerData::_instance.get();
    // A template whose own video ends first ends its recording with it (only a wait otherwise).
    if (controller != nullptr) {
        controller->stopVideo();
    }
    if (audSource) {
        audSource->Stop();
    }
    if (videoAnimator) {
        videoAnimator->setEnabled(false);
    }
    eng::setActive(playBtn, true);
    if (controller != nullptr) {
        controller->BUTTON_PlayPause(true);
    }
}

void MediaPlayerControler::forget() {
    videoAnimator = nullptr;
    m_ClipName.clear();
    // The listener is removed from the player it was added to, even if mediaPlayer has been
    // reassigned since. The reference is null after the first call, so OnDestroy may follow
    // OnDisable without a second removal.
    if (listenedPlayer_) {
        listenedPlayer_->removeListener(listener_);
    }
    listenedPlayer_ = nullptr;
}

void MediaPlayerControler::OnDisable() {
    const FetchServerData* controller = FetchServerData::_instance.get();
    // Returning before forget keeps the animator and clip name as well as the listener; OnDestroy
    // releases them whatever the recording state.
    if (controller != nullptr && controller->isStartRecord) {
        return;
    }
    forget();
}

void MediaPlayerControler::OnDestroy() {
    forget();
}

void MediaPlayerControler::registerType() {
    eng::Registry::instance()
        .add<MediaPlayerControler>("MediaPlayerControler")
        .field("mediaPlayer", &MediaPlayerControler::mediaPlayer)
        .field("audSource", &MediaPlayerControler::audSource)
        .field("playBtn", &MediaPlayerControler::playBtn)
        .field("video", &MediaPlayerControler::video)
        .method("playVideo", &MediaPlayerControler::playVideo)
        .method("pauseVideo", &MediaPlayerControler::pauseVideo);
    BundleVideo::registerLoader();
}

}  // namespace zorvik
