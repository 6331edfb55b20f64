#include "engine/render/ParticleSystemMainModule.h"

#include "engine/render/ParticleSystem.h"

namespace eng::render {

ParticleSystemMainModule::ParticleSystemMainModule(ParticleSystem& system) : system_(system) {}

bool ParticleSystemMainModule::valid() const {
    return static_cast<bool>(system_);
}

float ParticleSystemMainModule::simulationSpeed() const {
    return system_ ? system_->simulationSpeed : 1.0f;
}

void ParticleSystemMainModule::setSimulationSpeed(float speed) {
    if (system_) {
        system_->simulationSpeed = speed;
    }
}

int ParticleSystemMainModule::maxParticles() const {
    return system_ ? system_->maxParticles() : 0;
}

float ParticleSystemMainModule::duration() const {
    return system_ ? system_->duration : 0.0f;
}

bool ParticleSystemMainModule::loop() const {
    return system_ && system_->looping;
}

}  // namespace eng::render
