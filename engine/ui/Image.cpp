#include "engine/ui/Image.h"

#include "engine/core/RectTransform.h"
#include "engine/core/RenderInvalidation.h"
#include "engine/ui/ImageEffect.h"

namespace eng::ui {

std::shared_ptr<render::Texture> Image::texture() const {
    return sprite ? sprite->texture : nullptr;
}

void Image::setTexture(std::shared_ptr<render::Texture> texture) {
    RenderInvalidation::raise();
    if (texture != this->texture()) {
        // Copies made of the previous picture go with it, so a photo taken out of view frees
        // all of its memory at once.
        cache_.clear();
    }
    if (!texture) {
        sprite.reset();
        return;
    }
    sprite = render::Sprite::create(std::move(texture));
}

bool Image::isPlainRect() const {
    const bool filled = type == Type::Filled && fillAmount < 1.0f;
    return !sprite && !filled && cornerRadius <= 0.0f && !material;
}

bool Image::isOpaqueRoundedRect() const {
    const bool filled = type == Type::Filled && fillAmount < 1.0f;
    return !sprite && !filled && cornerRadius > 0.0f && !material && drawColor().a >= 1.0f;
}

bool Image::pushAsTextureMask(render::Painter& painter) {
    const bool filled = type == Type::Filled && fillAmount < 1.0f;
    std::shared_ptr<render::Texture> picture = texture();
    if (!picture || filled || cornerRadius > 0.0f || material || drawColor().a < 1.0f ||
        getComponent<ImageEffect>() != nullptr) {
        return false;
    }
    return painter.pushTextureMaskLayer(*picture, drawRect(), sprite->uv, &cache_);
}

Rect Image::drawRect() const {
    const Rect r = rectTransform().rect();
    if (!preserveAspect || !sprite || r.height() <= 0.0f) {
        return r;
    }
    const float aspect = sprite->aspect();
    const float rectAspect = r.width() / r.height();
    Vector2 size = r.size();
    if (aspect > rectAspect) {
        size.y = r.width() / aspect;
    } else {
        size.x = r.height() * aspect;
    }
    const Vector2 min = r.min + (r.size() - size).scaled(rectTransform().pivot());
    return {min, min + size};
}

Rect Image::drawUv(const Rect& rect) const {
    const Rect uv = sprite->uv;
    if (!cropToFill || rect.width() <= 0.0f || rect.height() <= 0.0f) {
        return uv;
    }
    const float pictureAspect = sprite->aspect();
    const float rectAspect = rect.width() / rect.height();
    if (pictureAspect > rectAspect) {
        const float width = uv.width() * rectAspect / pictureAspect;
        const float x = uv.min.x + (uv.width() - width) * 0.5f;
        return {{x, uv.min.y}, {x + width, uv.max.y}};
    }
    const float height = uv.height() * pictureAspect / rectAspect;
    const float y = uv.min.y + (uv.height() - height) * 0.5f;
    return {{uv.min.x, y}, {uv.max.x, y + height}};
}

void Image::render(render::Painter& painter) {
    const bool filled = type == Type::Filled;
    if (filled && fillAmount <= 0.0f) {
        return;
    }
    const Rect rect = drawRect();
    if (filled && fillAmount < 1.0f) {
        painter.save();
        painter.clipFill(rect, {fillMethod, fillOrigin, fillAmount, fillClockwise});
    }
    std::shared_ptr<render::Texture> picture = texture();
    if (picture && !picture->isDestroyed()) {
        const Rect uv = drawUv(rect);
        if (auto* effect = getComponent<ImageEffect>(); effect && effect->enabled()) {
            // A photo drawn far smaller than it is gets its effect at the halving it is drawn
            // from, so a beat's factor change blends that many pixels, not the photo's.
            picture = effect->apply(picture, painter.mipLevelFor(*picture, rect, uv));
        }
        painter.drawTexture(*picture, rect, uv, drawColor(), &cache_, cornerRadius);
    } else if (!sprite) {
        painter.fillRect(rect, drawColor(), cornerRadius);
    } else {
        cache_.clear();  // a destroyed photo: no copies of it stay behind
    }
    if (filled && fillAmount < 1.0f) {
        painter.restore();
    }
}

}  // namespace eng::ui
