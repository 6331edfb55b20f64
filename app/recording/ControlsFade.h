#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/media/MediaPlayer.h"

namespace eng::ui {
class CanvasGroup;
}  // namespace eng::ui

namespace zorvik {

// A player's controls that get out of the picture's way: show() brings them back at once, and
// fadeDelay seconds after the last show they fade out while the video plays; paused or at its
// end they stay. Faded controls let taps through, so a tap lands on the picture, not on a
// button that cannot be seen.
class ControlsFade : public eng::Component {
  public:
    std::vector<eng::Ref<eng::ui::CanvasGroup>> groups;
    eng::Ref<eng::media::MediaPlayer> mediaPlayer;
    float fadeDelay = 2.5f;
    float fadeSeconds = 0.3f;

    void show();
    // The controls can be seen (and used).
    bool shown() const;

    void OnEnable() override;
    void Update() override;

    static void registerType();

  private:
    void setAlpha(float alpha);

    float sinceShown_ = 0.0f;
    float alpha_ = 1.0f;
};

}  // namespace zorvik
