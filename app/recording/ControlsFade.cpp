/*
 * Fades a set of canvas groups out together while a video plays. Update() advances a clock each
 * frame and, past the delay, lowers one shared alpha, which setAlpha() copies to the groups;
 * show() resets both clock and alpha.
 */
#include "app/recording/ControlsFade.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"

namespace zorvik {
namespace {
// Below this the controls count as gone (as the template preview's panel does).
constexpr float kVisibleAlpha = 0.1f;
}  // namespace

void ControlsFade::show() {
    sinceShown_ = 0.0f;
    setAlpha(1.0f);
}

bool ControlsFade::shown() const {
    return alpha_ > kVisibleAlpha;
}

void ControlsFade::OnEnable() {
    show();
}

void ControlsFade::Update() {
    const bool playing = mediaPlayer && mediaPlayer->isPlaying();
    if (!playing) {
        if (alpha_ < 1.0f) {
            show();  // paused or ended: the controls are what the user needs now
        }
        // Held at zero while nothing plays, so resumed playback gets the whole fadeDelay again.
        sinceShown_ = 0.0f;
        return;
    }
    sinceShown_ += eng::Time::deltaTime();
    if (sinceShown_ > fadeDelay && alpha_ > 0.0f) {
        // With fadeSeconds at 0.3, a frame of 0.03 s takes off 0.1, about ten frames in all; zero
        // or less hides the controls in one step.
        const float step = fadeSeconds > 0.0f ? eng::Time::deltaTime() / fadeSeconds : 1.0f;
        setAlpha(std::max(0.0f, alpha_ - step));
    }
}

void ControlsFade::setAlpha(float alpha) {
    // Stored before the loop because shown() reads it for the input flags.
    alpha_ = alpha;
    for (const eng::Ref<eng::ui::CanvasGroup>& group : groups) {
        if (group) {
            group->alpha = alpha;
            group->blocksRaycasts = shown();
            group->interactable = shown();
        }
    }
}

void ControlsFade::registerType() {
    eng::Registry::instance()
        .add<ControlsFade>("ControlsFade")
        .field("groups", &ControlsFade::groups)
        .field("mediaPlayer", &ControlsFade::mediaPlayer)
        .field("fadeDelay", &ControlsFade::fadeDelay)
        .field("fadeSeconds", &ControlsFade::fadeSeconds)
        .method("show", &ControlsFade::show);
}

}  // namespace zorvik
