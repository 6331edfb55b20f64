#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/media/MediaPlayer.h"
#include "engine/ui/Button.h"

namespace zorvik {

// A tap-to-play video tile: it rests on its first picture, and each tap toggles play and pause
// (a tile whose video finished plays it again). Its player is on its third child, its button on
// its fourth.
class VideoControl : public eng::Component {
  public:
    eng::Ref<eng::media::MediaPlayer> mediaPlayer;
    eng::Ref<eng::ui::Button> button;
    bool IsFinish = false;
    bool first = true;

    void onTap();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void registerType();

  private:
    eng::media::MediaPlayer::ListenerId listener_ = 0;
    eng::ui::UIEvent<>::Token tap_{};
    bool tapAttached_ = false;
};

}  // namespace zorvik
