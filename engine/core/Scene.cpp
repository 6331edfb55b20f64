#include "engine/core/Scene.h"

#include <exception>

#include "engine/core/Log.h"

namespace eng {
namespace {

std::string describeFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)), root_(std::make_unique<Object>("")) {
    root_->scene_ = this;
    root_->liveInScene_ = true;
}

Scene::~Scene() {
    // Everything gets its OnDisable and OnDestroy before memory goes away.
    while (root_->childCount() > 0) {
        destroyImmediate(root_->child(root_->childCount() - 1));
    }
    routines_.clear();
    buriedComponents_.clear();
    buriedObjects_.clear();
}

Object* Scene::findByPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    return path.empty() ? root_.get() : root_->find(path);
}

Object* Scene::findByName(std::string_view name) const {
    return root_->findDeep(name);
}

void Scene::runFrame(const std::function<void()>& render) {
    update();
    stepRoutines(RoutinePhase::Frame);
    animate();
    lateUpdate();
    if (render) {
        render();
    }
    routine_detail::setEndOfFramePhase(true);
    stepRoutines(RoutinePhase::EndOfFrame);
    routine_detail::setEndOfFramePhase(false);
    endFrame();
}

void Scene::update() {
    // Swapping with a kept vector keeps both capacities, so a steady frame does not allocate.
    starting_.clear();
    starting_.swap(pendingStart_);
    for (Ref<Component>& ref : starting_) {
        Component* c = ref.get();
        if (c == nullptr || c->started_) {
            continue;
        }
        if (!c->isActiveAndEnabled()) {
            continue;  // asked again when it is next enabled
        }
        c->started_ = true;
        c->Start();
    }

    updateScratch_.clear();
    collectUpdatable(*root_, updateScratch_);
    for (Component* c : updateScratch_) {
        // Memory of destroyed components lives until endFrame, so this check is safe.
        if (c->isAlive() && c->started_ && c->isActiveAndEnabled()) {
            c->Update();
        }
    }
}

namespace {
Scene::FramePass& animationPass() {
    static Scene::FramePass pass = nullptr;
    return pass;
}
}  // namespace

void Scene::setAnimationPass(FramePass pass) {
    animationPass() = pass;
}

void Scene::animate() {
    if (FramePass pass = animationPass()) {
        pass(*this);
    }
}

void Scene::lateUpdate() {
    updateScratch_.clear();
    collectUpdatable(*root_, updateScratch_);
    for (Component* c : updateScratch_) {
        if (c->isAlive() && c->started_ && c->isActiveAndEnabled()) {
            c->LateUpdate();
        }
    }
}

void Scene::collectUpdatable(Object& object, std::vector<Component*>& out) const {
    if (!object.liveInScene_) {
        return;
    }
    for (const auto& c : object.components_) {
        if (c->isAlive() && c->enabled_) {
            out.push_back(c.get());
        }
    }
    for (const auto& child : object.children_) {
        collectUpdatable(*child, out);
    }
}

bool Scene::addRoutine(Component& owner, std::string name, Routine routine) {
    if (!routine.valid()) {
        return false;
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->owner = Ref<Component>(owner);
    entry->name = std::move(name);
    entry->routine = std::move(routine);
    RoutineEntry& ref = *entry;
    routines_.push_back(std::move(entry));
    runEntry(ref, true);
    return true;
}

void Scene::runEntry(RoutineEntry& entry, bool starting) {
    entry.running = true;
    if (starting) {
        entry.routine.start();
    } else {
        entry.routine.step();
    }
    entry.running = false;
    if (entry.routine.done()) {
        if (auto failure = entry.routine.failure()) {
            const Component* owner = entry.owner.get();
            Log::error("routine '" + entry.name + "' on '" +
                       (owner != nullptr ? owner->gameObject().name() : std::string("?")) +
                       "' failed: " + describeFailure(failure));
        }
        entry.stopped = true;
    }
}

void Scene::stepRoutines(RoutinePhase phase) {
    // Routines started during this pass already ran to their first wait; they are not stepped.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineEntry& entry = *routines_[i];
        if (entry.stopped || entry.running) {
            continue;
        }
        if (!entry.owner) {
            entry.stopped = true;
            continue;
        }
        if (entry.routine.ready(phase)) {
            runEntry(entry, false);
        }
    }
    sweepRoutines();
}

void Scene::sweepRoutines() {
    std::erase_if(routines_,
                  [](const std::unique_ptr<RoutineEntry>& e) { return e->stopped && !e->running; });
}

void Scene::stopRoutines(const Component& owner, const std::string* name) {
    for (auto& entry : routines_) {
        if (entry->owner.get() == &owner && (name == nullptr || entry->name == *name)) {
            entry->stopped = true;
        }
    }
}

bool Scene::hasRoutine(const Component& owner, std::string_view name) const {
    for (const auto& entry : routines_) {
        if (!entry->stopped && entry->owner.get() == &owner && entry->name == name) {
            return true;
        }
    }
    return false;
}

std::size_t Scene::routineCount() const {
    std::size_t live = 0;
    for (const auto& entry : routines_) {
        live += entry->stopped ? 0 : 1;
    }
    return live;
}

void Scene::endFrame() {
    std::vector<Ref<Component>> components;
    components.swap(componentDestroyQueue_);
    for (Ref<Component>& ref : components) {
        if (Component* c = ref.get()) {
            destroyImmediate(*c);
        }
    }
    std::vector<Ref<Object>> objects;
    objects.swap(destroyQueue_);
    for (Ref<Object>& ref : objects) {
        if (Object* o = ref.get()) {
            destroyImmediate(*o);
        }
    }
    sweepRoutines();
    // Routine frames go before the memory of the components they point into.
    buriedComponents_.clear();
    buriedObjects_.clear();
}

}  // namespace eng
