#pragma once

#include "app/audio/AudioSyncer.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace eng::ui {
class ImageEffect;
}  // namespace eng::ui

namespace zorvik {

// A beat-driven move: on a beat the local position goes to beatScale (a position) within
// timeToBeat ("MoveToScale"); between beats it glides back to restScale. The effect steps are the
// reverse of the pulse's: the colour factor is 0 during the motion and 0.4 after it when
// flashing, otherwise the effect factor is 0 during it and grayScaleVal after it.
class AudioSyncPosition : public AudioSyncer {
  public:
    bool flashing = false;
    eng::Vector3 beatScale;
    eng::Vector3 restScale;
    int grayScaleVal = 0;
    bool onlyGray = false;  // never move; only switch the effect
    eng::Ref<eng::ui::ImageEffect> _effect;

    void OnBeat() override;
    void OnUpdate() override;

    eng::Routine MoveToScale(eng::Vector3 target);

    static void registerType();
};

}  // namespace zorvik
