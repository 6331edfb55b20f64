#include "app/audio/AudioSyncer.h"

#include "app/audio/AudioSpectrum.h"
#include "engine/core/Time.h"

namespace zorvik {

void AudioSyncer::OnBeat() {
    m_isBeat = true;
    m_timer = 0.0f;
}

void AudioSyncer::OnUpdate() {
    m_previousAudioValue = m_audioValue;
    m_audioValue = AudioSpectrum::spectrumValue();

    // The level is a beat's strength on the frame that plays it and 0 between beats, so a rise
    // above the threshold is one beat. A level equal to the threshold counts as below it.
    if (m_previousAudioValue <= bias && m_audioValue > bias && m_timer > timeStep) {
        OnBeat();
    }
    // Real time, so a paused game (time scale 0) does not stop the detectors.
    m_timer += eng::Time::unscaledDeltaTime();
}

}  // namespace zorvik
