#include "engine/ui/RawImage.h"

#include "engine/core/RectTransform.h"
#include "engine/render/Painter.h"

namespace eng::ui {

void RawImage::render(render::Painter& painter) {
    if (texture && !texture->isDestroyed()) {
        painter.drawTexture(*texture, rectTransform().rect(), uvRect, drawColor(), &cache_);
    } else {
        cache_.clear();  // no copies of a picture that is gone or destroyed
    }
}

}  // namespace eng::ui
