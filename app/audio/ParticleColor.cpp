/*
 * Copies the colour of the graphic on SyncColor's object onto the live particles in each
 * LateUpdate. The particles are read into a buffer kept between frames, recoloured there and
 * written back.
 */
#include "app/audio/ParticleColor.h"

#include <cmath>
#include <span>

#include "app/audio/AudioSyncColor.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/Graphic.h"

namespace zorvik {

namespace {

std::uint8_t toByte(float channel) {
    // Clamping first keeps the result within a byte; 0.5 becomes 127.5 and rounds to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

void ParticleColor::LateUpdate() {
    if (!system_) {
        system_ = getComponent<eng::render::ParticleSystem>();
    }
    if (!system_ || !SyncColor) {
        return;
    }
    const auto* overlay = SyncColor->gameObject().getComponent<eng::render::Graphic>();
    if (overlay == nullptr) {
        return;
    }
    const auto capacity = static_cast<std::size_t>(system_->maxParticles());
    // The buffer only grows, so frames with an unchanged capacity allocate nothing here.
    if (buffer_.size() < capacity) {
        buffer_.resize(capacity);
    }
    const int n = system_->getParticles(buffer_);
    color = overlay->color;
    const eng::Color quantised =
        eng::Color::fromBytes(toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a));
    for (int i = 0; i < n; ++i) {
        buffer_[static_cast<std::size_t>(i)].startColor = quantised;
    }
    // Only the first n entries were filled this frame; the rest of the buffer may hold old
    // particles and must not be written back.
    system_->setParticles(std::span(buffer_.data(), static_cast<std::size_t>(n)));
}

void ParticleColor::registerType() {
    eng::Registry::instance()
        .add<ParticleColor>("ParticleColor")
        .field("SyncColor", &ParticleColor::SyncColor);
}

}  // namespace zorvik
