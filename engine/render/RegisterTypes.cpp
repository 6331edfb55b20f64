#include "engine/render/RegisterTypes.h"

#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "engine/core/PrefabAssets.h"
#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphic.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemFieldCodecs.h"
#include "engine/render/RenderFieldCodecs.h"
#include "engine/render/Sprite.h"

namespace eng::render {
namespace {

// Pictures named by a scene or bundle file ("icons/download.png") become sprites of the whole
// image; a file that does not decode is an error naming it.
std::shared_ptr<Sprite> loadSprite(std::span<const std::uint8_t> bytes, const std::string& name) {
    DecodeOptions options;
    options.mipmap = false;
    DecodeResult decoded = ImageCodec::decode(bytes, options);
    if (!decoded) {
        throw std::runtime_error("picture " + name + " does not decode: " + decoded.error);
    }
    auto sprite = Sprite::create(decoded.texture);
    sprite->name = name;
    return sprite;
}

// A whole number within [low, high], or an error naming the field's JSON path.
int boundedCount(const nlohmann::json& j, FieldContext& ctx, int low, int high) {
    int value = 0;
    FieldCodec<int>::read(value, j, ctx);
    if (value < low || value > high) {
        ctx.fail("expected a whole number from " + std::to_string(low) + " to " +
                 std::to_string(high) + ", got " + j.dump());
    }
    return value;
}

void registerParticleSystem(Registry& registry) {
    registry.add<ParticleSystem>("ParticleSystem")
        .inherits<Graphic>()
        .field("duration", &ParticleSystem::duration)
        .field("looping", &ParticleSystem::looping)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startRotation", &ParticleSystem::startRotation)
        .field("rotationSpeed", &ParticleSystem::rotationSpeed)
        .field("startColor", &ParticleSystem::startColor)
        .field("gravity", &ParticleSystem::gravity)
        .field("simulationSpeed", &ParticleSystem::simulationSpeed)
        .field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
        .reader("randomSeed",
                [](ParticleSystem& ps, const nlohmann::json& j, FieldContext& ctx) {
                    ps.randomSeed = static_cast<std::uint32_t>(boundedCount(j, ctx, 0, 2147483647));
                })
        .reader("maxParticles",
                [](ParticleSystem& ps, const nlohmann::json& j, FieldContext& ctx) {
                    ps.setMaxParticles(boundedCount(j, ctx, 0, 100000));
                })
        .field("rateOverTime", &ParticleSystem::rateOverTime)
        .field("bursts", &ParticleSystem::bursts)
        .field("shapeSize", &ParticleSystem::shapeSize)
        .field("emitAngle", &ParticleSystem::emitAngle)
        .field("spreadAngle", &ParticleSystem::spreadAngle)
        .field("sprite", &ParticleSystem::sprite)
        .method("play", &ParticleSystem::play)
        .method("pause", &ParticleSystem::pause)
        .method("resume", &ParticleSystem::resume)
        .method("stop", &ParticleSystem::stop)
        .method("stopEmitting", &ParticleSystem::stopEmitting)
        .method("clear", &ParticleSystem::clear)
        .method("emit", &ParticleSystem::emit);
}

void registerAssetLoaders() {
    for (const char* extension : {"png", "jpg", "jpeg"}) {
        PrefabAssets::registerLoader<Sprite>(extension, &loadSprite);
    }
}

}  // namespace

void registerTypes() {
    registerAssetLoaders();
    Registry& registry = Registry::instance();
    registry.add<Graphic>("Graphic")
        .field("color", &Graphic::color)
        .field("raycastTarget", &Graphic::raycastTarget)
        .field("material", &Graphic::material);
    registry.add<Camera>("Camera")
        .field("backgroundColor", &Camera::backgroundColor)
        .field("clearBackground", &Camera::clearBackground)
        .field("root", &Camera::root)
        .field("depth", &Camera::depth)
        .field("orthographicSize", &Camera::orthographicSize);
    registry.add<LineRenderer>("LineRenderer")
        .inherits<Graphic>()
        .field("positions", &LineRenderer::positions)
        .field("width", &LineRenderer::width)
        .field("loop", &LineRenderer::loop);
    registerParticleSystem(registry);
}

}  // namespace eng::render
