#pragma once

#include <array>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Gradient.h"
#include "engine/core/Ref.h"

namespace eng {
class Object;
class RectTransform;
}  // namespace eng

namespace zorvik {

class AudioSyncColor;

// A spectrum visualiser: a line or a ring of bars made once from a template, each stretched every
// frame by one band of the music (bar i shows bin i of the output's 1024-bin spectrum), coloured
// once along a gradient or, frame by frame, with the beat overlay's pulsing colour.
class logoVisual : public eng::Component {
  public:
    static constexpr int kMaxBars = 256;
    static constexpr int kSpectrumBins = 1024;

    int amnVisual = 256;
    bool isLine = false;
    eng::Ref<eng::Object> bar;
    eng::Ref<eng::Object> barParent;
    float defaultScale = 0.2f;
    float transPosY = 0.0f;
    float radius = 200.0f;
    float sclaingY = 50.0f;
    bool isGradient = true;
    eng::Gradient gradient;
    int colorRange = 0;
    int soundBarsQuantity = 100;
    int usedSoundBars = 100;
    eng::Ref<AudioSyncColor> SyncColor;

    std::vector<float> spectrum;
    std::array<eng::Ref<eng::Object>, kMaxBars> bars;
    std::vector<eng::RectTransform*> visualList;

    // The gradient divisor for a bar count setting: a count not divisible by 4 has its remainder
    // modulo 4 added (101 -> 102, 102 -> 104, 103 -> 106), then it is kept within 32..256.
    static int roundedSoundBars(int quantity);

    void Start() override;
    void Update() override;

    void SpawnLine();
    void SpawnCircle();
    void AnalyzeSound();
    void UpdateVisual();

    // The bars actually laid out (amnVisual within 0..256).
    int barCount() const { return barCount_; }

    static void registerType();

  private:
    eng::Object* makeBar(int index);
    void colourBar(eng::Object& made, eng::Color color);
    float parentWorldRotation() const;

    int barCount_ = 0;
};

}  // namespace zorvik
