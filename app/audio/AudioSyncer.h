#pragma once

#include "engine/core/Component.h"

namespace zorvik {

// Beat detector of one beat-driven element. Every frame it compares the published spectrum
// level with its own threshold: a crossing either way is a beat when more than timeStep seconds
// of real time have passed since its previous beat. Subclasses move on OnBeat and ease back to
// rest in OnUpdate (calling the base step first).
class AudioSyncer : public eng::Component {
  public:
    // Threshold on the published level. The default of 1 lies between a sustained bass line at
    // -12 dBFS (about 0.6) and a kick at -1 dBFS (1.1..2 in its loudest frame).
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

  protected:
    float m_previousAudioValue = 0.0f;
    float m_audioValue = 0.0f;
    float m_timer = 0.0f;  // real seconds since the last beat (since creation before the first)
    bool m_isBeat = false;
};

}  // namespace zorvik
