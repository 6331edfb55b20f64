#include "engine/ui/Rotator.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Time.h"

namespace eng::ui {

void Rotator::Update() {
    RectTransform& rect = gameObject().rectTransform();
    Vector3 angles = rect.localEulerAngles();
    // Kept within one turn so the angle never loses precision over a long wait.
    angles.z = std::fmod(angles.z + degreesPerSecond * Time::unscaledDeltaTime(), 360.0f);
    rect.setLocalEulerAngles(angles);
}

}  // namespace eng::ui
