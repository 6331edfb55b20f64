#pragma once

#include "engine/core/Component.h"

namespace zorvik {

// Beat detector of one beat-driven element. Every frame it compares the published level (the
// strength of the song's beat in this frame, see AudioSpectrum) with its own threshold: a rise
// above it is a beat when more than timeStep seconds of real time have passed since its previous
// beat. Subclasses move on OnBeat and ease back to rest in OnUpdate (calling the base step first).
class AudioSyncer : public eng::Component {
  public:
    // How strong a beat must be, on the song analysis's scale: 1 takes the beats a listener taps,
    // 2 only those twice as marked as the song's adaptive threshold, below 1 weaker onsets too.
    float bias = 1.0f;
    float timeStep = 0.15f;       // seconds that must pass between two beats (strictly more)
    float timeToBeat = 0.05f;     // seconds of the move to the beat pose (subclasses)
    float restSmoothTime = 2.0f;  // per second: how fast subclasses return to rest

    // Starts a beat: m_isBeat true, timer 0. Subclasses call this (or make the same two
    // assignments) and then start their motion, which clears m_isBeat when it ends.
    virtual void OnBeat();
    // The detection step, once per frame while the element is active and enabled.
    virtual void OnUpdate();

    void Update() override { OnUpdate(); }

    static constexpr float kDefaultTimeToBeat = 0.05f;
    // The duration of a beat motion: timeToBeat when it is a positive time. A bundle or effect
    // template that sets 0, a negative time or NaN would make the motion divide by it; such a
    // value is refused (logged once per detector) and the default used instead.
    float beatMotionTime();

  protected:
    float m_previousAudioValue = 0.0f;
    float m_audioValue = 0.0f;
    float m_timer = 0.0f;  // real seconds since the last beat (since creation before the first)
    bool m_isBeat = false;

  private:
    bool refusedTimeToBeat_ = false;
};

}  // namespace zorvik
