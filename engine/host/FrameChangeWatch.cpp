#include "engine/host/FrameChangeWatch.h"

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/RenderInvalidation.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace eng::host {
namespace {

// Folds a camera's own settings into the scene's signature (boost's hash_combine step).
void combine(std::uint64_t& seed, std::uint64_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

template <typename T>
std::uint64_t bitsOf(const T& value) {
    std::uint64_t bits = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bits = (bits ^ bytes[i]) * 0x100000001b3ull;
    }
    return bits;
}

}  // namespace

std::uint64_t FrameChangeWatch::sceneSignature(int width, int height) {
    std::uint64_t seed = bitsOf(width) ^ (bitsOf(height) << 1);
    const Scene* scene = SceneManager::activeScene();
    combine(seed, reinterpret_cast<std::uintptr_t>(scene));
    if (scene == nullptr) {
        return seed;
    }
    thread_local std::vector<render::Camera*> cameras;
    render::Camera::collectCameras(cameras);
    const Vector2 size{static_cast<float>(width), static_cast<float>(height)};
    if (cameras.empty()) {
        const Affine2D worldToDevice =
            Affine2D::translation({0.0f, size.y}) * Affine2D::scaling({1.0f, -1.0f});
        combine(seed, render::Renderer::signature(scene->root(), worldToDevice));
        return seed;
    }
    for (const render::Camera* camera : cameras) {
        combine(seed, reinterpret_cast<std::uintptr_t>(camera));
        combine(seed, bitsOf(camera->clearBackground));
        combine(seed, bitsOf(camera->backgroundColor));
        const Scene* own = camera->gameObject().scene();
        const Object* root = camera->root     ? camera->root.get()
                             : own != nullptr ? &own->root()
                                              : nullptr;
        if (root != nullptr) {
            combine(seed, render::Renderer::signature(*root, camera->worldToTarget(size)));
        }
    }
    return seed;
}

bool FrameChangeWatch::needsRender(int width, int height) {
    checked_ = sceneSignature(width, height);
    return RenderInvalidation::isRaised() || !drawn_ || *drawn_ != checked_;
}

void FrameChangeWatch::rendered() {
    drawn_ = checked_;
    RenderInvalidation::clear();
}

}  // namespace eng::host
