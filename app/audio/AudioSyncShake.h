#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "app/audio/AudioSyncer.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace eng::ui {
class ImageEffect;
}  // namespace eng::ui

namespace zorvik {

// A shake on the beat: for timeToBeat seconds after a beat the element jumps every frame to a
// random local position within magnitude of (0, 0, -10) ("MoveToScale"; beatScale only times the
// motion), with its effects' factors at 0; afterwards they return to grayScaleVal and the element
// glides back to restScale (unless onlyGray). Placed on the layer of the editor's photos it moves
// them all together; _effectArr holds the photos' effects.
class AudioSyncShake : public AudioSyncer {
  public:
    float magnitude = 0.0f;
    eng::Vector3 beatScale;
    eng::Vector3 restScale;
    int grayScaleVal = 0;
    bool onlyGray = false;  // shake, but never glide back to restScale
    eng::Ref<eng::ui::ImageEffect> _effect;
    std::vector<eng::Ref<eng::ui::ImageEffect>> _effectArr;  // may be empty or hold empty entries

    void OnBeat() override;
    void OnUpdate() override;

    eng::Routine MoveToScale(eng::Vector3 target);

    static void registerType();

  private:
    void setEffectFactors(float factor);
    float randomUnit();  // uniform in [-1, 1]

    // A fixed seed keeps a shake the same in every export of the same song.
    std::minstd_rand random_{0x5eedu};
};

}  // namespace zorvik
