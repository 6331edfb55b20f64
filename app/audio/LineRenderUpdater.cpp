#include "app/audio/LineRenderUpdater.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/LineRenderer.h"

namespace zorvik {

void LineRenderUpdater::Start() {
    if (!lineRenderer) {
        eng::Log::error("LineRenderUpdater on " + gameObject().path() +
                        " has no line to draw; it stays idle");
        return;
    }
    lineRenderer->positions.assign(linePos.size(), eng::Vector3::zero());
    lineRenderer->width = width;
}

// After the frame's movement, so the line passes through where the points are drawn. The line
// takes points in its own space; the points are followed in the world.
void LineRenderUpdater::LateUpdate() {
    if (!lineRenderer || lineRenderer->positions.size() != linePos.size()) {
        return;
    }
    const eng::Affine2D toLine = lineRenderer->gameObject().rectTransform().worldToLocal();
    for (std::size_t i = 0; i < linePos.size(); ++i) {
        if (const eng::Object* point = linePos[i].get()) {
            const eng::Vector3 world = point->rectTransform().position();
            lineRenderer->positions[i] = eng::Vector3(toLine.apply(world.xy()));
        }
    }
}

void LineRenderUpdater::registerType() {
    eng::Registry::instance()
        .add<LineRenderUpdater>("LineRenderUpdater")
        .field("linePos", &LineRenderUpdater::linePos)
        .field("lineRenderer", &LineRenderUpdater::lineRenderer)
        .field("width", &LineRenderUpdater::width);
}

}  // namespace zorvik
