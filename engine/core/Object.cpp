#include "engine/core/Object.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/RenderInvalidation.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace eng {
namespace {

std::vector<Component*> snapshot(const std::vector<std::unique_ptr<Component>>& components) {
    std::vector<Component*> list;
    list.reserve(components.size());
    for (const auto& c : components) {
        list.push_back(c.get());
    }
    return list;
}

}  // namespace

Object::Object(std::string name) : name_(std::move(name)), rect_(*this) {}

Object::~Object() = default;

Object& Object::create(std::string name, Object* parent) {
    if (parent == nullptr) {
        Scene* scene = SceneManager::activeScene();
        if (scene == nullptr) {
            throw std::logic_error("Object::create('" + name +
                                   "') without a parent needs an active scene");
        }
        parent = &scene->root();
    }
    return parent->adoptChild(createDetached(std::move(name)));
}

std::unique_ptr<Object> Object::createDetached(std::string name) {
    return std::make_unique<Object>(std::move(name));
}

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o != nullptr; o = o->parent_) {
        if (!o->activeSelf_) {
            return false;
        }
    }
    return true;
}

void Object::setActive(bool active) {
    if (activeSelf_ == active || !isAlive()) {
        return;
    }
    activeSelf_ = active;
    RenderInvalidation::raise();
    const bool live = scene_ != nullptr && activeInHierarchy();
    if (liveInScene_ && !live) {
        propagateDeactivation();
    } else if (!liveInScene_ && live) {
        propagateActivation();
    }
}

void Object::propagateActivation() {
    liveInScene_ = true;
    for (Component* c : snapshot(components_)) {
        if (!liveInScene_) {
            return;  // a component deactivated its own object while waking up
        }
        if (!c->isAlive()) {
            continue;
        }
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        if (liveInScene_ && c->isAlive() && c->enabled_ && !c->enableCalled_) {
            c->enableCalled_ = true;
            c->OnEnable();
            if (!c->started_ && scene_ != nullptr) {
                scene_->requestStart(*c);
            }
        }
    }
    for (std::size_t i = 0; i < children_.size() && liveInScene_; ++i) {
        Object& child = *children_[i];
        if (child.activeSelf_ && !child.liveInScene_ && child.isAlive()) {
            child.propagateActivation();
        }
    }
}

void Object::propagateDeactivation() {
    liveInScene_ = false;
    for (Component* c : snapshot(components_)) {
        if (!c->isAlive()) {
            continue;
        }
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->OnDisable();
        }
        c->stopAllRoutines();
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        Object& child = *children_[i];
        if (child.liveInScene_) {
            child.propagateDeactivation();
        }
    }
}

void Object::setSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& child : children_) {
        child->setSceneRecursive(scene);
    }
}

std::unique_ptr<Object> Object::detachFromParent() {
    if (parent_ == nullptr) {
        return nullptr;
    }
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const std::unique_ptr<Object>& o) { return o.get() == this; });
    std::unique_ptr<Object> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    return self;
}

Object& Object::adoptChild(std::unique_ptr<Object> child, int index) {
    Object& ref = *child;
    if (ref.parent_ != nullptr) {
        throw std::logic_error("adoptChild: '" + ref.name_ + "' already has a parent");
    }
    ref.parent_ = this;
    ref.setSceneRecursive(scene_);
    const auto size = static_cast<int>(children_.size());
    const int at = (index < 0 || index > size) ? size : index;
    children_.insert(children_.begin() + at, std::move(child));
    RenderInvalidation::raise();
    if (liveInScene_ && ref.activeSelf_ && ref.isAlive()) {
        ref.propagateActivation();
    }
    return ref;
}

void Object::setParent(Object* newParent, bool worldPositionStays) {
    if (newParent == nullptr) {
        if (scene_ == nullptr) {
            throw std::logic_error("setParent: '" + name_ + "' is not in a scene");
        }
        newParent = &scene_->root();
    }
    if (newParent == parent_ || newParent == this || newParent->isDescendantOf(*this)) {
        return;
    }
    const Vector3 world = rect_.position();
    const bool wasLive = liveInScene_;
    std::unique_ptr<Object> self = detachFromParent();
    if (!self) {
        throw std::logic_error("setParent: '" + name_ + "' is a detached root");
    }
    parent_ = newParent;
    setSceneRecursive(newParent->scene_);
    newParent->children_.push_back(std::move(self));
    RenderInvalidation::raise();
    if (worldPositionStays) {
        rect_.setPosition(world);
    }
    const bool live = scene_ != nullptr && activeInHierarchy();
    if (wasLive && !live) {
        propagateDeactivation();
    } else if (!wasLive && live) {
        propagateActivation();
    }
}

int Object::siblingIndex() const {
    if (parent_ == nullptr) {
        return 0;
    }
    const auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

void Object::setSiblingIndex(int index) {
    if (parent_ == nullptr) {
        return;
    }
    auto& siblings = parent_->children_;
    const int last = static_cast<int>(siblings.size()) - 1;
    const int from = siblingIndex();
    const int to = std::clamp(index, 0, last);
    if (from == to) {
        return;
    }
    std::unique_ptr<Object> self = std::move(siblings[static_cast<std::size_t>(from)]);
    siblings.erase(siblings.begin() + from);
    siblings.insert(siblings.begin() + to, std::move(self));
    RenderInvalidation::raise();
}

void Object::setAsLastSibling() {
    if (parent_ != nullptr) {
        setSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
    }
}

Object* Object::find(std::string_view path) const {
    const Object* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) {
            continue;
        }
        const Object* next = nullptr;
        for (const auto& child : current->children_) {
            if (child->isAlive() && child->name_ == part) {
                next = child.get();
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        current = next;
    }
    return const_cast<Object*>(current);
}

Object* Object::findDeep(std::string_view name) const {
    for (const auto& child : children_) {
        if (!child->isAlive()) {
            continue;
        }
        if (child->name_ == name) {
            return child.get();
        }
        if (Object* found = child->findDeep(name)) {
            return found;
        }
    }
    return nullptr;
}

std::string Object::path() const {
    if (parent_ == nullptr) {
        return scene_ != nullptr ? "" : name_;
    }
    return parent_->path() + "/" + name_;
}

bool Object::isDescendantOf(const Object& ancestor) const {
    for (const Object* o = parent_; o != nullptr; o = o->parent_) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

void Object::attachComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = this;
    components_.push_back(std::move(component));
    if (!liveInScene_) {
        return;
    }
    c.awoken_ = true;
    c.Awake();
    if (liveInScene_ && c.isAlive() && c.enabled_ && !c.enableCalled_) {
        c.enableCalled_ = true;
        c.OnEnable();
        if (scene_ != nullptr) {
            scene_->requestStart(c);
        }
    }
}

void Object::destroyNow() {
    RenderInvalidation::raise();
    if (liveInScene_) {
        propagateDeactivation();
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        children_[i]->destroyNow();
    }
    for (Component* c : snapshot(components_)) {
        if (c->isAlive()) {
            if (c->awoken_) {
                c->OnDestroy();
            }
            if (scene_ != nullptr) {
                scene_->stopRoutines(*c, nullptr);
            }
            c->markDestroyed();
        }
    }
    markDestroyed();
}

void destroyImmediate(Object& object) {
    if (!object.isAlive()) {
        return;
    }
    object.destroyNow();
    Scene* scene = object.scene_;
    std::unique_ptr<Object> owned = object.detachFromParent();
    if (scene != nullptr && owned) {
        scene->bury(std::move(owned));
    }
    // A detached root is owned by whoever created it; it is now marked destroyed.
}

void destroy(Object& object) {
    if (object.scene() != nullptr) {
        object.scene()->scheduleDestroy(object);
    } else {
        destroyImmediate(object);
    }
}

void destroyImmediate(Component& component) {
    if (!component.isAlive()) {
        return;
    }
    Object& object = *component.object_;
    if (component.enableCalled_) {
        component.enableCalled_ = false;
        component.OnDisable();
    }
    if (component.awoken_) {
        component.OnDestroy();
    }
    if (object.scene_ != nullptr) {
        object.scene_->stopRoutines(component, nullptr);
    }
    component.markDestroyed();
    auto& list = object.components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<Component>& c) {
        return c.get() == &component;
    });
    if (it == list.end()) {
        return;
    }
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
    if (object.scene_ != nullptr) {
        object.scene_->bury(std::move(owned));
    }
}

void destroy(Component& component) {
    Object& object = component.gameObject();
    if (object.scene() != nullptr) {
        object.scene()->scheduleDestroy(component);
    } else {
        destroyImmediate(component);
    }
}

}  // namespace eng
