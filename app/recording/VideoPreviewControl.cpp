/*
 * Keeps the preview's control panel in step with the player it takes from VideoPreviewScreen.
 * While enabled it listens to that player and forwards its events to the screen, which decides
 * what they mean. Update copies the playing time to the slider, the time texts and the buffered
 * bar, and skips this work while the panel is faded out. In the other direction, slider events go
 * to SeekSlider together with the value last set here and the flag for a scrub in progress.
 */
#include "app/recording/VideoPreviewControl.h"

#include <algorithm>

#include "app/recording/PlaybackTimeText.h"
#include "app/recording/SeekSlider.h"
#include "app/recording/VideoPreviewScreen.h"
#include "engine/core/Registry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace zorvik {

namespace {
// At or below this the panel is faded out and its texts are not kept up to date.
constexpr float kVisibleAlpha = 0.1f;
}  // namespace

void VideoPreviewControl::Awake() {
    if (!_instance) {
        _instance = this;
    }
    // The player is read from the screen's instance, so the screen's Awake has to run before this
    // one. Otherwise mediaPlayer stays unset, and OnEnable and Update do nothing with it.
    if (VideoPreviewScreen* screen = VideoPreviewScreen::_instance.get()) {
        mediaPlayer = screen->mediaPlayer;
    }
}

void VideoPreviewControl::OnEnable() {
    if (_bufferedSliderRect) {
        _bufferedSliderImage = _bufferedSliderRect->getComponent<eng::ui::Image>();
    }
    if (!mediaPlayer) {
        return;
    }
    // Remembers which player was given the listener. listener_ belongs to that player, so it must
    // be removed there even if mediaPlayer is pointed at another one later.
    listenedPlayer_ = mediaPlayer;
    listener_ = mediaPlayer->addListener(
        [](eng::media::MediaPlayer&, eng::media::MediaPlayerEvent event, const std::string&) {
            // The screen is looked up when the event arrives, so the listener holds no pointer to
            // a screen that may be gone by then.
            if (VideoPreviewScreen* screen = VideoPreviewScreen::_instance.get()) {
                screen->OnMediaPlayerEvent(event);
            }
        });
}

void VideoPreviewControl::stopListening() {
    if (listenedPlayer_) {
        listenedPlayer_->removeListener(listener_);
    }
    // Cleared so that OnDestroy, coming after OnDisable, does not remove the same listener twice.
    listenedPlayer_ = nullptr;
}

void VideoPreviewControl::OnDisable() {
    stopListening();
}

void VideoPreviewControl::OnDestroy() {
    stopListening();
}

void VideoPreviewControl::OnVideoSeekSlider() {
    SeekSlider::applyChange(mediaPlayer.get(), _videoSeekSlider.get(), _setVideoSeekSliderValue);
}

void VideoPreviewControl::OnVideoSliderDown() {
    // _wasPlayingOnScrub is handed to both press and release, so it has to keep its value between
    // the two events.
    SeekSlider::press(mediaPlayer.get(), _videoSeekSlider.get(), _setVideoSeekSliderValue,
                      _wasPlayingOnScrub);
}

void VideoPreviewControl::OnVideoSliderUp() {
    SeekSlider::release(mediaPlayer.get(), _wasPlayingOnScrub);
}

void VideoPreviewControl::setupVideoControlPanel() {
    if (VideoPreviewScreen* screen = VideoPreviewScreen::_instance.get()) {
        screen->setupVideoControlPanel();
    }
}

void VideoPreviewControl::Update() {
    if (canvasGroup) {
        // A faded panel lets taps through to the picture instead of its unseen buttons.
        canvasGroup->blocksRaycasts = canvasGroup->alpha > kVisibleAlpha;
    }
    // An alpha of exactly 0.1 counts as faded out. The duration test also protects the divisions
    // below and in updateBufferedBar from a zero length.
    if (!mediaPlayer || !canvasGroup || canvasGroup->alpha <= kVisibleAlpha ||
        mediaPlayer->durationMs() <= 0) {
        return;
    }
    const double t = mediaPlayer->currentTimeMs();
    const double d = mediaPlayer->durationMs();
    // At 30,000 ms of 120,000 ms this gives 0.25. The clamp keeps the slider within 0 to 1 if the
    // reported time runs past the duration.
    const float v = static_cast<float>(std::clamp(t / d, 0.0, 1.0));
    // Stored before the slider is moved, so if setValue raises a change event, OnVideoSeekSlider
    // already passes on the new value.
    _setVideoSeekSliderValue = v;
    if (_videoSeekSlider) {
        _videoSeekSlider->setValue(v);
    }
    if (startTime) {
        startTime->setText(minutesAndSeconds(t));
    }
    if (endTime) {
        endTime->setText(minutesAndSeconds(d));
    }
    updateBufferedBar(v);
}

void VideoPreviewControl::updateBufferedBar(float position) {
    // mediaPlayer is used unchecked here, and the duration is divided by below; both rely on the
    // tests Update makes before calling. When the player is not buffering, the bar keeps its last
    // shape.
    if (!_bufferedSliderRect || !mediaPlayer->isBuffering()) {
        return;
    }
    float start = 0.0f;
    float end = mediaPlayer->bufferingProgress();
    const double d = mediaPlayer->durationMs();
    // With no overall progress to show, the first buffered range is used instead: 15,000 to 45,000
    // ms of a 60,000 ms video gives 0.25 to 0.75.
    if (end <= 0.0f && mediaPlayer->bufferedRangeCount() > 0) {
        const eng::media::MediaPlayer::TimeRange range = mediaPlayer->bufferedRange(0);
        start = static_cast<float>(range.startMs / d);
        end = static_cast<float>(range.endMs / d);
    }
    eng::RectTransform& rect = _bufferedSliderRect->rectTransform();
    eng::Vector2 anchorMin = {0.0f, 0.0f};
    eng::Vector2 anchorMax = {1.0f, 1.0f};
    if (_bufferedSliderImage && _bufferedSliderImage->type == eng::ui::Image::Type::Filled) {
        _bufferedSliderImage->fillAmount = position;
    } else {
        // Anchors are fractions of the parent's width, so the bar covers just the stretch from
        // start to end.
        anchorMin.x = start;
        anchorMax.x = end;
    }
    rect.setAnchorMin(anchorMin);
    rect.setAnchorMax(anchorMax);
}

void VideoPreviewControl::registerType() {
    eng::Registry::instance()
        .add<VideoPreviewControl>("VideoPreviewControl")
        .field("_videoSeekSlider", &VideoPreviewControl::_videoSeekSlider)
        .field("_bufferedSliderRect", &VideoPreviewControl::_bufferedSliderRect)
        .field("startTime", &VideoPreviewControl::startTime)
        .field("endTime", &VideoPreviewControl::endTime)
        .field("canvasGroup", &VideoPreviewControl::canvasGroup)
        .method("OnVideoSeekSlider", &VideoPreviewControl::OnVideoSeekSlider)
        .method("OnVideoSliderDown", &VideoPreviewControl::OnVideoSliderDown)
        .method("OnVideoSliderUp", &VideoPreviewControl::OnVideoSliderUp)
        .method("setupVideoControlPanel", &VideoPreviewControl::setupVideoControlPanel);
}

}  // namespace zorvik
