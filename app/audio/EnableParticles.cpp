/*
 * Ties a particle system to the SongPaused event. OnEnable subscribes, Start looks up the system,
 * and Enable turns each signal into a pause or a play.
 */
#include "app/audio/EnableParticles.h"

#include "app/editor/FetchServerData.h"
#include "engine/core/Registry.h"
#include "engine/render/ParticleSystem.h"

namespace zorvik {

void EnableParticles::Enable(bool isPaused) {
    eng::render::ParticleSystem* system = ps_.get();
    // Until Start has filled ps_, or when the object has no particle system, a signal is dropped
    // here.
    if (system == nullptr) {
        return;
    }
    if (isPaused) {
        system->pause();
    } else {
        system->play();
    }
}

void EnableParticles::OnEnable() {
    songPausedToken_ =
        FetchServerData::SongPaused.subscribe([this](bool paused) { Enable(paused); });
    listening_ = true;
}

void EnableParticles::Start() {
    ps_ = getComponent<eng::render::ParticleSystem>();
}

void EnableParticles::OnDisable() {
    // The flag keeps a token from being unsubscribed twice, or before OnEnable has obtained one.
    if (listening_) {
        FetchServerData::SongPaused.unsubscribe(songPausedToken_);
        listening_ = false;
    }
}

void EnableParticles::registerType() {
    eng::Registry::instance()
        .add<EnableParticles>("EnableParticles")
        .method("Enable", &EnableParticles::Enable);
}

}  // namespace zorvik
