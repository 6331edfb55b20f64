#pragma once

#include <memory>

#include "engine/core/Rect.h"
#include "engine/render/Graphic.h"
#include "engine/render/Painter.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureDrawCache.h"

namespace eng::ui {

// A picture (a sprite, or a whole texture) or, without one, a plain rectangle in its colour,
// tinted by its colour and optionally with rounded corners. Filled images show a part of
// themselves by fillAmount: a horizontal or vertical bar, or a radial sweep from fillOrigin.
// An ImageEffect on the same object changes the picture before it is drawn.
class Image : public render::Graphic {
  public:
    enum class Type { Simple, Filled };

    std::shared_ptr<render::Sprite> sprite;
    Type type = Type::Simple;
    render::FillMethod fillMethod = render::FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Covers the whole rect with the middle of the picture, cutting off what overflows (a photo
    // tile), instead of stretching it to the rect's shape.
    bool cropToFill = false;
    // Radius of rounded corners in reference units (0: square).
    float cornerRadius = 0.0f;

    // The texture shown (null without a sprite).
    std::shared_ptr<render::Texture> texture() const;
    // Shows a whole texture (null: none).
    void setTexture(std::shared_ptr<render::Texture> texture);

    // A solid square rectangle (masks clip to it directly).
    bool isPlainRect() const;
    // A solid opaque rectangle with rounded corners (a mask shapes by it without a layer).
    bool isOpaqueRoundedRect() const;
    // Starts a mask layer shaped by this image's picture when that is a plain textured image
    // (the fast path of Mask); false when the image needs to be drawn as the mask shape.
    bool pushAsTextureMask(render::Painter& painter);
    // Where the picture goes inside the rect (smaller than the rect with preserveAspect).
    Rect drawRect() const;
    // The part of the sprite drawn into rect (its middle with cropToFill).
    Rect drawUv(const Rect& rect) const;

  protected:
    void render(render::Painter& painter) override;

  private:
    render::TextureDrawCache cache_;
};

}  // namespace eng::ui
