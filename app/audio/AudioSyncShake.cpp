/*
 * Shakes an element on the beat by writing random local positions, and lets it glide home
 * afterwards. OnBeat restarts the shake routine and sets m_isBeat, which holds back the glide in
 * OnUpdate until the routine clears it. Both write the same local position, so without that flag
 * they would work against each other.
 */
#include "app/audio/AudioSyncShake.h"

#include "app/audio/BeatLerp.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/ImageEffect.h"

namespace zorvik {

namespace {
constexpr float kShakeDepth = -10.0f;
}  // namespace

void AudioSyncShake::OnBeat() {
    m_isBeat = true;
    m_timer = 0.0f;
    stopRoutine("MoveToScale");
    startRoutine("MoveToScale", MoveToScale(beatScale));
}

void AudioSyncShake::OnUpdate() {
    AudioSyncer::OnUpdate();
    if (!m_isBeat && !onlyGray) {
        eng::RectTransform& rect = rectTransform();
        // The step is a share of the remaining distance: with restSmoothTime 2 and a frame of 1/60
        // s it is about 3.3 percent. The clamp in lerp makes a frame of 0.5 s or longer land on
        // restScale exactly.
        rect.setLocalPosition(beat::lerp(rect.localPosition(), restScale,
                                         restSmoothTime * eng::Time::unscaledDeltaTime()));
    }
}

eng::Routine AudioSyncShake::MoveToScale(eng::Vector3 target) {
    const eng::Vector3 initial = rectTransform().localPosition();
    eng::Vector3 current = initial;
    float timer = 0.0f;
    const float duration = beatMotionTime();
    // current is never shown; it only measures when the time is up. A position that already equals
    // beatScale therefore ends the motion before the first jump.
    while (!beat::equal(current, target)) {
        // Absolute offsets: the element jumps around the layer's centre whatever its rest pose.
        const float u = randomUnit();
        // Each frame takes two draws, u before v; another number or order of draws changes the
        // repeatable sequence.
        const float v = randomUnit();
        rectTransform().setLocalPosition({u * magnitude, v * magnitude, kShakeDepth});
        current = beat::lerp(initial, target, timer / duration);
        timer += eng::Time::unscaledDeltaTime();
        setEffectFactors(0.0f);
        co_await eng::nextFrame();
    }
    setEffectFactors(static_cast<float>(grayScaleVal));
    m_isBeat = false;
}

void AudioSyncShake::setEffectFactors(float factor) {
    if (_effect) {
        _effect->effectFactor = factor;
    }
    for (const eng::Ref<eng::ui::ImageEffect>& effect : _effectArr) {
        if (effect) {
            effect->effectFactor = factor;
        }
    }
}

float AudioSyncShake::randomUnit() {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // The generator keeps its state between beats, so each shake continues the sequence instead of
    // repeating the last one.
    return unit(random_);
}

void AudioSyncShake::registerType() {
    eng::Registry::instance()
        .add<AudioSyncShake>("AudioSyncShake")
        .inherits<AudioSyncer>()
        .field("magnitude", &AudioSyncShake::magnitude)
        .field("beatScale", &AudioSyncShake::beatScale)
        .field("restScale", &AudioSyncShake::restScale)
        .field("grayScaleVal", &AudioSyncShake::grayScaleVal)
        .field("onlyGray", &AudioSyncShake::onlyGray)
        .field("_effect", &AudioSyncShake::_effect)
        .field("_effectArr", &AudioSyncShake::_effectArr);
}

}  // namespace zorvik
