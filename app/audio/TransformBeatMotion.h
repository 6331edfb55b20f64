#pragma once

#include "app/audio/BeatLerp.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/Vector3.h"
#include "engine/ui/ImageEffect.h"

namespace zorvik::beat {

// What the pulse (local scale) and the move (local position) of a beat member differ in: the
// transform value they drive and the colour factors of a flashing effect.
struct TransformChannel {
    eng::Vector3 (eng::RectTransform::*read)() const;
    void (eng::RectTransform::*write)(eng::Vector3);
    float colourDuringMotion;
    float colourAfterMotion;
};

// The effect steps of a beat motion: during it the colour factor (flashing) or the effect factor
// (otherwise) takes its beat value; at its end the rest value.
inline void setEffectStep(eng::ui::ImageEffect* effect, bool flashing, float colourFactor,
                          float effectFactor) {
    if (effect == nullptr) {
        return;
    }
    if (flashing) {
        effect->colorFactor = colourFactor;
    } else {
        effect->effectFactor = effectFactor;
    }
}

// The motion to a beat pose: from where the element is to target within timeToBeat, one step a
// frame, then the effect's rest values and the end of the beat state (isBeat, the member's own
// flag). The member outlives its routine (a component's routines stop with it), so it is taken
// by reference.
template <class Member>
eng::Routine moveTransform(Member& member, bool& isBeat, TransformChannel channel,
                           eng::Vector3 target) {
    eng::RectTransform& rect = member.rectTransform();
    const eng::Vector3 initial = (rect.*channel.read)();
    eng::Vector3 current = initial;
    float timer = 0.0f;
    const float duration = member.beatMotionTime();
    while (!equal(current, target)) {
        current = lerp(initial, target, timer / duration);
        timer += eng::Time::unscaledDeltaTime();
        setEffectStep(member._effect.get(), member.flashing, channel.colourDuringMotion, 0.0f);
        if (!member.onlyGray) {
            (rect.*channel.write)(current);
        }
        co_await eng::nextFrame();
    }
    setEffectStep(member._effect.get(), member.flashing, channel.colourAfterMotion,
                  static_cast<float>(member.grayScaleVal));
    isBeat = false;
}

// Between beats: the value glides towards restScale by restSmoothTime x frame time of the
// remaining distance.
template <class Member>
void easeTransformToRest(Member& member, bool isBeat, const TransformChannel& channel) {
    if (isBeat || member.onlyGray) {
        return;
    }
    eng::RectTransform& rect = member.rectTransform();
    (rect.*channel.write)(lerp((rect.*channel.read)(), member.restScale,
                               member.restSmoothTime * eng::Time::unscaledDeltaTime()));
}

}  // namespace zorvik::beat
