#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/media/MediaPlayer.h"

namespace eng::ui {
class RawImage;
}  // namespace eng::ui

namespace zorvik {

// Shows a media player's picture in a raw image of the screen.
class MediaPlayerView : public eng::Component {
  public:
    eng::Ref<eng::media::MediaPlayer> mediaPlayer;
    eng::Ref<eng::ui::RawImage> target;

    void LateUpdate() override;

    static void registerType();
};

}  // namespace zorvik
