#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace eng::render {
class ParticleSystem;
}  // namespace eng::render

namespace zorvik {

// Pauses the particle system of its object while the preview's song is stopped and lets it play
// on when the song plays (FetchServerData::SongPaused), while its object is active.
class EnableParticles : public eng::Component {
  public:
    // true pauses the system, false plays it; without a particle system nothing happens.
    void Enable(bool isPaused);

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    eng::render::ParticleSystem* particleSystem() const { return ps_.get(); }

    static void registerType();

  private:
    eng::Ref<eng::render::ParticleSystem> ps_;
    eng::Event<bool>::Token songPausedToken_ = 0;
    bool listening_ = false;
};

}  // namespace zorvik
