#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/media/MediaPlayer.h"
#include "engine/ui/EventHandlers.h"

namespace eng::ui {
class Image;
class Text;
}  // namespace eng::ui

namespace zorvik {

// A progress bar that counts the video in frames: fill, a moving edge marker, "mm:ss / mm:ss"
// and a press or drag on the bar to jump to a frame. Sits on the bar's own object.
class VideoProgressBar : public eng::Component,
                         public eng::ui::IPointerDownHandler,
                         public eng::ui::IDragHandler {
  public:
    eng::Ref<eng::media::MediaPlayer> videoPlayer;
    eng::Ref<eng::ui::Image> progress;
    eng::Ref<eng::ui::Text> videoTimer;
    eng::Ref<eng::Object> edgeRect;
    eng::Ref<eng::Object> playBtn;
    float EdgeMargin = 20.0f;

    void onBackToPrievew();

    void Awake() override;
    void Update() override;
    void OnPointerDown(eng::ui::PointerEventData& data) override;
    void OnDrag(eng::ui::PointerEventData& data) override;

    static void registerType();

  private:
    void seekTo(const eng::ui::PointerEventData& data);
};

}  // namespace zorvik
