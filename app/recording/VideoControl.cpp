/*
 * Finds a video tile's player and button among its children, then lets taps start and pause the
 * video. Awake must run before Start, because Start attaches its listeners to what Awake found.
 * The finish listener sets IsFinish, which onTap reads, and Update pauses the video once after it
 * begins to move.
 */
#include "app/recording/VideoControl.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace zorvik {

namespace {
constexpr std::size_t kPlayerChild = 2;
constexpr std::size_t kButtonChild = 3;
}  // namespace

void VideoControl::Awake() {
    const auto& children = gameObject().children();
    // Testing the higher index covers both lookups: with 3 children, 3 <= 3 returns early, and
    // both refs stay unset, which the later methods check for.
    if (children.size() <= kButtonChild) {
        eng::Log::error("video tile " + gameObject().name() +
                        " needs its player on the third child and its button on the fourth");
        return;
    }
    mediaPlayer = children[kPlayerChild]->getComponent<eng::media::MediaPlayer>();
    button = children[kButtonChild]->getComponent<eng::ui::Button>();
}

void VideoControl::Start() {
    if (mediaPlayer) {
        listener_ = mediaPlayer->addListener([this](eng::media::MediaPlayer&,
                                                    eng::media::MediaPlayerEvent event,
                                                    const std::string&) {
            if (event == eng::media::MediaPlayerEvent::FinishedPlaying) {
                IsFinish = true;
            }
        });
    }
    if (button) {
        tap_ = button->onClick.addListener([this] { onTap(); });
        tapAttached_ = true;
    }
}

void VideoControl::Update() {
    // A time above 0 means playback has begun, so there is a picture to rest on. Clearing first
    // keeps this from pausing the video again after a tap starts it.
    if (first && mediaPlayer && mediaPlayer->currentTimeMs() > 0) {
        mediaPlayer->pause();
        first = false;
    }
}

void VideoControl::onTap() {
    if (!mediaPlayer) {
        return;
    }
    if (IsFinish) {
        mediaPlayer->play();
        IsFinish = false;
    } else if (mediaPlayer->isPlaying()) {
        mediaPlayer->pause();
    } else {
        mediaPlayer->play();
    }
}

void VideoControl::OnDestroy() {
    if (mediaPlayer) {
        mediaPlayer->removeListener(listener_);
    }
    if (button && tapAttached_) {
        button->onClick.removeListener(tap_);
    }
}

void VideoControl::registerType() {
    eng::Registry::instance()
        .add<VideoControl>("VideoControl")
        .method("onTap", &VideoControl::onTap);
}

}  // namespace zorvik
