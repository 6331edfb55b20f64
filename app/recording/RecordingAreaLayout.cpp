/*
 * Sets the recording area's rect once, in Start.
 */
#include "app/recording/RecordingAreaLayout.h"

#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace zorvik {

void RecordingAreaLayout::Start() {
    eng::RectTransform& rect = gameObject().rectTransform();
    rect.setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.setPivot({0.5f, 0.5f});
    rect.setLocalEulerAngles({0.0f, 0.0f, 0.0f});
    // Offsets are measured from the anchors, here the parent's corners, so the rect is 760 wider
    // and 1350 taller: a 1000 by 2000 parent gives 1760 by 3350.
    rect.setOffsetMin({-380.0f, -675.0f});
    rect.setOffsetMax({380.0f, 675.0f});
}

void RecordingAreaLayout::registerType() {
    eng::Registry::instance().add<RecordingAreaLayout>("RecordingAreaLayout");
}

}  // namespace zorvik
