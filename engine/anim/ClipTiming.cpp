#include "engine/anim/ClipTiming.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace eng {

float ClipTiming::localTime(double played, float length, WrapMode mode) {
    if (length <= 0.0f) {
        return 0.0f;
    }
    const double l = length;
    switch (mode) {
        case WrapMode::Once:
            return static_cast<float>(std::clamp(played, 0.0, l));
        case WrapMode::Loop: {
            const double m = std::fmod(played, l);
            return static_cast<float>(m < 0.0 ? m + l : m);
        }
        case WrapMode::PingPong: {
            double m = std::fmod(played, 2.0 * l);
            if (m < 0.0) {
                m += 2.0 * l;
            }
            return static_cast<float>(m <= l ? m : 2.0 * l - m);
        }
    }
    return 0.0f;
}

void ClipTiming::fireEvents(Object& target, const AnimationClip& clip, double from, double to,
                            WrapMode mode) {
    const auto& events = clip.events();
    if (events.empty() || !(to > from)) {
        return;
    }
    const double length = clip.length();
    if (mode == WrapMode::Once || length <= 0.0) {
        for (const AnimationEvent& event : events) {
            // An event on the last frame fires when playback reaches the end, even exactly.
            const bool atEnd = length > 0.0 && event.time >= length;
            const bool crossed =
                atEnd ? (from < length && to >= length) : (event.time >= from && event.time < to);
            if (crossed) {
                fire(target, event, clip);
                if (!target.isAlive()) {
                    return;
                }
            }
        }
        return;
    }
    // Each pass lays the events out again; ping-pong passes are there and back.
    const double period = mode == WrapMode::Loop ? length : 2.0 * length;
    // One pass early: an event at the very end of a pass sits where the next one begins.
    const double firstPass = std::max(0.0, std::floor(from / period) - 1.0);
    const double lastPass = std::min(std::floor(to / period), firstPass + maxPassesPerFrame);
    for (double pass = firstPass; pass <= lastPass; pass += 1.0) {
        const double start = pass * period;
        for (const AnimationEvent& event : events) {
            const double at = start + event.time;
            if (at >= from && at < to) {
                fire(target, event, clip);
                if (!target.isAlive()) {
                    return;
                }
            }
        }
        if (mode == WrapMode::Loop) {
            continue;
        }
        // The way back meets the events in reverse; the turning points were met on the way there.
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->time <= 0.0f || it->time >= length) {
                continue;
            }
            const double at = start + 2.0 * length - it->time;
            if (at >= from && at < to) {
                fire(target, *it, clip);
                if (!target.isAlive()) {
                    return;
                }
            }
        }
    }
}

void ClipTiming::fire(Object& target, const AnimationEvent& event, const AnimationClip& clip) {
    bool received = false;
    // By index: a handler may add components to the object.
    for (std::size_t i = 0; i < target.components().size(); ++i) {
        Component& component = *target.components()[i];
        if (!component.isAlive()) {
            continue;
        }
        const Registry::TypeInfo* type = Registry::instance().typeOf(component);
        const Registry::Method* method = type != nullptr ? type->findMethod(event.method) : nullptr;
        if (method != nullptr) {
            received = true;
            method->call(component, event.argument);
            if (!target.isAlive()) {
                return;
            }
        }
    }
    if (!received) {
        Log::warning("animation event \"" + event.method + "\" of clip \"" + clip.name() +
                     "\" has no receiver on \"" + target.name() + "\"");
    }
}

}  // namespace eng
