/*
 * Applies the shared transform motions to an element's local position. The base step detects the
 * beat and calls OnBeat, which replaces a running motion with a new one towards beatScale.
 * m_isBeat links that motion to the ease towards restScale: it is true from the beat until the
 * motion ends.
 */
#include "app/audio/AudioSyncPosition.h"

#include "app/audio/TransformBeatMotion.h"
#include "engine/core/Registry.h"

namespace zorvik {
namespace {

// The two numbers are the colour factors for flashing: 0 during the motion, 0.4 after it.
const beat::TransformChannel kChannel{&eng::RectTransform::localPosition,
                                      &eng::RectTransform::setLocalPosition, 0.0f, 0.4f};

}  // namespace

void AudioSyncPosition::OnBeat() {
    m_isBeat = true;
    m_timer = 0.0f;
    stopRoutine("MoveToScale");
    startRoutine("MoveToScale", MoveToScale(beatScale));
}

void AudioSyncPosition::OnUpdate() {
    AudioSyncer::OnUpdate();
    beat::easeTransformToRest(*this, m_isBeat, kChannel);
}

eng::Routine AudioSyncPosition::MoveToScale(eng::Vector3 target) {
    return beat::moveTransform(*this, m_isBeat, kChannel, target);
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
