#pragma once

#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIEvent.h"

namespace eng {
class Object;
}

namespace eng::ui {

// Scrolls a content rect inside a viewport by dragging and by the wheel. After a drag the
// content keeps moving with inertia, slowing by decelerationRate per second. At the ends the
// movement is elastic (the content may be pulled past the edge, rubber-band style, and springs
// back), clamped (it stops at the edge) or unrestricted. normalizedPosition is 0..1 per axis
// (0 = left / bottom). onValueChanged reports the normalized position whenever the content or
// the bounds moved.
class ScrollRect : public eng::Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<Object> content;
    // Empty: this object's rect is the viewport.
    Ref<Object> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    // Reference units per wheel notch: three lines of the app's body text (28-unit type with its
    // line spacing, about 40 units a line), as desktop wheels scroll.
    float scrollSensitivity = 120.0f;
    UIEvent<Vector2> onValueChanged;

    Vector2 velocity() const { return velocity_; }
    void setVelocity(Vector2 v) { velocity_ = v; }
    bool isDragging() const { return dragging_; }
    void stopMovement() { velocity_ = {}; }

    Vector2 normalizedPosition();
    void setNormalizedPosition(Vector2 position);
    float horizontalNormalizedPosition();
    float verticalNormalizedPosition();
    void setHorizontalNormalizedPosition(float value);
    void setVerticalNormalizedPosition(float value);

    Object& viewportObject() const;
    // The content and viewport bounds in the viewport's space (after the last update).
    Rect viewBounds() const { return viewBounds_; }
    Rect contentBounds() const { return contentBounds_; }

    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

    // Smoothly approaches target with a critically damped spring (used for the elastic return).
    static float smoothDamp(float current, float target, float& velocity, float smoothTime,
                            float deltaTime);
    // How far content pulled `overStretching` past an edge shows, for a view of viewSize.
    static float rubberDelta(float overStretching, float viewSize);

  private:
    void updateBounds();
    Vector2 calculateOffset(Vector2 delta) const;
    void setContentAnchoredPosition(Vector2 position);
    Vector2 contentPosition() const;
    void setNormalizedOnAxis(float value, int axis);
    float normalizedOnAxis(int axis);
    void reportIfChanged();

    Vector2 velocity_;
    bool dragging_ = false;
    bool scrolling_ = false;
    Vector2 pointerStartLocal_;
    Vector2 contentStartPosition_;
    Rect viewBounds_;
    Rect contentBounds_;
    Rect prevViewBounds_;
    Rect prevContentBounds_;
    Vector2 prevPosition_;
    bool hasPrev_ = false;
};

}  // namespace eng::ui
