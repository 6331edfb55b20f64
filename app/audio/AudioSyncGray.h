#pragma once

#include "app/audio/AudioSyncer.h"
#include "engine/core/Ref.h"

namespace eng::ui {
class ImageEffect;
}  // namespace eng::ui

namespace zorvik {

// Drives an image effect's strength with the beat: each beat moves the effect factor from where
// it is to beatScale within timeToBeat ("MoveToScale"), after which it jumps to 1 (the full
// effect), so with beatScale 0 a greyscale picture flashes its colours on every beat. Nothing
// happens between beats, and nothing at all without an effect.
class AudioSyncGray : public AudioSyncer {
  public:
    float beatScale = 0.0f;
    float restScale = 0.0f;  // kept for bundles that set it; the motion does not use it
    eng::Ref<eng::ui::ImageEffect> _effect;

    void OnBeat() override;

    eng::Routine MoveToScale(float target);

    static void registerType();
};

}  // namespace zorvik
