#pragma once

#include <memory>

#include "engine/core/Rect.h"
#include "engine/render/Graphic.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureDrawCache.h"

namespace eng::ui {

// A texture drawn over the rect, showing the uvRect part of it (x, y, width, height in 0..1,
// y up; a width or height above 1 repeats nothing, the border pixels stretch). Without a
// texture it draws nothing.
class RawImage : public render::Graphic {
  public:
    std::shared_ptr<render::Texture> texture;
    Rect uvRect{{0.0f, 0.0f}, {1.0f, 1.0f}};
    // Draws the picture as large as fits in the rect at its own aspect, centred (a video shown
    // between a player's bars), instead of stretching it to the rect.
    bool preserveAspect = false;

    // Where the picture goes inside the rect.
    Rect drawRect() const;

  protected:
    void render(render::Painter& painter) override;

  private:
    render::TextureDrawCache cache_;
};

}  // namespace eng::ui
