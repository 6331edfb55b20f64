#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"

namespace eng {

class Scene;

// A scene object: a name, an active flag, a parent, ordered children, a 2D transform and owned
// components. The scene owns its objects and objects own their children and components. Lifecycle
// calls reach a component only while its object is part of a scene and active in the hierarchy.
class Object final : public Trackable {
  public:
    explicit Object(std::string name = "Object");
    ~Object() override;

    // Creates an object under parent (or under the active scene's root when parent is null).
    static Object& create(std::string name, Object* parent = nullptr);
    // An object outside any scene; lifecycle calls wait until it is adopted into one.
    static std::unique_ptr<Object> createDetached(std::string name);

    const std::string& name() const { return name_; }
    // Assigned into the name held, so renaming a recycled row to a name of no greater length
    // takes no allocation.
    void setName(std::string_view name) { name_.assign(name); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    Object* parent() const { return parent_; }
    Scene* scene() const { return scene_; }
    // Moves this object under newParent (null: the scene root). With worldPositionStays the pivot
    // keeps its world position; otherwise its local values are kept.
    void setParent(Object* newParent, bool worldPositionStays = true);
    // Takes ownership of a detached object and appends it (or inserts at index) as a child.
    Object& adoptChild(std::unique_ptr<Object> child, int index = -1);

    int childCount() const { return static_cast<int>(children_.size()); }
    Object& child(int index) const { return *children_.at(static_cast<std::size_t>(index)); }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();

    // A descendant by relative path "a/b/c" (direct children first at each step).
    Object* find(std::string_view path) const;
    // The first descendant (depth first, hierarchy order) with this name.
    Object* findDeep(std::string_view name) const;
    // Path from the scene root: "/Canvas/Editor/PlayBtn".
    std::string path() const;
    bool isDescendantOf(const Object& ancestor) const;

    RectTransform& rectTransform() { return rect_; }
    const RectTransform& rectTransform() const { return rect_; }

    template <typename T, typename... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        attachComponent(std::move(component));
        return ref;
    }
    Component& addComponent(std::unique_ptr<Component> component) {
        Component& ref = *component;
        attachComponent(std::move(component));
        return ref;
    }

    template <typename T>
    T* getComponent() const {
        for (const auto& c : components_) {
            if (c->isAlive()) {
                if (auto* typed = dynamic_cast<T*>(c.get())) {
                    return typed;
                }
            }
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> getComponents() const {
        std::vector<T*> found;
        for (const auto& c : components_) {
            if (c->isAlive()) {
                if (auto* typed = dynamic_cast<T*>(c.get())) {
                    found.push_back(typed);
                }
            }
        }
        return found;
    }
    // This object first, then descendants depth first; inactive ones only when asked.
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy()) {
            if (T* own = getComponent<T>()) {
                return own;
            }
        }
        for (const auto& c : children_) {
            if (c->isAlive()) {
                if (T* found = c->getComponentInChildren<T>(includeInactive)) {
                    return found;
                }
            }
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        collectInChildren<T>(found, includeInactive);
        return found;
    }
    template <typename T>
    T* getComponentInParent() const {
        for (const Object* o = this; o != nullptr; o = o->parent_) {
            if (T* found = o->getComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool isDestroyed() const { return !isAlive(); }

  private:
    friend class Scene;
    friend class Component;
    friend void destroyImmediate(Object& object);
    friend void destroyImmediate(Component& component);

    template <typename T>
    void collectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) {
            return;
        }
        for (T* c : getComponents<T>()) {
            found.push_back(c);
        }
        for (const auto& c : children_) {
            if (c->isAlive()) {
                c->collectInChildren<T>(found, includeInactive);
            }
        }
    }

    void attachComponent(std::unique_ptr<Component> component);
    std::unique_ptr<Object> detachFromParent();
    void setSceneRecursive(Scene* scene);
    // Lifecycle transitions of the subtree after its active-in-hierarchy state changed.
    void propagateActivation();
    void propagateDeactivation();
    void destroyNow();

    std::string name_;
    bool activeSelf_ = true;
    // Whether lifecycle calls consider this object live (attached to a scene and active).
    bool liveInScene_ = false;
    Object* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectTransform rect_;
};

// Destroys the object (with its children and components) at the end of the frame.
void destroy(Object& object);
// Destroys it now: its components get OnDisable and OnDestroy, every Ref to it tests false and it
// leaves the hierarchy at once. Its memory is released at the end of the frame, so code still
// running inside one of its components stays valid until then.
void destroyImmediate(Object& object);
void destroy(Component& component);
void destroyImmediate(Component& component);

// Shows or hides an object a field may not name (unset or destroyed); then nothing happens.
inline void setActive(const Ref<Object>& object, bool active) {
    if (Object* target = object.get()) {
        target->setActive(active);
    }
}

template <typename T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}

}  // namespace eng
