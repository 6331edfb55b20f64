#include "engine/render/TextureDrawCache.h"

#include <algorithm>
#include <cmath>

#include "engine/render/CairoHandles.h"
#include "engine/render/MipPyramid.h"
#include "engine/render/Texture.h"

namespace eng::render {
namespace {

constexpr std::int64_t kMaxScaledPixels = 4096LL * 4096LL;
// Frames a size must hold before the high-quality copy is made. An animation that slows down
// holds a size for a frame or two now and then; a copy made then would cost a long frame
// (a high-quality reduction of a photo takes tens of milliseconds) only to be dropped.
constexpr int kSettleFrames = 5;
constexpr double kBandSourcePixels = 600000.0;

constexpr double f64(float v) {
    return static_cast<double>(v);
}

}  // namespace

const Texture& TextureDrawCache::tinted(const Texture& source, Color tint) {
    return TextureDrawCache::tint(tinted_, source, tint);
}

const Texture& TextureDrawCache::tintedLevel(const Texture& level, Color tint) {
    return TextureDrawCache::tint(tintedLevel_, level, tint);
}

const Texture& TextureDrawCache::tint(TintSlot& slot, const Texture& source, Color tint) {
    const TintKey key{source.id(), source.version(), tint.withAlpha(1.0f)};
    if (slot.texture && key == slot.key) {
        return *slot.texture;
    }
    slot.key = key;
    slot.texture = source.clone();
    Texture& tinted = *slot.texture;
    const auto scale = [](float f) {
        return static_cast<std::uint32_t>(std::clamp(f, 0.0f, 1.0f) * 256.0f);
    };
    const std::uint32_t r = scale(tint.r), g = scale(tint.g), b = scale(tint.b);
    for (int y = 0; y < tinted.height(); ++y) {
        for (std::uint32_t& p : tinted.row(y)) {
            p = (p & 0xFF000000u) | ((((p >> 16) & 0xFF) * r) >> 8) << 16 |
                ((((p >> 8) & 0xFF) * g) >> 8) << 8 | (((p & 0xFF) * b) >> 8);
        }
    }
    tinted.apply();
    return tinted;
}

const Texture* TextureDrawCache::scaled(const Texture& source, Rect uv, int width, int height) {
    const ScaleKey key{source.id(), source.version(), uv, width, height};
    if (scaled_ && key == scaleKey_ && rowsDone_ >= height) {
        return scaled_.get();
    }
    settledFrames_ = key == lastRequest_ ? settledFrames_ + 1 : 0;
    lastRequest_ = key;
    if (settledFrames_ < kSettleFrames || width <= 0 || height <= 0 ||
        static_cast<std::int64_t>(width) * height > kMaxScaledPixels) {
        return nullptr;
    }
    if (!scaled_ || key != scaleKey_) {
        scaleKey_ = key;
        scaled_ = Texture::create(width, height);
        rowsDone_ = 0;
    }
    scaleNextRows(source, uv);
    return rowsDone_ >= height ? scaled_.get() : nullptr;
}

void TextureDrawCache::scaleNextRows(const Texture& source, Rect uv) {
    const int width = scaled_->width();
    const int height = scaled_->height();
    // Resampling from the halving nearest above the size reduces by at most two, which the
    // high-quality filter does several times faster than a strong reduction of the full picture.
    std::shared_ptr<const MipPyramid> mips;
    const Texture* from = &source;
    const int level =
        MipPyramid::levelFor(source.width(), source.height(), width / std::abs(f64(uv.width())),
                             height / std::abs(f64(uv.height())));
    if (level > 0) {
        mips = source.mips();
        from = &mips->level(level);
    }
    const double srcX = f64(uv.min.x) * from->width();
    const double srcY = (1.0 - f64(uv.max.y)) * from->height();
    const double srcW = f64(uv.width()) * from->width();
    const double srcH = f64(uv.height()) * from->height();
    // A photo's copy is made a band of rows per frame, each band reading about kBandSourcePixels,
    // so the frame in which a big picture comes to rest stays within its budget.
    const double sourcePerRow = std::abs(srcW * srcH) / height;
    const int rows =
        std::clamp(static_cast<int>(kBandSourcePixels / std::max(sourcePerRow, 1.0)), 16, height);
    const int bandEnd = std::min(height, rowsDone_ + rows);
    CairoContextPtr cr(cairo_create(scaled_->surface()));
    cairo_rectangle(cr.get(), 0, rowsDone_, width, bandEnd - rowsDone_);
    cairo_clip(cr.get());
    cairo_scale(cr.get(), width / srcW, height / srcH);
    cairo_translate(cr.get(), -srcX, -srcY);
    cairo_set_source_surface(cr.get(), from->surface(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    cr.reset();
    rowsDone_ = bandEnd;
    if (rowsDone_ >= height) {
        scaled_->apply();
    }
}

cairo_surface_t* TextureDrawCache::alphaMask(const Texture& source) {
    if (alpha_ && alphaId_ == source.id() && alphaVersion_ == source.version()) {
        return alpha_.get();
    }
    alphaId_ = source.id();
    alphaVersion_ = source.version();
    alpha_.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, source.width(), source.height()));
    CairoContextPtr cr(cairo_create(alpha_.get()));
    cairo_set_source_surface(cr.get(), source.surface(), 0, 0);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    cr.reset();
    cairo_surface_flush(alpha_.get());
    return alpha_.get();
}

void TextureDrawCache::clear() {
    alpha_.reset();
    tinted_ = {};
    tintedLevel_ = {};
    scaled_.reset();
    rowsDone_ = 0;
    scaleKey_ = {};
    lastRequest_ = {};
    settledFrames_ = 0;
}

}  // namespace eng::render
