#pragma once

#include <string>

#include "engine/core/Registry.h"

namespace eng {

// A call that a clip makes when its playback crosses `time`: the registered method `method` on
// every component of the animated object that has one, with the event's argument (a string, a
// float or an int as written, or none).
struct AnimationEvent {
    float time = 0.0f;
    std::string method;
    Registry::Argument argument;
};

}  // namespace eng
