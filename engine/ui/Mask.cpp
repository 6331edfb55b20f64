#include "engine/ui/Mask.h"

#include "engine/render/Graphic.h"
#include "engine/render/Painter.h"
#include "engine/ui/Image.h"

namespace eng::ui {

render::Graphic* Mask::graphic() const {
    render::Graphic* g = getComponent<render::Graphic>();
    return g != nullptr && g->enabled() ? g : nullptr;
}

void Mask::beforeObject(render::Painter& painter) {
    if (!showMaskGraphic) {
        painter.pushAlphaOverride(0.0f);
    }
}

void Mask::beforeChildren(render::Painter& painter) {
    if (!showMaskGraphic) {
        painter.popAlpha();
    }
    render::Graphic* g = graphic();
    active_ = Active::None;
    if (g == nullptr) {
        return;
    }
    const Rect rect = rectTransform().rect();
    auto* image = dynamic_cast<Image*>(g);
    if (image != nullptr && image->isPlainRect()) {
        painter.save();
        painter.clipRect(rect);
        active_ = Active::Clip;
        return;
    }
    if (image != nullptr && image->isOpaqueRoundedRect() &&
        painter.pushRoundedRectMask(rect, image->cornerRadius)) {
        active_ = Active::RoundedRect;
        return;
    }
    if (image != nullptr && image->pushAsTextureMask(painter)) {
        active_ = Active::Layer;
        return;
    }
    painter.pushLayer(rect);
    painter.beginMaskShape();
    g->draw(painter);
    painter.endMaskShape();
    active_ = Active::Layer;
}

void Mask::afterChildren(render::Painter& painter) {
    if (active_ == Active::Clip) {
        painter.restore();
    } else if (active_ == Active::RoundedRect) {
        painter.popRoundedRectMask();
    } else if (active_ == Active::Layer) {
        painter.popLayerMasked();
    }
    active_ = Active::None;
}

}  // namespace eng::ui
