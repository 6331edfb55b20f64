#include "engine/ui/RawImage.h"

#include "engine/core/RectTransform.h"
#include "engine/render/Painter.h"

namespace eng::ui {

Rect RawImage::drawRect() const {
    const Rect r = rectTransform().rect();
    if (!preserveAspect || !texture || texture->height() <= 0 || r.height() <= 0.0f) {
        return r;
    }
    const float aspect = static_cast<float>(texture->width()) * uvRect.width() /
                         (static_cast<float>(texture->height()) * uvRect.height());
    Vector2 size = r.size();
    if (aspect > r.width() / r.height()) {
        size.y = r.width() / aspect;
    } else {
        size.x = r.height() * aspect;
    }
    const Vector2 min = r.center() - size * 0.5f;
    return {min, min + size};
}

void RawImage::render(render::Painter& painter) {
    if (texture && !texture->isDestroyed()) {
        painter.drawTexture(*texture, drawRect(), uvRect, drawColor(), &cache_);
    } else {
        cache_.clear();  // no copies of a picture that is gone or destroyed
    }
}

}  // namespace eng::ui
