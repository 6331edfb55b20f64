#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/media/MediaPlayer.h"

namespace eng::render {
class Texture;
}  // namespace eng::render
namespace eng::ui {
class RawImage;
}  // namespace eng::ui

namespace zorvik {

// Hands a background video's picture to the image that keys its colour out. The key image draws
// through the chroma-key material; its key colour is the build's, unless the theme set one.
class ChromaKeyBridge : public eng::Component {
  public:
    eng::Ref<eng::ui::RawImage> keyController;
    std::shared_ptr<eng::render::Texture> _texture;
    eng::Ref<eng::media::MediaPlayer> mediaPlayer;

    void OnEnable() override;
    void OnDisable() override;

    static void registerType();

  private:
    void useChromaKeyMaterial();
    void handOverTexture();

    eng::media::MediaPlayer::ListenerId listener_ = 0;
    eng::Ref<eng::media::MediaPlayer> listenedPlayer_;
};

}  // namespace zorvik
