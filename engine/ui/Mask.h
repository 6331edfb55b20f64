#pragma once

#include "engine/core/Component.h"
#include "engine/render/RenderModifier.h"

namespace eng::render {
class Graphic;
}

namespace eng::ui {

// Clips the children of its object to the alpha of the object's graphic (usually an Image): a
// plain rectangle clips directly, any other shape (a sprite, rounded corners, a fill) is drawn
// as an alpha mask (rounded corners without a layer: only the corners are blended). Pointer hits on
// the children count only inside the graphic's rect. Without a graphic nothing is clipped.
// showMaskGraphic off hides the graphic but keeps the clipping.
class Mask : public eng::Component, public render::RenderModifier {
  public:
    bool showMaskGraphic = true;

    render::Graphic* graphic() const;

    void beforeObject(render::Painter& painter) override;
    void beforeChildren(render::Painter& painter) override;
    void afterChildren(render::Painter& painter) override;

  private:
    enum class Active { None, Clip, RoundedRect, Layer };
    Active active_ = Active::None;
};

}  // namespace eng::ui
