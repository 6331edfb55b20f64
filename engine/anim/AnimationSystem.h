#pragma once

#include <vector>

namespace eng {

class Component;
class Scene;

// Steps every enabled Animator and Animation once per frame, between the frame's routines and
// LateUpdate, on game time. Components join when enabled and leave when disabled, so a disabled
// one keeps its pose. The pass is installed into the scene's frame the first time a component
// joins. Main thread only.
class AnimationSystem {
  public:
    // What the pass steps.
    class Animated {
      public:
        virtual ~Animated() = default;
        virtual void advance(float deltaTime) = 0;
        virtual Component& component() = 0;
    };

    static void join(Animated& animated);
    static void leave(Animated& animated);
    // The frame's pass over the scene's animated components.
    static void step(Scene& scene);
    static int count();

  private:
    static std::vector<Animated*>& members();
};

}  // namespace eng
