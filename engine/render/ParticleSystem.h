#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Graphic.h"
#include "engine/render/Painter.h"
#include "engine/render/ParticleSystemMainModule.h"
#include "engine/render/Sprite.h"

namespace eng::render {

// An emitter of small textured quads (confetti, sparks, bubbles) in its object's local space
// (reference units, y up), drawn with the object in hierarchy order.
//
// Emission: rateOverTime particles per second plus bursts at set times of each cycle of
// `duration` seconds (repeated while `looping`). Each particle draws its lifetime, speed, size,
// rotation, spin and colour from the ranges below, starts inside `shapeSize` around the pivot and
// flies in a direction within `spreadAngle` degrees of `emitAngle` (90: up); `gravity` pulls it
// down (units per second squared; negative values lift). Time runs `simulationSpeed` times as
// fast as game time.
//
// Deterministic: every random draw comes from one generator seeded with `randomSeed` whenever
// the system starts playing, in a fixed order per particle, so the same seed and the same frame
// steps give the same particles and the same pixels (exports are reproducible).
//
// The particle pool holds at most maxParticles(); it is reserved up front, so a playing system
// allocates nothing per frame. When the pool is full, emission waits for particles to die.
class ParticleSystem : public Graphic {
  public:
    // A value drawn uniformly between min and max (equal for a constant).
    struct Range {
        float min = 0.0f;
        float max = 0.0f;
        float at(float u) const { return min + (max - min) * u; }
    };
    // A colour drawn between two colours (one random position for all four channels).
    struct ColorRange {
        Color min = Color::white();
        Color max = Color::white();
    };
    // count particles at `time` seconds into each cycle, `cycles` times, `interval` apart.
    struct Burst {
        float time = 0.0f;
        int count = 0;
        int cycles = 1;
        float interval = 0.01f;
    };
    struct Particle {
        Vector2 position;
        Vector2 velocity;
        float rotation = 0.0f;         // degrees, counter-clockwise
        float angularVelocity = 0.0f;  // degrees per second
        float size = 1.0f;             // width in local units
        float age = 0.0f;
        float lifetime = 1.0f;
        Color startColor = Color::white();
    };
    ParticleSystem();

    // Main settings.
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    Range startLifetime{5.0f, 5.0f};
    Range startSpeed{100.0f, 100.0f};
    Range startSize{20.0f, 20.0f};
    Range startRotation{0.0f, 0.0f};
    Range rotationSpeed{0.0f, 0.0f};
    ColorRange startColor;
    float gravity = 0.0f;
    float simulationSpeed = 1.0f;
    bool useUnscaledTime = false;
    std::uint32_t randomSeed = 0;
    // Emission and shape.
    float rateOverTime = 10.0f;
    std::vector<Burst> bursts;
    Vector2 shapeSize;
    float emitAngle = 90.0f;
    float spreadAngle = 25.0f;
    // The picture of every particle (null: solid quads in the particle's colour). A tint other
    // than white colours the picture's shape.
    std::shared_ptr<Sprite> sprite;

    int maxParticles() const { return maxParticles_; }
    // Resizes the pool (the one moment the system allocates); live particles beyond the new
    // size are dropped.
    void setMaxParticles(int count);
    // The handle that drivers keep to change the main settings.
    ParticleSystemMainModule main() { return ParticleSystemMainModule(*this); }

    // Starts from the beginning when stopped (reseeded), resumes when paused.
    void play();
    // Freezes the particles where they are; they stay drawn.
    void pause();
    // Continues after pause (nothing otherwise).
    void resume();
    // Stops emitting and removes every particle.
    void stop();
    // Stops emitting; the live particles fly on until they expire, then the system stops.
    void stopEmitting();
    void clear();
    // Emits count particles now (as many as fit).
    void emit(int count);
    // Advances the simulation by dt seconds of game time (scaled by simulationSpeed), as a
    // frame does while playing.
    void simulate(float dt);

    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    bool isEmitting() const { return emitting_ && state_ != State::Stopped; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle.
    double cycleTime() const { return cycleTime_; }

    // Copies up to out.size() live particles into out; returns how many.
    int getParticles(std::span<Particle> out) const;
    // Replaces the live particles with these (at most maxParticles()).
    void setParticles(std::span<const Particle> particles);

    // With playOnAwake, an object that becomes active starts its system from the beginning; one
    // that becomes inactive stops and clears it.
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

  protected:
    void render(Painter& painter) override;

  private:
    enum class State { Stopped, Playing, Paused };

    float random01();
    void restart();
    void advanceParticles(float dt);
    void emitOver(double from, double to, float dt);
    void emitBurstsIn(double from, double to, float dt);
    void spawn(float preAge);
    static void move(Particle& p, float dt, float gravity);
    int room() const { return maxParticles_ - static_cast<int>(particles_.size()); }

    State state_ = State::Stopped;
    bool emitting_ = false;
    int maxParticles_ = 1000;
    double cycleTime_ = 0.0;
    double emitCarry_ = 0.0;
    std::mt19937 random_;
    std::vector<Particle> particles_;
    std::vector<TexturedQuad> quads_;
};

}  // namespace eng::render
