#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Object.h"
#include "engine/core/Time.h"

namespace eng::ui {
namespace {

float& at(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float at(const Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

}  // namespace

float ScrollRect::smoothDamp(float current, float target, float& velocity, float smoothTime,
                             float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = deltaTime > 0.0f ? (output - target) / deltaTime : 0.0f;
    }
    return output;
}

float ScrollRect::rubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f) {
        return 0.0f;
    }
    const float shown =
        (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize;
    return overStretching < 0.0f ? -shown : shown;
}

Object& ScrollRect::viewportObject() const {
    Object* v = viewport.get();
    return v != nullptr ? *v : gameObject();
}

void ScrollRect::OnEnable() {
    hasPrev_ = false;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    scrolling_ = false;
    velocity_ = {};
}

Vector2 ScrollRect::contentPosition() const {
    const Object* c = content.get();
    return c != nullptr ? c->rectTransform().anchoredPosition() : Vector2{};
}

void ScrollRect::setContentAnchoredPosition(Vector2 position) {
    Object* c = content.get();
    if (c == nullptr) {
        return;
    }
    const Vector2 current = c->rectTransform().anchoredPosition();
    if (!horizontal) {
        position.x = current.x;
    }
    if (!vertical) {
        position.y = current.y;
    }
    if (position != current) {
        c->rectTransform().setAnchoredPosition(position);
        updateBounds();
    }
}

void ScrollRect::updateBounds() {
    const Object& view = viewportObject();
    viewBounds_ = view.rectTransform().rect();
    const Object* c = content.get();
    if (c == nullptr) {
        contentBounds_ = {};
        return;
    }
    // The content's corners in the viewport's space.
    const Affine2D toView = view.rectTransform().worldToLocal() * c->rectTransform().localToWorld();
    const Rect r = c->rectTransform().rect();
    const Vector2 corners[4] = {toView.apply(r.min), toView.apply({r.min.x, r.max.y}),
                                toView.apply(r.max), toView.apply({r.max.x, r.min.y})};
    Rect bounds{corners[0], corners[0]};
    for (const Vector2& p : corners) {
        bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y)};
        bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y)};
    }
    // Content smaller than the view behaves as if it filled the view, placed by its pivot.
    const Vector2 pivot = c->rectTransform().pivot();
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = at(viewBounds_.size(), axis) - at(bounds.size(), axis);
        if (excess > 0.0f) {
            const float p = at(pivot, axis);
            at(bounds.min, axis) -= excess * p;
            at(bounds.max, axis) += excess * (1.0f - p);
        }
    }
    contentBounds_ = bounds;
}

Vector2 ScrollRect::calculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) {
        return offset;
    }
    const bool enabled[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!enabled[axis]) {
            continue;
        }
        const float min = at(contentBounds_.min, axis) + at(delta, axis);
        const float max = at(contentBounds_.max, axis) + at(delta, axis);
        // Horizontal content starts at the left edge, vertical content at the top edge.
        if (axis == 0) {
            if (min > viewBounds_.min.x) {
                offset.x = viewBounds_.min.x - min;
            } else if (max < viewBounds_.max.x) {
                offset.x = viewBounds_.max.x - max;
            }
        } else {
            if (max < viewBounds_.max.y) {
                offset.y = viewBounds_.max.y - max;
            } else if (min > viewBounds_.min.y) {
                offset.y = viewBounds_.min.y - min;
            }
        }
    }
    return offset;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (!isActiveAndEnabled()) {
        return;
    }
    updateBounds();
    pointerStartLocal_ = data.positionIn(viewportObject().rectTransform());
    contentStartPosition_ = contentPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging_ || !isActiveAndEnabled()) {
        return;
    }
    updateBounds();
    const Vector2 local = data.positionIn(viewportObject().rectTransform());
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    const Vector2 offset = calculateOffset(position - contentPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0.0f) {
            position.x -= rubberDelta(offset.x, viewBounds_.width());
        }
        if (offset.y != 0.0f) {
            position.y -= rubberDelta(offset.y, viewBounds_.height());
        }
    }
    setContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
    if (!isActiveAndEnabled()) {
        return;
    }
    updateBounds();
    Vector2 delta = data.scrollDelta;
    // A wheel turned away from the user moves the view up the content, i.e. the content down.
    delta.y = -delta.y;
    if (vertical && !horizontal) {
        if (std::abs(delta.x) > std::abs(delta.y)) {
            delta.y = delta.x;
        }
        delta.x = 0.0f;
    }
    if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) {
            delta.x = delta.y;
        }
        delta.y = 0.0f;
    }
    // Content that can move only sideways (a wide photo in a crop frame) takes the plain wheel
    // sideways too, as a mouse without a side wheel has nothing else to move it with.
    const float spareWidth = contentBounds_.width() - viewBounds_.width();
    const float spareHeight = contentBounds_.height() - viewBounds_.height();
    if (horizontal && vertical && spareWidth > 0.5f && spareHeight <= 0.5f && delta.x == 0.0f) {
        delta.x = delta.y;
        delta.y = 0.0f;
    }
    Vector2 position = contentPosition() + delta * scrollSensitivity;
    if (movementType == MovementType::Clamped) {
        position += calculateOffset(position - contentPosition());
    }
    setContentAnchoredPosition(position);
    scrolling_ = true;
}

void ScrollRect::LateUpdate() {
    if (content.get() == nullptr) {
        return;
    }
    updateBounds();
    const float dt = Time::unscaledDeltaTime();
    const Vector2 offset = calculateOffset({});
    if (!dragging_ && dt > 0.0f && (offset != Vector2{} || velocity_ != Vector2{})) {
        Vector2 position = contentPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float& speed = at(velocity_, axis);
            if (movementType == MovementType::Elastic && at(offset, axis) != 0.0f) {
                const float smoothTime = scrolling_ ? elasticity * 3.0f : elasticity;
                at(position, axis) =
                    smoothDamp(at(position, axis), at(position, axis) + at(offset, axis), speed,
                               smoothTime, dt);
                if (std::abs(speed) < 1.0f) {
                    speed = 0.0f;
                }
            } else if (inertia) {
                speed *= std::pow(decelerationRate, dt);
                if (std::abs(speed) < 1.0f) {
                    speed = 0.0f;
                }
                at(position, axis) += speed * dt;
            } else {
                speed = 0.0f;
            }
        }
        if (movementType == MovementType::Clamped) {
            updateBounds();
            const Vector2 delta = position - contentPosition();
            position += calculateOffset(delta);
        }
        setContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0.0f) {
        const Vector2 newVelocity = (contentPosition() - prevPosition_) / dt;
        velocity_ = Vector2::lerp(velocity_, newVelocity, std::min(1.0f, dt * 10.0f));
    }
    reportIfChanged();
    scrolling_ = false;
}

void ScrollRect::reportIfChanged() {
    const Vector2 position = contentPosition();
    if (hasPrev_ && viewBounds_ == prevViewBounds_ && contentBounds_ == prevContentBounds_ &&
        position == prevPosition_) {
        return;
    }
    hasPrev_ = true;
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    prevPosition_ = position;
    onValueChanged.invoke(normalizedPosition());
}

float ScrollRect::normalizedOnAxis(int axis) {
    updateBounds();
    const float contentSize = at(contentBounds_.size(), axis);
    const float viewSize = at(viewBounds_.size(), axis);
    const float hidden = contentSize - viewSize;
    if (hidden <= 0.0f) {
        return at(viewBounds_.min, axis) > at(contentBounds_.min, axis) ? 1.0f : 0.0f;
    }
    return (at(viewBounds_.min, axis) - at(contentBounds_.min, axis)) / hidden;
}

void ScrollRect::setNormalizedOnAxis(float value, int axis) {
    Object* c = content.get();
    if (c == nullptr) {
        return;
    }
    updateBounds();
    const float hidden = at(contentBounds_.size(), axis) - at(viewBounds_.size(), axis);
    const float wantedMin = at(viewBounds_.min, axis) - value * hidden;
    Vector2 position = contentPosition();
    at(position, axis) += wantedMin - at(contentBounds_.min, axis);
    if (std::abs(at(position, axis) - at(contentPosition(), axis)) > 0.01f) {
        c->rectTransform().setAnchoredPosition(position);
        at(velocity_, axis) = 0.0f;
        updateBounds();
    }
}

Vector2 ScrollRect::normalizedPosition() {
    return {normalizedOnAxis(0), normalizedOnAxis(1)};
}

void ScrollRect::setNormalizedPosition(Vector2 position) {
    setNormalizedOnAxis(position.x, 0);
    setNormalizedOnAxis(position.y, 1);
}

float ScrollRect::horizontalNormalizedPosition() {
    return normalizedOnAxis(0);
}

float ScrollRect::verticalNormalizedPosition() {
    return normalizedOnAxis(1);
}

void ScrollRect::setHorizontalNormalizedPosition(float value) {
    setNormalizedOnAxis(value, 0);
}

void ScrollRect::setVerticalNormalizedPosition(float value) {
    setNormalizedOnAxis(value, 1);
}

}  // namespace eng::ui
