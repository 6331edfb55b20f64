#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Color.h"

namespace eng::render {

class Texture;

enum class EffectMode { None, Grayscale, Sepia, Negative, Pixelate };
enum class ColorMode { Multiply, Fill, Add, Subtract };
enum class BlurMode { None, Fast, Medium, Detailed };

struct ImageEffectSettings {
    EffectMode effectMode = EffectMode::None;
    float effectFactor = 1.0f;
    ColorMode colorMode = ColorMode::Multiply;
    Color effectColor = Color::white();
    float colorFactor = 0.0f;
    BlurMode blurMode = BlurMode::None;
    // Scales the blur radius of the mode (1: the mode's own radius).
    float blurFactor = 1.0f;
};

// The image effect of a picture: a tone (grayscale, sepia, negative, pixelate) mixed in by its
// effect factor, a colour (multiply, fill, add, subtract) mixed in by its colour factor, and an
// optional blur. The expensive parts (the toned picture and the blurs, both depend only on the
// source and the modes) are prepared once per texture and mode and kept; a change of factor or
// colour costs a single blend pass over the prepared pictures. Blur is linear, so blurring both
// prepared pictures once gives the same result as blurring every blend.
//
// A few preparations are kept (an image that alternates between photos, or a filter preview
// that switches modes, does not filter again each time), the least recently used going first;
// the preparation of a texture that is destroyed or no longer held anywhere else is dropped at
// the next call, so the memory of a deleted photo returns.
class ImageEffectProcessor {
  public:
    static constexpr int kKeptPreparations = 3;

    // The effected picture, or source itself when the settings change nothing.
    std::shared_ptr<Texture> process(const std::shared_ptr<Texture>& source,
                                     const ImageEffectSettings& settings);
    // The same computed from pixels that stand for source at a smaller size (one of its
    // halvings, the one a draw samples): a photo drawn a tenth of its size is prepared and
    // blended at that size. source decides when the preparation is dropped; pixels must belong
    // to it (a halving of its current pixels, or source itself).
    std::shared_ptr<Texture> process(const std::shared_ptr<Texture>& source, const Texture& pixels,
                                     const ImageEffectSettings& settings);

    // Filter passes (preparations) and blends done so far, so callers and tests see what a
    // change cost.
    int preparations() const { return preparations_; }
    int blends() const { return blends_; }
    int keptPreparations() const;

    static bool changesNothing(const ImageEffectSettings& settings);

  private:
    struct PreparedKey {
        std::uint64_t id = 0, version = 0;
        EffectMode effect = EffectMode::None;
        BlurMode blur = BlurMode::None;
        float blurFactor = 0.0f;
        bool operator==(const PreparedKey&) const = default;
    };
    struct BlendKey {
        float effectFactor = -1.0f;
        ColorMode colorMode = ColorMode::Multiply;
        Color color;
        float colorFactor = -1.0f;
        bool operator==(const BlendKey&) const = default;
    };
    struct Prepared {
        PreparedKey key;
        std::weak_ptr<Texture> source;
        std::uint64_t sourceVersion = 0;
        std::shared_ptr<Texture> blurred;  // the source blurred; null without a blur
        std::shared_ptr<Texture> toned;    // the tone at full strength, blurred likewise
        BlendKey blendKey;
        std::shared_ptr<Texture> output;
        std::uint64_t lastUse = 0;
    };

    Prepared& preparedFor(const std::shared_ptr<Texture>& source, const Texture& pixels,
                          const PreparedKey& key, const ImageEffectSettings& settings);
    void dropUnused(const Texture& current);
    void prepare(Prepared& slot, const Texture& source, const ImageEffectSettings& settings);
    void blend(Prepared& slot, const Texture& source, const ImageEffectSettings& settings);

    Prepared slots_[kKeptPreparations];
    std::uint64_t uses_ = 0;
    int preparations_ = 0;
    int blends_ = 0;
};

}  // namespace eng::render
