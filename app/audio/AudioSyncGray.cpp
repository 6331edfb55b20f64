/*
 * Pulls an image effect's factor to beatScale on a beat and then sets it straight to 1. The
 * inherited per-frame step calls OnBeat, which stops a motion still running and starts a new one.
 * That one begins at the factor reached so far, so two close beats join without a jump.
 */
#include "app/audio/AudioSyncGray.h"

#include "app/audio/BeatLerp.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/ImageEffect.h"

namespace zorvik {

void AudioSyncGray::OnBeat() {
    m_isBeat = true;
    m_timer = 0.0f;
    if (!_effect) {
        m_isBeat = false;
        return;
    }
    stopRoutine("MoveToScale");
    startRoutine("MoveToScale", MoveToScale(beatScale));
}

eng::Routine AudioSyncGray::MoveToScale(float target) {
    const float initial = _effect ? _effect->effectFactor : target;
    float current = initial;
    float timer = 0.0f;
    const float duration = beatMotionTime();
    // The timer grows after the step: at 60 frames per second and 0.05 s, a move from 1 to 0
    // writes about 1, 0.67, 0.33 and 0.
    while (!beat::equal(current, target) && _effect) {
        current = beat::lerp(initial, target, timer / duration);
        timer += eng::Time::unscaledDeltaTime();
        _effect->effectFactor = current;
        co_await eng::nextFrame();
    }
    // The full effect again, not the target: the beat pose lasts only for the motion.
    if (_effect) {
        _effect->effectFactor = 1.0f;
    }
    m_isBeat = false;
}

void AudioSyncGray::registerType() {
    eng::Registry::instance()
        .add<AudioSyncGray>("AudioSyncGray")
        .inherits<AudioSyncer>()
        .field("beatScale", &AudioSyncGray::beatScale)
        .field("restScale", &AudioSyncGray::restScale)
        .field("_effect", &AudioSyncGray::_effect);
}

}  // namespace zorvik
