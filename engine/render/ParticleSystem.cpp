#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Affine2D.h"
#include "engine/core/Time.h"

namespace eng::render {
namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// A zero or negative duration means one endless cycle; a positive one is at least a millisecond,
// so a frame never loops through more than a few hundred cycles.
double cycleLength(float duration) {
    return duration > 0.0f ? std::max(1e-3, static_cast<double>(duration)) : 1e30;
}

}  // namespace

ParticleSystem::ParticleSystem() {
    raycastTarget = false;
    setMaxParticles(maxParticles_);
}

void ParticleSystem::setMaxParticles(int count) {
    maxParticles_ = std::max(0, count);
    if (particles_.size() > static_cast<std::size_t>(maxParticles_)) {
        particles_.resize(static_cast<std::size_t>(maxParticles_));
    }
    particles_.reserve(static_cast<std::size_t>(maxParticles_));
    quads_.reserve(static_cast<std::size_t>(maxParticles_));
}

void ParticleSystem::play() {
    if (state_ == State::Paused) {
        state_ = State::Playing;
        return;
    }
    if (state_ == State::Playing && emitting_) {
        return;
    }
    restart();
}

void ParticleSystem::restart() {
    random_.seed(randomSeed);
    cycleTime_ = 0.0;
    emitCarry_ = 0.0;
    emitting_ = true;
    state_ = State::Playing;
}

void ParticleSystem::pause() {
    if (state_ == State::Playing) {
        state_ = State::Paused;
    }
}

void ParticleSystem::resume() {
    if (state_ == State::Paused) {
        state_ = State::Playing;
    }
}

void ParticleSystem::stop() {
    emitting_ = false;
    clear();
    state_ = State::Stopped;
}

void ParticleSystem::stopEmitting() {
    emitting_ = false;
    if (particles_.empty()) {
        state_ = State::Stopped;
    }
}

void ParticleSystem::clear() {
    particles_.clear();
}

void ParticleSystem::emit(int count) {
    for (int i = 0; i < count; ++i) {
        spawn(0.0f);
    }
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) {
        play();
    }
}

void ParticleSystem::OnDisable() {
    stop();
}

void ParticleSystem::LateUpdate() {
    if (state_ == State::Playing) {
        simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
}

void ParticleSystem::simulate(float dt) {
    const float step = dt * std::max(0.0f, simulationSpeed);
    if (step <= 0.0f) {
        return;
    }
    advanceParticles(step);
    if (emitting_) {
        const double length = cycleLength(duration);
        double remaining = step;
        double offset = 0.0;  // seconds into this step at which the current piece starts
        while (remaining > 0.0) {
            const double end = std::min(cycleTime_ + remaining, length);
            emitOver(cycleTime_, end, static_cast<float>(step - offset));
            const double used = end - cycleTime_;
            remaining -= used;
            offset += used;
            if (end < length) {
                cycleTime_ = end;
                continue;
            }
            if (!looping) {
                cycleTime_ = length;
                emitting_ = false;
                break;
            }
            cycleTime_ = 0.0;
            if (used <= 0.0) {
                break;  // a cycle too short to advance; take the rest next frame
            }
        }
    }
    if (!emitting_ && particles_.empty() && state_ == State::Playing) {
        state_ = State::Stopped;
    }
}

void ParticleSystem::advanceParticles(float dt) {
    std::size_t i = 0;
    while (i < particles_.size()) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        move(p, dt, gravity);
        ++i;
    }
}

// Emits what falls in [from, to) of the cycle; ageAtFrom is how long before the end of the
// frame's step `from` lies, so each particle starts as far along as its emission moment allows.
void ParticleSystem::emitOver(double from, double to, float ageAtFrom) {
    const double span = to - from;
    if (rateOverTime > 0.0f && span > 0.0) {
        const double total = emitCarry_ + static_cast<double>(rateOverTime) * span;
        // A hair of slack so that, say, 10 per second over 30 steps of 1/30 s gives exactly 10.
        const double whole = std::floor(total + 1e-6);
        // Beyond the free room nothing would be emitted; the count stays bounded for any rate.
        const int count = static_cast<int>(std::min(whole, static_cast<double>(room())));
        for (int k = 1; k <= count; ++k) {
            const double at = (k - emitCarry_) / rateOverTime;
            spawn(ageAtFrom - static_cast<float>(std::max(0.0, at)));
        }
        emitCarry_ = std::max(0.0, total - whole);
    }
    emitBurstsIn(from, to, ageAtFrom);
}

void ParticleSystem::emitBurstsIn(double from, double to, float ageAtFrom) {
    for (const Burst& burst : bursts) {
        const int cycles = std::max(1, burst.cycles);
        const double interval = std::max(0.0f, burst.interval);
        // Only the repeats due in [from, to) are visited, however many cycles a burst has.
        double first = 0.0;
        if (interval > 0.0 && from > burst.time) {
            first = std::ceil((from - burst.time) / interval - 1e-9);
        }
        for (double k = first; k < cycles && room() > 0; ++k) {
            const double at = burst.time + k * interval;
            if (at >= to) {
                break;
            }
            if (at < from) {
                continue;
            }
            const float age = ageAtFrom - static_cast<float>(at - from);
            const int count = std::min(burst.count, room());
            for (int n = 0; n < count; ++n) {
                spawn(age);
            }
        }
    }
}

float ParticleSystem::random01() {
    // 24 random bits: every float in [0, 1) the same on every platform and library.
    return static_cast<float>(random_() >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::spawn(float preAge) {
    if (particles_.size() >= static_cast<std::size_t>(maxParticles_)) {
        return;
    }
    // A fixed number of draws in a fixed order per particle keeps runs reproducible.
    Particle p;
    p.lifetime = startLifetime.at(random01());
    const float speed = startSpeed.at(random01());
    p.size = startSize.at(random01());
    p.rotation = startRotation.at(random01());
    p.angularVelocity = rotationSpeed.at(random01());
    p.startColor = Color::lerp(startColor.min, startColor.max, random01());
    const float angle = (emitAngle + spreadAngle * (2.0f * random01() - 1.0f)) * kDegreesToRadians;
    p.position = {shapeSize.x * (random01() - 0.5f), shapeSize.y * (random01() - 0.5f)};
    p.velocity = Vector2{std::cos(angle), std::sin(angle)} * speed;
    const float age = std::max(0.0f, preAge);
    if (age >= p.lifetime) {
        return;
    }
    move(p, age, gravity);
    p.age = age;
    particles_.push_back(p);
}

void ParticleSystem::move(Particle& p, float dt, float gravity) {
    p.velocity.y -= gravity * dt;
    p.position += p.velocity * dt;
    p.rotation += p.angularVelocity * dt;
}

int ParticleSystem::getParticles(std::span<Particle> out) const {
    const std::size_t n = std::min(out.size(), particles_.size());
    std::copy_n(particles_.begin(), n, out.begin());
    return static_cast<int>(n);
}

void ParticleSystem::setParticles(std::span<const Particle> particles) {
    const std::size_t n = std::min(particles.size(), static_cast<std::size_t>(maxParticles_));
    particles_.assign(particles.begin(), particles.begin() + static_cast<std::ptrdiff_t>(n));
}

void ParticleSystem::render(Painter& painter) {
    if (particles_.empty()) {
        return;
    }
    const Texture* picture = sprite && sprite->texture && !sprite->texture->isDestroyed()
                                 ? sprite->texture.get()
                                 : nullptr;
    const float aspect = picture != nullptr ? sprite->aspect() : 1.0f;
    const Rect uv = picture != nullptr ? sprite->uv : Rect{{0, 0}, {1, 1}};
    const Color tint = drawColor();
    quads_.clear();
    for (const Particle& p : particles_) {
        const Affine2D transform = Affine2D::translation(p.position) *
                                   Affine2D::rotationDegrees(p.rotation) *
                                   Affine2D::scaling({p.size, p.size / aspect});
        quads_.push_back({transform, p.startColor * tint, uv});
    }
    painter.drawQuads(picture, quads_);
}

}  // namespace eng::render
