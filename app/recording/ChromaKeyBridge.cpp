#include "app/recording/ChromaKeyBridge.h"

#include <cstdio>
#include <string>

#include "app/foundation/Const.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/ChromaKey.h"
#include "engine/render/ChromaKeyShader.h"
#include "engine/render/Material.h"
#include "engine/ui/RawImage.h"

namespace zorvik {

namespace {

// "#RRGGBB" as a colour; pure green when the setting does not read as one.
eng::Color keyColourSetting() {
    unsigned r = 0;
    unsigned g = 0;
    unsigned b = 0;
    const std::string& text = Const::chromaKeyColor;
    if (text.size() == 7 && std::sscanf(text.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) {
        return eng::Color::fromBytes(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                     static_cast<std::uint8_t>(b));
    }
    eng::Log::warning("chroma key colour \"" + text + "\" is not #RRGGBB; keying pure green");
    return {0, 1, 0, 1};
}

}  // namespace

void ChromaKeyBridge::OnEnable() {
    if (!mediaPlayer || !keyController) {
        eng::Log::error(std::string("chroma key on ") + gameObject().name() + ": no " +
                        (!mediaPlayer ? "media player" : "key controller") + " set");
        return;
    }
    keyPictures();
    listenedPlayer_ = mediaPlayer;
    listener_ = mediaPlayer->addListener(
        [this](eng::media::MediaPlayer&, eng::media::MediaPlayerEvent event, const std::string&) {
            // The engine's player has its picture in a texture only from FirstFrameReady on (at
            // ReadyToPlay it has decoded it, not uploaded it yet), so both hand it over.
            if (event == eng::media::MediaPlayerEvent::ReadyToPlay ||
                event == eng::media::MediaPlayerEvent::FirstFrameReady) {
                handOverTexture();
            }
        });
    if (mediaPlayer->isReady()) {
        handOverTexture();
    }
}

void ChromaKeyBridge::keyPictures() {
    if (!key_) {
        // The theme's chroma-key material, when it set one, says how to key; the build's key
        // colour otherwise.
        auto& material = keyController->material;
        const bool themed =
            material && material->shaderName() == eng::render::ChromaKeyShader::kName;
        key_ = std::make_shared<const eng::render::ChromaKey>(
            themed ? eng::render::ChromaKey::fromMaterial(*material, keyColourSetting())
                   : eng::render::ChromaKey(keyColourSetting(), 0.25f, 0.1f));
    }
    // The player keys each picture once, as it is decoded, at the video's own size; the image
    // then draws the keyed picture as it is, instead of keying it again on every draw.
    mediaPlayer->setPictureKey(key_);
    keyController->material = nullptr;
}

void ChromaKeyBridge::handOverTexture() {
    const auto& texture = mediaPlayer->currentTexture();
    if (texture != _texture) {
        _texture = texture;
        keyController->texture = texture;
    }
}

void ChromaKeyBridge::OnDisable() {
    if (listenedPlayer_) {
        listenedPlayer_->removeListener(listener_);
    }
    listenedPlayer_ = nullptr;
}

void ChromaKeyBridge::registerType() {
    eng::Registry::instance()
        .add<ChromaKeyBridge>("ChromaKeyBridge")
        .field("keyController", &ChromaKeyBridge::keyController)
        .field("mediaPlayer", &ChromaKeyBridge::mediaPlayer);
}

}  // namespace zorvik
