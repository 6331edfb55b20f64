/*
 * Applies the shared transform motions to an element's local scale. A beat restarts the motion
 * towards beatScale, and the per-frame step eases towards restScale. Both work through the same
 * channel, which names the getter and setter they use.
 */
#include "app/audio/AudioSyncScale.h"

#include "app/audio/TransformBeatMotion.h"
#include "engine/core/Registry.h"

namespace zorvik {
namespace {

const beat::TransformChannel kChannel{&eng::RectTransform::localScale,
                                      &eng::RectTransform::setLocalScale, 0.4f, 0.0f};

}  // namespace

void AudioSyncScale::OnBeat() {
    m_isBeat = true;
    m_timer = 0.0f;
    stopRoutine("MoveToScale");
    startRoutine("MoveToScale", MoveToScale(beatScale));
}

void AudioSyncScale::OnUpdate() {
    // The base step goes first because it may call OnBeat: a beat found in this frame has then set
    // m_isBeat before the ease is handed it.
    AudioSyncer::OnUpdate();
    beat::easeTransformToRest(*this, m_isBeat, kChannel);
}

eng::Routine AudioSyncScale::MoveToScale(eng::Vector3 target) {
    return beat::moveTransform(*this, m_isBeat, kChannel, target);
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
