/*
 * Moves an object towards its target along an eased path of fixed duration. Start begins the first
 * move, and Update begins a new one when the target has shifted, then advances the current one.
 * Without a target both do nothing.
 */
#include "app/audio/Follow.h"

#include <algorithm>

#include "app/audio/BeatLerp.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace zorvik {

namespace {

// Fast at first, slowing towards the end: halfway through the time, 0.5 gives 0.75 of the
// distance.
float easeOutQuad(float t) {
    return 1.0f - (1.0f - t) * (1.0f - t);
}

}  // namespace

void Follow::beginMove(eng::Vector3 to) {
    start_ = gameObject().rectTransform().position();
    end_ = to;
    elapsed_ = 0.0f;
    moving_ = true;
}

void Follow::Start() {
    if (!target) {
        return;
    }
    lastTargetPosition_ = target->rectTransform().position();
    beginMove(lastTargetPosition_);
}

void Follow::Update() {
    if (!target) {
        return;
    }
    const eng::Vector3 now = target->rectTransform().position();
    // The restart comes before the step, so the new move already advances in this frame.
    if (!beat::equal(now, lastTargetPosition_)) {
        beginMove(now);
        lastTargetPosition_ = now;
    }
    if (!moving_) {
        return;
    }
    // Capped at the full duration, so t ends at exactly 1 and the object lands on end_ without
    // overshooting.
    elapsed_ = std::min(kMoveSeconds, elapsed_ + static_cast<float>(eng::Time::deltaTime()));
    const float t = easeOutQuad(elapsed_ / kMoveSeconds);
    gameObject().rectTransform().setPosition(start_ + (end_ - start_) * t);
    moving_ = elapsed_ < kMoveSeconds;
}

void Follow::registerType() {
    eng::Registry::instance().add<Follow>("Follow").field("target", &Follow::target);
}

}  // namespace zorvik
