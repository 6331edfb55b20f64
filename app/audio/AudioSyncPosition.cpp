#include "app/audio/AudioSyncPosition.h"

#include "app/audio/BeatLerp.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/ImageEffect.h"

namespace zorvik {

void AudioSyncPosition::OnBeat() {
    m_isBeat = true;
    m_timer = 0.0f;
    stopRoutine("MoveToScale");
    startRoutine("MoveToScale", MoveToScale(beatScale));
}

void AudioSyncPosition::OnUpdate() {
    AudioSyncer::OnUpdate();
    if (!m_isBeat && !onlyGray) {
        eng::RectTransform& rect = rectTransform();
        rect.setLocalPosition(beat::lerp(rect.localPosition(), restScale,
                                         restSmoothTime * eng::Time::unscaledDeltaTime()));
    }
}

eng::Routine AudioSyncPosition::MoveToScale(eng::Vector3 target) {
    const eng::Vector3 initial = rectTransform().localPosition();
    eng::Vector3 current = initial;
    float timer = 0.0f;
    while (!beat::equal(current, target)) {
        current = beat::lerp(initial, target, timer / timeToBeat);
        timer += eng::Time::unscaledDeltaTime();
        if (_effect) {
            if (flashing) {
                _effect->colorFactor = 0.0f;
            } else {
                _effect->effectFactor = 0.0f;
            }
        }
        if (!onlyGray) {
            rectTransform().setLocalPosition(current);
        }
        co_await eng::nextFrame();
    }
    if (_effect) {
        if (flashing) {
            _effect->colorFactor = 0.4f;
        } else {
            _effect->effectFactor = static_cast<float>(grayScaleVal);
        }
    }
    m_isBeat = false;
}

void AudioSyncPosition::registerType() {
    eng::Registry::instance()
        .add<AudioSyncPosition>("AudioSyncPosition")
        .inherits<AudioSyncer>()
        .field("flashing", &AudioSyncPosition::flashing)
        .field("beatScale", &AudioSyncPosition::beatScale)
        .field("restScale", &AudioSyncPosition::restScale)
        .field("grayScaleVal", &AudioSyncPosition::grayScaleVal)
        .field("onlyGray", &AudioSyncPosition::onlyGray)
        .field("_effect", &AudioSyncPosition::_effect);
}

}  // namespace zorvik
