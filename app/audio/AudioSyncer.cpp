#include "app/audio/AudioSyncer.h"

#include "app/audio/AudioSpectrum.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <fmt/format.h>

#include <cmath>

namespace zorvik {

float AudioSyncer::beatMotionTime() {
    if (timeToBeat > 0.0f && std::isfinite(timeToBeat)) {
        return timeToBeat;
    }
    if (!refusedTimeToBeat_) {
        refusedTimeToBeat_ = true;
        eng::Log::warning(
            fmt::format("beat motion of '{}': timeToBeat {} is not a positive time; "
                        "using {} s",
                        gameObject().name(), timeToBeat, kDefaultTimeToBeat));
    }
    return kDefaultTimeToBeat;
}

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
