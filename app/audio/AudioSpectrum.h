#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zorvik {

// The one spectrum sampler of the scene. Every frame it reads the spectrum of everything the app
// played since the previous frame (channel 0, Hamming window, 128 bins from 0 Hz to half the
// output rate) and publishes bin sprectVal x 100 as spectrumValue for every beat detector. Bin 0
// spans 0..187.5 Hz at 48 kHz and reads the low band's energy over the frame: a steady level a
// publishes 100 a / 28, a kick or bass note 100 x its RMS over the frame x g(f) / 28 (g: the
// window's response, 0.89..0.96 from 41 to 70 Hz). The detectors' default threshold of 1 is a
// low band whose RMS over the frame reaches 0.28 (see docs/content-authoring.md).
class AudioSpectrum : public eng::Component {
  public:
    static constexpr int kBins = 128;

    // The first sampler created; later ones do not replace it (they still publish).
    static eng::Ref<AudioSpectrum> _instance;

    // The published level: raw, unsmoothed, 0 until the first sample, kept while no sampler runs.
    static float spectrumValue() { return published_; }

    const std::vector<float>& m_audioSpectrum() const { return spectrum_; }
    // Index of the published bin; nothing changes it.
    int sprectVal() const { return sprectVal_; }

    void Awake() override;
    void Start() override;
    void Update() override;

  protected:
    // Only samplers write the level.
    static void publish(float level) { published_ = level; }

  private:
    static inline float published_ = 0.0f;

    std::vector<float> spectrum_;  // allocated once, when the sampler starts
    int sprectVal_ = 0;
};

}  // namespace zorvik
