#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/ImageEffectProcessor.h"

namespace eng::render {
class Texture;
}

namespace eng::ui {

// The image effect of the Image on the same object: a tone (grayscale, sepia, negative,
// pixelate) mixed in by effectFactor, a colour mixed in by colorFactor, and a blur. Beat-driven
// code changes the factors every beat; that costs one blend, not a new filter pass.
class ImageEffect : public eng::Component {
  public:
    render::EffectMode effectMode = render::EffectMode::None;
    float effectFactor = 1.0f;
    render::ColorMode colorMode = render::ColorMode::Multiply;
    Color effectColor = Color::white();
    float colorFactor = 0.0f;
    render::BlurMode blurMode = render::BlurMode::None;
    float blurFactor = 1.0f;

    render::ImageEffectSettings settings() const;
    // The picture to draw in place of source.
    std::shared_ptr<render::Texture> apply(const std::shared_ptr<render::Texture>& source);
    // The same at the size of source's halving mipLevel (0: source itself), for a picture drawn
    // that small: the effect is prepared and blended at the size that is drawn.
    std::shared_ptr<render::Texture> apply(const std::shared_ptr<render::Texture>& source,
                                           int mipLevel);
    const render::ImageEffectProcessor& processor() const { return processor_; }

  private:
    render::ImageEffectProcessor processor_;
};

}  // namespace eng::ui
