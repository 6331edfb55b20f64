#include "engine/anim/AnimationBindings.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/render/Graphic.h"
#include "engine/render/Material.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace eng {

namespace {

[[noreturn]] void bindFailure(const AnimationClip& clip, const CurveBinding& binding,
                              const std::string& reason) {
    const std::string file = clip.source().empty() ? "clip \"" + clip.name() + "\"" : clip.source();
    throw std::runtime_error(file + ": " + (binding.jsonPath.empty() ? "/" : binding.jsonPath) +
                             ": " + reason);
}

// "localScale.y" -> ("localScale", 1); a property without a component gives axis -1.
std::pair<std::string_view, int> splitAxis(std::string_view property) {
    const std::size_t dot = property.rfind('.');
    if (dot == std::string_view::npos || dot + 2 != property.size()) {
        return {property, -1};
    }
    switch (property.back()) {
        case 'x':
        case 'r':
            return {property.substr(0, dot), 0};
        case 'y':
        case 'g':
            return {property.substr(0, dot), 1};
        case 'z':
        case 'b':
            return {property.substr(0, dot), 2};
        case 'a':
            return {property.substr(0, dot), 3};
        default:
            return {property, -1};
    }
}

Component* componentOfType(const Object& object, std::string_view type) {
    for (const auto& component : object.components()) {
        if (!component->isAlive()) {
            continue;
        }
        const Registry::TypeInfo* info = Registry::instance().typeOf(*component);
        if (info != nullptr && info->name == type) {
            return component.get();
        }
    }
    return nullptr;
}

float axisOf(Vector2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float axisOf(Vector3 v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}
Vector2 withAxis(Vector2 v, int axis, float value) {
    (axis == 0 ? v.x : v.y) = value;
    return v;
}
Vector3 withAxis(Vector3 v, int axis, float value) {
    (axis == 0 ? v.x : (axis == 1 ? v.y : v.z)) = value;
    return v;
}
float channelOf(Color c, int axis) {
    switch (axis) {
        case 0:
            return c.r;
        case 1:
            return c.g;
        case 2:
            return c.b;
        default:
            return c.a;
    }
}
Color withChannel(Color c, int axis, float value) {
    switch (axis) {
        case 0:
            c.r = value;
            break;
        case 1:
            c.g = value;
            break;
        case 2:
            c.b = value;
            break;
        default:
            c.a = value;
            break;
    }
    return c;
}

}  // namespace

AnimationBindings::Slot AnimationBindings::resolve(Object& root, const AnimationClip& clip,
                                                   const CurveBinding& binding) {
    Object* target = binding.path.empty() ? &root : root.find(binding.path);
    if (target == nullptr) {
        bindFailure(clip, binding,
                    "no object \"" + binding.path + "\" under \"" + root.name() + "\"");
    }
    Slot slot{};
    slot.object = target;
    const std::string& property = binding.property;
    const auto [base, axis] = splitAxis(property);
    const auto unknownProperty = [&]() -> Slot {
        bindFailure(clip, binding,
                    binding.type + " has no animatable property \"" + property + "\"");
    };

    if (binding.type == "GameObject") {
        if (property != "active") {
            unknownProperty();
        }
        slot.kind = Kind::Active;
        return slot;
    }
    if (binding.type == "RectTransform") {
        struct Named {
            std::string_view name;
            Kind kind;
            bool threeAxes;
        };
        static constexpr Named named[] = {
            {"localPosition", Kind::LocalPosition, true},
            {"anchoredPosition", Kind::AnchoredPosition, false},
            {"sizeDelta", Kind::SizeDelta, false},
            {"anchorMin", Kind::AnchorMin, false},
            {"anchorMax", Kind::AnchorMax, false},
            {"pivot", Kind::Pivot, false},
            {"localScale", Kind::LocalScale, true},
            {"localEulerAngles", Kind::LocalEuler, true},
        };
        if (property == "rotation") {
            slot.kind = Kind::LocalEuler;
            slot.axis = 2;
            return slot;
        }
        for (const Named& n : named) {
            if (n.name == base && axis >= 0 && axis <= (n.threeAxes ? 2 : 1) &&
                property.back() != 'r' && property.back() != 'g' && property.back() != 'b') {
                slot.kind = n.kind;
                slot.axis = axis;
                return slot;
            }
        }
        unknownProperty();
    }

    Component* component = componentOfType(*target, binding.type);
    if (component == nullptr) {
        if (Registry::instance().find(binding.type) == nullptr) {
            bindFailure(clip, binding, "no component type \"" + binding.type + "\"");
        }
        bindFailure(clip, binding,
                    "object \"" + target->name() + "\" has no " + binding.type + " component");
    }
    slot.component = component;
    auto* graphic = dynamic_cast<render::Graphic*>(component);
    if (graphic != nullptr && base == "color" && axis >= 0 && property.back() != 'x' &&
        property.back() != 'y' && property.back() != 'z') {
        slot.kind = Kind::GraphicColor;
        slot.axis = axis;
        return slot;
    }
    if (graphic != nullptr && property.starts_with("material.")) {
        if (!graphic->material) {
            bindFailure(clip, binding, "object \"" + target->name() + "\" has no material");
        }
        slot.kind = Kind::MaterialFloat;
        slot.materialProperty = property.substr(std::string_view("material.").size());
        return slot;
    }
    if (dynamic_cast<ui::CanvasGroup*>(component) != nullptr && property == "alpha") {
        slot.kind = Kind::GroupAlpha;
        return slot;
    }
    if (dynamic_cast<ui::Image*>(component) != nullptr && property == "fillAmount") {
        slot.kind = Kind::FillAmount;
        return slot;
    }
    const Registry::TypeInfo* info = Registry::instance().typeOf(*component);
    const Registry::Field* field = info != nullptr ? info->findField(property) : nullptr;
    if (field != nullptr && field->setFloat && field->getFloat) {
        slot.kind = Kind::FloatField;
        slot.field = field;
        return slot;
    }
    return unknownProperty();
}

void AnimationBindings::check(Object& root, const AnimationClip& clip) {
    for (const CurveBinding& binding : clip.curves()) {
        resolve(root, clip, binding);
    }
}

AnimationBindings::AnimationBindings(Object& root, const std::vector<const AnimationClip*>& clips) {
    for (const AnimationClip* clip : clips) {
        std::vector<BoundCurve> curves;
        std::vector<int> slots;
        for (const CurveBinding& binding : clip->curves()) {
            Slot slot = resolve(root, *clip, binding);
            if (slot.kind == Kind::MaterialFloat) {
                // The graphic gets a material of its own, so animating it leaves the others
                // that shared the material alone.
                auto* graphic = dynamic_cast<render::Graphic*>(slot.component.get());
                if (graphic->material.use_count() > 1) {
                    graphic->material = std::make_shared<render::Material>(*graphic->material);
                }
            }
            const int index = slotFor(std::move(slot));
            curves.push_back({&binding.curve, index});
            if (std::find(slots.begin(), slots.end(), index) == slots.end()) {
                slots.push_back(index);
            }
        }
        clips_.push_back(clip);
        clipCurves_.push_back(std::move(curves));
        clipSlots_.push_back(std::move(slots));
    }
    const std::size_t n = slots_.size();
    layerValue_.assign(n, 0.0f);
    layerWeight_.assign(n, 0.0f);
    layerReached_.reserve(n);
    pose_.assign(n, 0.0f);
    posed_.assign(n, 0);
}

int AnimationBindings::slotFor(Slot slot) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (s.kind == slot.kind && s.axis == slot.axis && s.object == slot.object.get() &&
            s.component == slot.component.get() && s.field == slot.field &&
            s.materialProperty == slot.materialProperty) {
            return static_cast<int>(i);
        }
    }
    slot.rest = read(slot);
    slots_.push_back(std::move(slot));
    return static_cast<int>(slots_.size() - 1);
}

int AnimationBindings::indexOf(const AnimationClip* clip) const {
    for (std::size_t i = 0; i < clips_.size(); ++i) {
        if (clips_[i] == clip) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void AnimationBindings::beginPose() {
    std::fill(posed_.begin(), posed_.end(), 0);
}

void AnimationBindings::beginLayer() {
    for (int slot : layerReached_) {
        layerValue_[static_cast<std::size_t>(slot)] = 0.0f;
        layerWeight_[static_cast<std::size_t>(slot)] = 0.0f;
    }
    layerReached_.clear();
}

void AnimationBindings::add(int clip, float time, float weight) {
    if (clip < 0 || weight <= 0.0f) {
        return;
    }
    for (const BoundCurve& bound : clipCurves_[static_cast<std::size_t>(clip)]) {
        const auto slot = static_cast<std::size_t>(bound.slot);
        if (layerWeight_[slot] == 0.0f) {
            layerReached_.push_back(bound.slot);
        }
        layerValue_[slot] += bound.curve->evaluate(time) * weight;
        layerWeight_[slot] += weight;
    }
}

void AnimationBindings::mergeLayer(const std::vector<int>* slots, float layerWeight,
                                   bool fillWithRest) {
    const auto fold = [&](int index) {
        const auto slot = static_cast<std::size_t>(index);
        const float weight = layerWeight_[slot];
        if (weight <= 0.0f && !fillWithRest) {
            return;
        }
        float value = 0.0f;
        if (fillWithRest && weight < 1.0f) {
            value = layerValue_[slot] + (1.0f - weight) * slots_[slot].rest;
        } else {
            value = layerValue_[slot] / weight;
        }
        if (posed_[slot] == 0) {
            pose_[slot] = value;
            posed_[slot] = 1;
        } else {
            pose_[slot] += (value - pose_[slot]) * std::clamp(layerWeight, 0.0f, 1.0f);
        }
    };
    if (slots != nullptr) {
        for (int slot : *slots) {
            fold(slot);
        }
    } else {
        for (int slot : layerReached_) {
            fold(slot);
        }
    }
}

void AnimationBindings::write() {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (posed_[i] != 0) {
            apply(slots_[i], pose_[i]);
        }
    }
}

float AnimationBindings::read(const Slot& slot) {
    Object* object = slot.object.get();
    if (object == nullptr) {
        return 0.0f;
    }
    const RectTransform& rect = object->rectTransform();
    Component* component = slot.component.get();
    switch (slot.kind) {
        case Kind::LocalPosition:
            return axisOf(rect.localPosition(), slot.axis);
        case Kind::AnchoredPosition:
            return axisOf(rect.anchoredPosition(), slot.axis);
        case Kind::SizeDelta:
            return axisOf(rect.sizeDelta(), slot.axis);
        case Kind::AnchorMin:
            return axisOf(rect.anchorMin(), slot.axis);
        case Kind::AnchorMax:
            return axisOf(rect.anchorMax(), slot.axis);
        case Kind::Pivot:
            return axisOf(rect.pivot(), slot.axis);
        case Kind::LocalScale:
            return axisOf(rect.localScale(), slot.axis);
        case Kind::LocalEuler:
            return axisOf(rect.localEulerAngles(), slot.axis);
        case Kind::Active:
            return object->activeSelf() ? 1.0f : 0.0f;
        case Kind::GroupAlpha:
            return component != nullptr ? static_cast<ui::CanvasGroup*>(component)->alpha : 0.0f;
        case Kind::GraphicColor:
            return component != nullptr
                       ? channelOf(static_cast<render::Graphic*>(component)->color, slot.axis)
                       : 0.0f;
        case Kind::FillAmount:
            return component != nullptr ? static_cast<ui::Image*>(component)->fillAmount : 0.0f;
        case Kind::MaterialFloat: {
            auto* graphic = static_cast<render::Graphic*>(component);
            return graphic != nullptr && graphic->material
                       ? graphic->material->getFloat(slot.materialProperty)
                       : 0.0f;
        }
        case Kind::FloatField:
            return component != nullptr ? slot.field->getFloat(*component) : 0.0f;
    }
    return 0.0f;
}

void AnimationBindings::apply(Slot& slot, float value) {
    Object* object = slot.object.get();
    if (object == nullptr) {
        return;  // destroyed while animated (a photo group released by the theme)
    }
    RectTransform& rect = object->rectTransform();
    Component* component = slot.component.get();
    switch (slot.kind) {
        case Kind::LocalPosition:
            rect.setLocalPosition(withAxis(rect.localPosition(), slot.axis, value));
            return;
        case Kind::AnchoredPosition:
            rect.setAnchoredPosition(withAxis(rect.anchoredPosition(), slot.axis, value));
            return;
        case Kind::SizeDelta:
            rect.setSizeDelta(withAxis(rect.sizeDelta(), slot.axis, value));
            return;
        case Kind::AnchorMin:
            rect.setAnchorMin(withAxis(rect.anchorMin(), slot.axis, value));
            return;
        case Kind::AnchorMax:
            rect.setAnchorMax(withAxis(rect.anchorMax(), slot.axis, value));
            return;
        case Kind::Pivot:
            rect.setPivot(withAxis(rect.pivot(), slot.axis, value));
            return;
        case Kind::LocalScale:
            rect.setLocalScale(withAxis(rect.localScale(), slot.axis, value));
            return;
        case Kind::LocalEuler:
            rect.setLocalEulerAngles(withAxis(rect.localEulerAngles(), slot.axis, value));
            return;
        case Kind::Active: {
            const bool active = value >= 0.5f;
            if (object->activeSelf() != active) {
                object->setActive(active);
            }
            return;
        }
        default:
            break;
    }
    if (component == nullptr) {
        return;
    }
    switch (slot.kind) {
        case Kind::GroupAlpha:
            static_cast<ui::CanvasGroup*>(component)->alpha = value;
            return;
        case Kind::GraphicColor: {
            auto* graphic = static_cast<render::Graphic*>(component);
            graphic->color = withChannel(graphic->color, slot.axis, value);
            return;
        }
        case Kind::FillAmount:
            static_cast<ui::Image*>(component)->fillAmount = value;
            return;
        case Kind::MaterialFloat: {
            auto* graphic = static_cast<render::Graphic*>(component);
            if (graphic->material) {
                graphic->material->setFloat(slot.materialProperty, value);
            }
            return;
        }
        case Kind::FloatField:
            slot.field->setFloat(*component, value);
            return;
        default:
            return;
    }
}

}  // namespace eng
