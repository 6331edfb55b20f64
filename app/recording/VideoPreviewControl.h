#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/media/MediaPlayer.h"

namespace eng::ui {
class CanvasGroup;
class Image;
class Slider;
class Text;
}  // namespace eng::ui

namespace zorvik {

// The template preview's control panel: seek slider, start and end times and the buffered-range
// bar, kept in step with the preview player while the panel is visible.
class VideoPreviewControl : public eng::Component {
  public:
    static inline eng::Ref<VideoPreviewControl> _instance;

    eng::Ref<eng::media::MediaPlayer> mediaPlayer;
    eng::Ref<eng::ui::Slider> _videoSeekSlider;
    float _setVideoSeekSliderValue = 0.0f;
    bool _wasPlayingOnScrub = false;
    eng::Ref<eng::Object> _bufferedSliderRect;
    eng::Ref<eng::ui::Image> _bufferedSliderImage;
    eng::Ref<eng::ui::Text> startTime;
    eng::Ref<eng::ui::Text> endTime;
    eng::Ref<eng::ui::CanvasGroup> canvasGroup;

    void OnVideoSeekSlider();
    void OnVideoSliderDown();
    void OnVideoSliderUp();
    // The end of a fade clip (an event of the panel's own animation).
    void setupVideoControlPanel();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    static void registerType();

  private:
    void stopListening();
    void updateBufferedBar(float position);

    eng::media::MediaPlayer::ListenerId listener_ = 0;
    eng::Ref<eng::media::MediaPlayer> listenedPlayer_;
};

}  // namespace zorvik
