/*
 * Keeps a bar in step with a video player, in both directions. Each Update divides the player's
 * current frame by its frame count and turns that share into the fill, the marker's position and
 * the time text. A press or drag goes the other way, from the pointer's place on the bar to a
 * frame number. The bar stores no position of its own, so a jump shows up once a later Update
 * reads the player again.
 */
#include "app/recording/VideoProgressBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"

namespace zorvik {

namespace {

// "mm:ss": whole minutes, and the seconds within the minute rounded.
std::string clockText(double seconds) {
    // A length divided by a zero frame rate arrives here as infinity or NaN; it is shown as zero,
    // as negative times are.
    seconds = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    const auto minutes = static_cast<long long>(std::floor(seconds / 60.0));
    const auto rest = static_cast<long long>(std::lround(std::fmod(seconds, 60.0)));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", minutes, rest);
    return text;
}

}  // namespace

void VideoProgressBar::Awake() {
    if (!progress) {
        // progress is not a registered field, so unless code has set it already it is the Image on
        // the bar's own object.
        progress = gameObject().getComponent<eng::ui::Image>();
    }
}

void VideoProgressBar::Update() {
    // Without frames there is no share to compute, and the check also keeps the division below
    // from dividing by zero. The widgets then keep what they last showed.
    if (!videoPlayer || videoPlayer->frameCount() <= 0) {
        return;
    }
    const long long frames = videoPlayer->frameCount();
    const float p = static_cast<float>(videoPlayer->currentFrame()) / static_cast<float>(frames);
    if (progress) {
        progress->fillAmount = p;
    }
    if (edgeRect) {
        const float width = gameObject().rectTransform().rect().width();
        eng::RectTransform& edge = edgeRect->rectTransform();
        // Frame 150 of 600 gives p = 0.25; on a bar 400 wide with a margin of 20 the marker goes
        // to x = 80. Its y is kept.
        edge.setLocalPosition({p * width - EdgeMargin, edge.localPosition().y, 0.0f});
    }
    if (videoTimer) {
        const double total = static_cast<double>(frames) / videoPlayer->frameRate();
        videoTimer->setText(clockText(videoPlayer->currentTimeMs() / 1000.0) + " / " +
                            clockText(total));
    }
}

void VideoProgressBar::OnPointerDown(eng::ui::PointerEventData& data) {
    seekTo(data);
}

void VideoProgressBar::OnDrag(eng::ui::PointerEventData& data) {
    seekTo(data);
}

void VideoProgressBar::seekTo(const eng::ui::PointerEventData& data) {
    if (!videoPlayer) {
        return;
    }
    const eng::RectTransform& rect = gameObject().rectTransform();
    const eng::Rect r = rect.rect();
    // A bar that has no width yet would divide by zero below.
    if (r.width() <= 0.0f) {
        return;
    }
    const eng::Vector2 local = data.positionIn(rect);
    // Local x counts from the rect's origin, so the left edge is subtracted first: in a rect from
    // -200 to 200, x = 100 gives 300 / 400 = 0.75. The clamp holds a drag that leaves the bar at
    // its ends.
    const float p = std::clamp((local.x - r.min.x) / r.width(), 0.0f, 1.0f);
    if (!videoPlayer->isPlaying()) {
        videoPlayer->play();
        eng::setActive(playBtn, false);
    }
    videoPlayer->jumpToFrame(
        static_cast<long long>(static_cast<double>(videoPlayer->frameCount()) * p));
}

// Clears the text and the fill at once. Update writes both again as long as the player reports
// frames, so the cleared state lasts only once it has none.
void VideoProgressBar::onBackToPrievew() {
    if (videoTimer) {
        videoTimer->setText("00:00 / 00:00");
    }
    if (progress) {
        progress->fillAmount = 0.0f;
    }
}

void VideoProgressBar::registerType() {
    eng::Registry::instance()
        .add<VideoProgressBar>("VideoProgressBar")
        .field("videoPlayer", &VideoProgressBar::videoPlayer)
        .field("videoTimer", &VideoProgressBar::videoTimer)
        .field("edgeRect", &VideoProgressBar::edgeRect)
        .field("playBtn", &VideoProgressBar::playBtn)
        .field("EdgeMargin", &VideoProgressBar::EdgeMargin)
        .method("onBackToPrievew", &VideoProgressBar::onBackToPrievew);
}

}  // namespace zorvik
