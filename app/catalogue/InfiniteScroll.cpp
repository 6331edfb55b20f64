#include "app/catalogue/InfiniteScroll.h"

#include "app/catalogue/ScrollContent.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/ScrollRect.h"

namespace zorvik {

void InfiniteScroll::Start() {
    if (!scrollRect) {
        scrollRect = getComponent<eng::ui::ScrollRect>();
    }
    if (scrollRect && scrollContent) {
        scrollRect->vertical = scrollContent->Vertical();
        scrollRect->horizontal = !scrollContent->Vertical();
        scrollRect->movementType = eng::ui::ScrollRect::MovementType::Unrestricted;
    }
}

bool InfiniteScroll::vertical() const {
    return scrollContent && scrollContent->Vertical();
}

void InfiniteScroll::OnBeginDrag(eng::ui::PointerEventData& data) {
    lastDragPosition = data.position;
}

void InfiniteScroll::OnDrag(eng::ui::PointerEventData& data) {
    positiveDrag =
        vertical() ? lastDragPosition.y < data.position.y : lastDragPosition.x < data.position.x;
    lastDragPosition = data.position;
}

void InfiniteScroll::OnEndDrag(eng::ui::PointerEventData& /*data*/) {
    OnViewScroll();
}

void InfiniteScroll::OnScroll(eng::ui::PointerEventData& data) {
    positiveDrag = vertical() ? data.scrollDelta.y > 0.0f : data.scrollDelta.y < 0.0f;
}

void InfiniteScroll::OnViewScroll() {
    if (!scrollContent || scrollContent->gameObject().childCount() == 0) {
        return;
    }
    if (vertical()) {
        handleVerticalScroll();
    } else {
        handleHorizontalScroll();
    }
}

void InfiniteScroll::handleVerticalScroll() {
    wrapEdgeChild(true);
}

void InfiniteScroll::handleHorizontalScroll() {
    wrapEdgeChild(false);
}

void InfiniteScroll::wrapEdgeChild(bool alongY) {
    eng::Object& content = scrollContent->gameObject();
    const int last = content.childCount() - 1;
    eng::Object& candidate = content.child(positiveDrag ? last : 0);
    if (!reachedThreshold(candidate)) {
        // Written on every scroll step of the carousel, so it is a tracing line.
        eng::Log::debug("Didn't reach threshhold");
        return;
    }
    eng::Log::log("Reach threshold");
    const eng::Object& anchor = content.child(positiveDrag ? 0 : last);
    const eng::Vector3 a = anchor.rectTransform().localPosition();
    // One step of the layout's own pitch, so a wrapped item sits where the next one would.
    const float childSize = alongY ? scrollContent->ChildHeight() : scrollContent->ChildWidth();
    const float offset = childSize + scrollContent->ItemSpacing();
    const float moved = positiveDrag ? -offset : offset;
    eng::Vector3 p = candidate.rectTransform().localPosition();
    p.x = alongY ? a.x : a.x + moved;
    p.y = alongY ? a.y + moved : a.y;
    candidate.rectTransform().setLocalPosition(p);
    if (positiveDrag) {
        candidate.setAsFirstSibling();
    } else {
        candidate.setAsLastSibling();
    }
}

bool InfiniteScroll::reachedThreshold(const eng::Object& item) const {
    const eng::Vector3 itemPosition = item.rectTransform().position();
    const eng::Vector3 own = rectTransform().position();
    const float t = outOfBoundsThreshold;
    if (vertical()) {
        const float halfItem = scrollContent->ChildHeight() * 0.5f;
        const float halfView = scrollContent->Height() * 0.5f;
        return positiveDrag ? itemPosition.y - halfItem > own.y + halfView + t
                            : itemPosition.y + halfItem < own.y - halfView - t;
    }
    const float halfItem = scrollContent->ChildWidth() * 0.5f;
    const float halfView = scrollContent->Width() * 0.5f;
    return positiveDrag ? itemPosition.x - halfItem > own.x + halfView + t
                        : itemPosition.x + halfItem < own.x - halfView - t;
}

void InfiniteScroll::registerType() {
    eng::Registry::instance()
        .add<InfiniteScroll>("InfiniteScroll")
        .field("scrollContent", &InfiniteScroll::scrollContent)
        .field("outOfBoundsThreshold", &InfiniteScroll::outOfBoundsThreshold)
        .field("scrollRect", &InfiniteScroll::scrollRect)
        .method("OnViewScroll", &InfiniteScroll::OnViewScroll);
}

}  // namespace zorvik
