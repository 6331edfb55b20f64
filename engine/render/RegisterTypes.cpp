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
}

}  // namespace eng::render
