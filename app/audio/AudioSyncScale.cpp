#include "app/audio/AudioSyncScale.h"

#include "app/audio/BeatLerp.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/ImageEffect.h"

namespace zorvik {

void AudioSyncScale::OnBeat() {
    m_isBeat = true;
    m_timer = 0.0f;
    stopRoutine("MoveToScale");
    startRoutine("MoveToScale", MoveToScale(beatScale));
}

void AudioSyncScale::OnUpdate() {
    AudioSyncer::OnUpdate();
    if (!m_isBeat && !onlyGray) {
        eng::RectTransform& rect = rectTransform();
        rect.setLocalScale(beat::lerp(rect.localScale(), restScale,
                                      restSmoothTime * eng::Time::unscaledDeltaTime()));
    }
}

eng::Routine AudioSyncScale::MoveToScale(eng::Vector3 target) {
    const eng::Vector3 initial = rectTransform().localScale();
    eng::Vector3 current = initial;
    float timer = 0.0f;
    while (!beat::equal(current, target)) {
        current = beat::lerp(initial, target, timer / timeToBeat);
        timer += eng::Time::unscaledDeltaTime();
        if (_effect) {
            if (flashing) {
                _effect->colorFactor = 0.4f;
            } else {
                _effect->effectFactor = 0.0f;
            }
        }
        if (!onlyGray) {
            rectTransform().setLocalScale(current);
        }
        co_await eng::nextFrame();
    }
    if (_effect) {
        if (flashing) {
            _effect->colorFactor = 0.0f;
        } else {
            _effect->effectFactor = static_cast<float>(grayScaleVal);
        }
    }
    m_isBeat = false;
}

void AudioSyncScale::registerType() {
    eng::Registry::instance()
        .add<AudioSyncScale>("AudioSyncScale")
        .inherits<AudioSyncer>()
        .field("flashing", &AudioSyncScale::flashing)
        .field("beatScale", &AudioSyncScale::beatScale)
        .field("restScale", &AudioSyncScale::restScale)
        .field("grayScaleVal", &AudioSyncScale::grayScaleVal)
        .field("onlyGray", &AudioSyncScale::onlyGray)
        .field("_effect", &AudioSyncScale::_effect);
}

}  // namespace zorvik
