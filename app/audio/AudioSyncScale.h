#pragma once

#include "app/audio/AudioSyncer.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace eng::ui {
class ImageEffect;
}  // namespace eng::ui

namespace zorvik {

// The pulse of a photo or frame: on a beat its local scale moves to beatScale within timeToBeat
// ("MoveToScale"); between beats it relaxes towards restScale by restSmoothTime x frame time of
// the remaining distance per frame. With an image effect, the effect factor drops to 0 during
// the motion and returns to grayScaleVal after it (or, when flashing, the colour factor goes to
// 0.4 and back to 0), so a greyscale photo shows its colours on each beat.
class AudioSyncScale : public AudioSyncer {
  public:
    bool flashing = false;
    eng::Vector3 beatScale{1.1f, 1.1f, 1.1f};
    eng::Vector3 restScale{1.0f, 1.0f, 1.0f};
    int grayScaleVal = 0;
    bool onlyGray = false;  // never change the scale; only switch the effect
    eng::Ref<eng::ui::ImageEffect> _effect;

    void OnBeat() override;
    void OnUpdate() override;

    eng::Routine MoveToScale(eng::Vector3 target);

    static void registerType();
};

}  // namespace zorvik
