#pragma once

#include <array>

#include "engine/core/Affine2D.h"
#include "engine/core/Rect.h"
#include "engine/core/RenderInvalidation.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace eng {

class Object;

// The 2D transform every object has. Units are reference pixels, y up. With P the parent's rect in
// the parent's local space (whose origin is the parent's pivot):
//   anchor rect A = P.min + anchorMin*P.size .. P.min + anchorMax*P.size
//   own rect      = A.min + offsetMin .. A.max + offsetMax   (so sizeDelta = offsetMax - offsetMin)
//   pivot point   = A.min + A.size*pivot + anchoredPosition  (the local position)
// Rotation and scale act around the pivot. Only anchors, pivot, anchoredPosition, sizeDelta and z
// are stored; offsets and local position are derived, so setting any one keeps the rest consistent.
class RectTransform {
  public:
    explicit RectTransform(Object& owner) : owner_(&owner) {}

    Object& object() const { return *owner_; }

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    // Every setter raises RenderInvalidation when the value really changes (layouts set the same
    // values every frame).
    void setAnchorMin(Vector2 v) { assign(anchorMin_, v); }
    void setAnchorMax(Vector2 v) { assign(anchorMax_, v); }
    void setAnchors(Vector2 min, Vector2 max) {
        assign(anchorMin_, min);
        assign(anchorMax_, max);
    }
    void setPivot(Vector2 v) { assign(pivot_, v); }
    void setAnchoredPosition(Vector2 v) { assign(anchoredPosition_, v); }
    void setSizeDelta(Vector2 v) { assign(sizeDelta_, v); }

    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void setOffsetMin(Vector2 v);
    void setOffsetMax(Vector2 v);

    // Size along one axis (0 = x, 1 = y) keeping the current anchors.
    void setSizeWithCurrentAnchors(int axis, float size);

    // Position of the pivot in the parent's local space; z is kept separately.
    Vector3 localPosition() const;
    void setLocalPosition(Vector3 p);
    // World position of the pivot.
    Vector3 position() const;
    void setPosition(Vector3 p);

    Vector3 localEulerAngles() const { return localEuler_; }
    void setLocalEulerAngles(Vector3 degrees) { assign(localEuler_, degrees); }
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(Vector3 s) { assign(localScale_, s); }

    // The object's rect in its own local space (origin at the pivot).
    Rect rect() const;
    Vector2 size() const { return rect().size(); }

    // Local space -> parent's local space, and local space -> world.
    Affine2D localToParent() const;
    Affine2D localToWorld() const;
    Affine2D worldToLocal() const { return localToWorld().inverse(); }
    Vector2 transformPoint(Vector2 local) const { return localToWorld().apply(local); }
    Vector2 inverseTransformPoint(Vector2 world) const { return worldToLocal().apply(world); }

    // Corners of the rect in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> worldCorners() const;

    // An object whose rect is fixed from outside (the canvas sizes itself to the screen).
    void setRootRect(Rect r);

  private:
    template <typename T>
    static void assign(T& field, const T& value) {
        if (!(field == value)) {
            field = value;
            RenderInvalidation::raise();
        }
    }

    Rect parentRect() const;
    Rect anchorRect() const;
    Vector2 anchorReference() const;

    Object* owner_;
    Vector2 anchorMin_ = Vector2::half();
    Vector2 anchorMax_ = Vector2::half();
    Vector2 pivot_ = Vector2::half();
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100.0f, 100.0f};
    float z_ = 0.0f;
    Vector3 localEuler_;
    Vector3 localScale_ = Vector3::one();
};

}  // namespace eng
