#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/media/MediaPlayer.h"

namespace eng::render {
class ChromaKey;
class Texture;
}  // namespace eng::render
namespace eng::ui {
class RawImage;
}  // namespace eng::ui

namespace zorvik {

// Hands a background video's picture to the image that shows it with its key colour taken out.
// The player keys each decoded picture once (with the image's chroma-key material's settings
// when the theme gave it one, with the build's key colour unless the theme set one), and the
// image draws the keyed picture as it is.
class ChromaKeyBridge : public eng::Component {
  public:
    eng::Ref<eng::ui::RawImage> keyController;
    std::shared_ptr<eng::render::Texture> _texture;
    eng::Ref<eng::media::MediaPlayer> mediaPlayer;

    void OnEnable() override;
    void OnDisable() override;

    static void registerType();

  private:
    void keyPictures();
    void handOverTexture();

    std::shared_ptr<const eng::render::ChromaKey> key_;
    eng::media::MediaPlayer::ListenerId listener_ = 0;
    eng::Ref<eng::media::MediaPlayer> listenedPlayer_;
};

}  // namespace zorvik
