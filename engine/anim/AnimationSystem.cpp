/*
 * Keeps one list of enabled animated components for the whole program and advances those of one
 * scene per pass. Components may join or leave while the pass runs, because their events can run
 * other code. The list therefore only grows or gets null entries until the pass ends, and the
 * nulls are removed then.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace eng {

namespace {
// True while step walks the list; leave reads it to choose between nulling and erasing.
bool& stepping() {
    static bool inside = false;
    return inside;
}
}  // namespace

std::vector<AnimationSystem::Animated*>& AnimationSystem::members() {
    static std::vector<Animated*> list = [] {
        std::vector<Animated*> reserved;
        reserved.reserve(256);
        return reserved;
    }();
    return list;
}

void AnimationSystem::join(Animated& animated) {
    Scene::setAnimationPass(&AnimationSystem::step);
    auto& list = members();
    // Joining twice must not add a second entry, or the component would advance twice per frame.
    if (std::find(list.begin(), list.end(), &animated) == list.end()) {
        list.push_back(&animated);
    }
}

void AnimationSystem::leave(Animated& animated) {
    auto& list = members();
    auto it = std::find(list.begin(), list.end(), &animated);
    if (it == list.end()) {
        return;
    }
    if (stepping()) {
        *it = nullptr;  // compacted after the pass, so the pass's indices stay valid
    } else {
        list.erase(it);
    }
}

void AnimationSystem::step(Scene& scene) {
    auto& list = members();
    const float dt = Time::deltaTime();
    stepping() = true;
    // By index: an event may enable another animated component, which joins at the end.
    for (std::size_t i = 0; i < list.size(); ++i) {
        Animated* animated = list[i];
        if (animated == nullptr) {
            continue;
        }
        Component& component = animated->component();
        // The list spans scenes, so components of other scenes are passed over here and stay
        // joined.
        if (component.gameObject().scene() != &scene || !component.isActiveAndEnabled()) {
            continue;
        }
        animated->advance(dt);
    }
    stepping() = false;
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

int AnimationSystem::count() {
    return static_cast<int>(members().size());
}

}  // namespace eng
