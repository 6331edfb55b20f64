#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class Object;
namespace render {
class LineRenderer;
}  // namespace render
}  // namespace eng

namespace zorvik {

// Draws a line through moving objects: one point per entry of linePos, following each object
// every frame.
class LineRenderUpdater : public eng::Component {
  public:
    std::vector<eng::Ref<eng::Object>> linePos;
    eng::Ref<eng::render::LineRenderer> lineRenderer;
    float width = 4.0f;

    void Start() override;
    void LateUpdate() override;

    static void registerType();
};

}  // namespace zorvik
