#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {

// One loaded scene: its object tree, the routines its components run, and the bookkeeping that
// makes destruction safe in the middle of a frame. Frame order (driven by runFrame):
//   Start of newly enabled components -> Update -> routines -> animation -> LateUpdate -> render ->
//   end-of-frame routines -> deferred destroys (and release of destroyed objects' memory).
class Scene {
  public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    // The invisible root; top-level objects are its children.
    Object& root() { return *root_; }
    const Object& root() const { return *root_; }

    // "/Canvas/Editor/PlayBtn" from the root.
    Object* findByPath(std::string_view path) const;
    // The first object with this name in hierarchy order, active or not.
    Object* findByName(std::string_view name) const;

    void runFrame(const std::function<void()>& render);

    // Phases, public so hosts and tests can drive a frame piece by piece.
    void update();
    void stepRoutines(RoutinePhase phase);
    // Samples animations (after the frame's routines, before LateUpdate).
    void animate();
    void lateUpdate();

    // The animation module installs its pass here; core itself knows nothing of animation.
    using FramePass = void (*)(Scene&);
    static void setAnimationPass(FramePass pass);
    void endFrame();

    std::size_t routineCount() const;

    // ---- used by Object and Component -------------------------------------------------------
    bool addRoutine(Component& owner, std::string name, Routine routine);
    // Stops the owner's routines with this name (all of them when name is null).
    void stopRoutines(const Component& owner, const std::string* name);
    bool hasRoutine(const Component& owner, std::string_view name) const;
    void requestStart(Component& component) { pendingStart_.emplace_back(component); }
    void scheduleDestroy(Object& object) { destroyQueue_.emplace_back(object); }
    void scheduleDestroy(Component& component) { componentDestroyQueue_.emplace_back(component); }
    void bury(std::unique_ptr<Object> object) { buriedObjects_.push_back(std::move(object)); }
    void bury(std::unique_ptr<Component> component) {
        buriedComponents_.push_back(std::move(component));
    }

  private:
    struct RoutineEntry {
        Ref<Component> owner;
        std::string name;
        Routine routine;
        bool stopped = false;
        bool running = false;
    };

    void runEntry(RoutineEntry& entry, bool starting);
    void sweepRoutines();
    void collectUpdatable(Object& object, std::vector<Component*>& out) const;

    std::string name_;
    std::unique_ptr<Object> root_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Component>> starting_;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<std::unique_ptr<Object>> buriedObjects_;
    std::vector<std::unique_ptr<Component>> buriedComponents_;
    std::vector<Component*> updateScratch_;
};

}  // namespace eng
