#pragma once

#include "app/audio/AudioSyncer.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystemMainModule.h"

namespace eng::render {
class ParticleSystem;
}  // namespace eng::render

namespace zorvik {

// Particles that hurry on the beat: each beat moves the system's simulation speed to beatScale
// within timeToBeat ("MoveToScale"); between beats it eases back to restScale. Adds an
// EnableParticles to its object when there is none, so the emitter pauses with the song.
class PartileSync : public AudioSyncer {
  public:
    eng::Ref<eng::render::ParticleSystem> ps;  // the system of the same object when not set
    float beatScale = 1.0f;
    float restScale = 1.0f;

    void Awake() override;
    void Start() override;
    void OnBeat() override;
    void OnUpdate() override;

    eng::Routine MoveToScale(float target);

    static void registerType();

  private:
    eng::render::ParticleSystemMainModule main_;  // taken when the component starts
};

}  // namespace zorvik
