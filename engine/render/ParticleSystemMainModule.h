#pragma once

#include "engine/core/Ref.h"

namespace eng::render {

class ParticleSystem;

// A handle to the main settings of one particle system, taken once and kept by whoever drives
// the system (a beat motion changes its simulation speed every frame through it). It holds the
// system weakly: once the system is destroyed the handle reads the defaults and writes nothing.
class ParticleSystemMainModule {
  public:
    ParticleSystemMainModule() = default;
    explicit ParticleSystemMainModule(ParticleSystem& system);

    bool valid() const;

    float simulationSpeed() const;
    void setSimulationSpeed(float speed);
    int maxParticles() const;
    float duration() const;
    bool loop() const;

  private:
    Ref<ParticleSystem> system_;
};

}  // namespace eng::render
