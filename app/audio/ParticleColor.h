#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"

namespace zorvik {

class AudioSyncColor;

// Gives every live particle of its object's system the beat overlay's current colour, after the
// frame's other work, so the particles pulse with the overlay in the same frame.
class ParticleColor : public eng::Component {
  public:
    eng::Ref<AudioSyncColor> SyncColor;
    // The colour last applied.
    eng::Color color = eng::Color::white();

    void LateUpdate() override;

    static void registerType();

  private:
    eng::Ref<eng::render::ParticleSystem> system_;
    // Grows only when the system's maximum particle count does.
    std::vector<eng::render::ParticleSystem::Particle> buffer_;
};

}  // namespace zorvik
