#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/OcclusionPlan.h"
#include "engine/render/Painter.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

namespace eng::render {
namespace {

std::vector<Ref<Camera>>& enabledCameras() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}

}  // namespace

void Camera::OnEnable() {
    enabledCameras().emplace_back(this);
}

void Camera::OnDisable() {
    std::erase_if(enabledCameras(), [this](const Ref<Camera>& c) { return !c || c.get() == this; });
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> cameras;
    collectCameras(cameras);
    return cameras;
}

void Camera::collectCameras(std::vector<Camera*>& out) {
    out.clear();
    for (const Ref<Camera>& c : enabledCameras()) {
        if (!c || !c->isActiveAndEnabled()) {
            continue;
        }
        // Insertion keeps equal depths in enabling order without the buffer a stable sort
        // asks for; a scene has a handful of cameras.
        auto at =
            std::upper_bound(out.begin(), out.end(), c->depth,
                             [](float depth, const Camera* other) { return depth < other->depth; });
        out.insert(at, c.get());
    }
}

Camera* Camera::main() {
    const auto cameras = allCameras();
    return cameras.empty() ? nullptr : cameras.front();
}

Rect Camera::viewRect(Vector2 targetSize) const {
    if (orthographicSize <= 0.0f) {
        return {{0.0f, 0.0f}, Screen::size()};
    }
    const float aspect = targetSize.y > 0.0f ? targetSize.x / targetSize.y : 1.0f;
    const Vector2 centre = rectTransform().position().xy();
    const Vector2 half{orthographicSize * aspect, orthographicSize};
    return {centre - half, centre + half};
}

Affine2D Camera::worldToTarget(Vector2 targetSize) const {
    const Rect view = viewRect(targetSize);
    if (view.width() <= 0.0f || view.height() <= 0.0f) {
        return Affine2D::identity();
    }
    const float scale = std::max(targetSize.x / view.width(), targetSize.y / view.height());
    // Centre the view on the target, y flipped (world y up, pixel rows down).
    const Vector2 centre = view.center();
    return Affine2D::translation(targetSize * 0.5f) * Affine2D::scaling({scale, -scale}) *
           Affine2D::translation(-centre);
}

const Object* Camera::subtreeRoot() const {
    if (const Object* r = root.get()) {
        return r;
    }
    const Scene* scene = gameObject().scene();
    return scene != nullptr ? &scene->root() : nullptr;
}

void Camera::render(Texture& target, bool leaveOutHidden) const {
    if (target.isDestroyed()) {
        return;
    }
    CairoContextPtr cr(cairo_create(target.surface()));
    if (clearBackground) {
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        const Color c = backgroundColor;
        cairo_set_source_rgba(cr.get(), c.r, c.g, c.b, c.a);
        cairo_paint(cr.get());
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
    }
    if (const Object* subtree = subtreeRoot()) {
        const Vector2 size{static_cast<float>(target.width()), static_cast<float>(target.height())};
        const Affine2D worldToDevice = worldToTarget(size);
        thread_local OcclusionPlan plan;
        Painter painter(cr.get(), worldToDevice);
        if (leaveOutHidden) {
            plan.begin(target.width(), target.height());
            {
                Painter planner(worldToDevice);
                planner.recordOcclusion(plan);
                Renderer::renderSubtree(*subtree, planner);
            }
            plan.finish();
            painter.useOcclusionPlan(plan);
        }
        Renderer::renderSubtree(*subtree, painter);
    }
    cr.reset();
    target.apply();
}

std::shared_ptr<Texture> Camera::renderToTexture(int width, int height) const {
    auto target = Texture::create(width, height);
    render(*target);
    return target;
}

Vector3 Camera::worldToScreenPoint(Vector3 world) const {
    const Vector2 screen = Screen::size();
    const Vector2 pixel = worldToTarget(screen).apply(world.xy());
    return {pixel.x, screen.y - pixel.y, world.z};
}

Vector3 Camera::screenToWorldPoint(Vector3 screenPoint) const {
    const Vector2 screen = Screen::size();
    const Vector2 pixel{screenPoint.x, screen.y - screenPoint.y};
    const Vector2 world = worldToTarget(screen).inverse().apply(pixel);
    return {world.x, world.y, screenPoint.z};
}

}  // namespace eng::render
