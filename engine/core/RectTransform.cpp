#include "engine/core/RectTransform.h"

#include <cmath>

#include "engine/core/Object.h"

namespace eng {
namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

}  // namespace

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition_ - sizeDelta_.scaled(pivot_);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition_ + sizeDelta_.scaled(Vector2::one() - pivot_);
}

void RectTransform::setOffsetMin(Vector2 v) {
    const Vector2 change = v - offsetMin();
    assign(sizeDelta_, sizeDelta_ - change);
    assign(anchoredPosition_, anchoredPosition_ + change.scaled(Vector2::one() - pivot_));
}

void RectTransform::setOffsetMax(Vector2 v) {
    const Vector2 change = v - offsetMax();
    assign(sizeDelta_, sizeDelta_ + change);
    assign(anchoredPosition_, anchoredPosition_ + change.scaled(pivot_));
}

void RectTransform::setSizeWithCurrentAnchors(int axis, float size) {
    const Vector2 anchorSize = anchorRect().size();
    Vector2 sizeDelta = sizeDelta_;
    if (axis == 0) {
        sizeDelta.x = size - anchorSize.x;
    } else {
        sizeDelta.y = size - anchorSize.y;
    }
    assign(sizeDelta_, sizeDelta);
}

Rect RectTransform::parentRect() const {
    const Object* parent = owner_->parent();
    return parent != nullptr ? parent->rectTransform().rect() : Rect{};
}

Rect RectTransform::anchorRect() const {
    const Rect p = parentRect();
    return {p.min + p.size().scaled(anchorMin_), p.min + p.size().scaled(anchorMax_)};
}

Vector2 RectTransform::anchorReference() const {
    const Rect a = anchorRect();
    return a.min + a.size().scaled(pivot_);
}

Vector3 RectTransform::localPosition() const {
    const Vector2 p = anchorReference() + anchoredPosition_;
    return {p.x, p.y, z_};
}

void RectTransform::setLocalPosition(Vector3 p) {
    assign(anchoredPosition_, p.xy() - anchorReference());
    assign(z_, p.z);
}

Vector3 RectTransform::position() const {
    const Object* parent = owner_->parent();
    const Vector3 local = localPosition();
    if (parent == nullptr) {
        return local;
    }
    const Vector2 world = parent->rectTransform().localToWorld().apply(local.xy());
    return {world.x, world.y, local.z};
}

void RectTransform::setPosition(Vector3 p) {
    const Object* parent = owner_->parent();
    if (parent == nullptr) {
        setLocalPosition(p);
        return;
    }
    const Vector2 local = parent->rectTransform().worldToLocal().apply(p.xy());
    setLocalPosition({local.x, local.y, p.z});
}

Rect RectTransform::rect() const {
    const Vector2 size = anchorRect().size() + sizeDelta_;
    const Vector2 min = -size.scaled(pivot_);
    return {min, min + size};
}

Affine2D RectTransform::localToParent() const {
    // Rotations about x and y tilt the plane away from the orthographic camera, which shows as a
    // shortening of the other axis (a 180-degree turn about y mirrors the object).
    const Vector2 tilt{std::cos(localEuler_.y * kDegreesToRadians),
                       std::cos(localEuler_.x * kDegreesToRadians)};
    const Vector2 scale = Vector2{localScale_.x, localScale_.y}.scaled(tilt);
    return Affine2D::translation(localPosition().xy()) * Affine2D::rotationDegrees(localEuler_.z) *
           Affine2D::scaling(scale);
}

Affine2D RectTransform::localToWorld() const {
    const Object* parent = owner_->parent();
    const Affine2D local = localToParent();
    return parent != nullptr ? parent->rectTransform().localToWorld() * local : local;
}

std::array<Vector3, 4> RectTransform::worldCorners() const {
    const Rect r = rect();
    const Affine2D m = localToWorld();
    const Vector3 z{0, 0, position().z};
    auto corner = [&](Vector2 p) { return Vector3{m.apply(p)} + z; };
    return {corner(r.min), corner({r.min.x, r.max.y}), corner(r.max), corner({r.max.x, r.min.y})};
}

void RectTransform::setRootRect(Rect r) {
    assign(anchorMin_, Vector2::zero());
    assign(anchorMax_, Vector2::zero());
    const Vector2 size = r.size();
    assign(sizeDelta_, size);
    // The anchor point is the parent rect's min corner, not the parent's origin.
    assign(anchoredPosition_, r.min + size.scaled(pivot_) - anchorRect().min);
}

}  // namespace eng
