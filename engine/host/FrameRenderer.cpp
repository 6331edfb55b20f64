#include "engine/host/FrameRenderer.h"

#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace eng::host {
namespace {

void renderWithoutCamera(const Scene& scene, render::Texture& frame) {
    render::CairoContextPtr cr(cairo_create(frame.surface()));
    cairo_set_source_rgb(cr.get(), 0.0, 0.0, 0.0);
    cairo_paint(cr.get());
    // World y grows upwards, pixel rows downwards.
    const auto height = static_cast<float>(frame.height());
    const Affine2D worldToDevice =
        Affine2D::translation({0.0f, height}) * Affine2D::scaling({1.0f, -1.0f});
    render::Renderer::renderSubtree(scene.root(), cr.get(), worldToDevice);
    cr.reset();
    frame.apply();
}

}  // namespace

void FrameRenderer::render(render::Texture& frame) {
    if (frame.isDestroyed()) {
        return;
    }
    const Scene* scene = SceneManager::activeScene();
    // Kept between frames so drawing one allocates nothing.
    thread_local std::vector<render::Camera*> cameras;
    render::Camera::collectCameras(cameras);
    if (cameras.empty()) {
        if (scene != nullptr) {
            renderWithoutCamera(*scene, frame);
        } else {
            frame.fill(Color::black());
        }
        return;
    }
    for (const render::Camera* camera : cameras) {
        camera->render(frame);
    }
}

}  // namespace eng::host
