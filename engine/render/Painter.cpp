#include "engine/render/Painter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "engine/render/AffineBlit.h"
#include "engine/render/AlphaSpans.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/Material.h"
#include "engine/render/MipPyramid.h"
#include "engine/render/ScaledBlit.h"
#include "engine/render/Shader.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureDrawCache.h"

namespace eng::render {
namespace {

constexpr double kPi = std::numbers::pi;

constexpr double f64(float v) {
    return static_cast<double>(v);
}

cairo_matrix_t toCairo(const Affine2D& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    return cm;
}

bool nearlyInteger(double v) {
    return std::abs(v - std::round(v)) < 1e-3;
}

// The pattern matrix (user space -> texture pixels) that lays a texture's uv region over a
// local rect, with local y up and texture rows top-down.
cairo_matrix_t textureMatrix(const Texture& texture, Rect local, Rect uv) {
    const double w = texture.width();
    const double h = texture.height();
    const double sx = f64(uv.width()) * w / f64(local.width());
    const double sy = f64(uv.height()) * h / f64(local.height());
    cairo_matrix_t m;
    cairo_matrix_init(&m, sx, 0, 0, -sy, f64(uv.min.x) * w - f64(local.min.x) * sx,
                      (1.0 - f64(uv.max.y)) * h + f64(local.max.y) * sy);
    return m;
}

// The texel rectangle of a texture's uv region (uv y up, rows top-down).
AffineBlit::Box texelRegion(const Texture& texture, Rect uv) {
    const double w = texture.width();
    const double h = texture.height();
    return {static_cast<int>(std::lround(f64(std::min(uv.min.x, uv.max.x)) * w)),
            static_cast<int>(std::lround((1.0 - f64(std::max(uv.min.y, uv.max.y))) * h)),
            static_cast<int>(std::lround(f64(std::max(uv.min.x, uv.max.x)) * w)),
            static_cast<int>(std::lround((1.0 - f64(std::min(uv.min.y, uv.max.y))) * h))};
}

// Device pixels -> local units -> texel coordinates of a texture laid over a local rect. Unless
// the caller draws a covered outline (magnifies), none where a texel would cover much more than
// a pixel: a sampled outline, a texel wide, would show as a blur on a picture blown up.
std::optional<cairo_matrix_t> deviceToTexel(const Affine2D& localToDevice, const Texture& texture,
                                            Rect local, Rect uv, bool magnifies = false) {
    if (localToDevice.determinant() == 0.0f) {
        return std::nullopt;
    }
    const cairo_matrix_t toLocal = toCairo(localToDevice.inverse());
    const cairo_matrix_t toTexture = textureMatrix(texture, local, uv);
    cairo_matrix_t m;
    cairo_matrix_multiply(&m, &toLocal, &toTexture);
    const double texelsPerPixel = std::abs(m.xx * m.yy - m.xy * m.yx);
    if (texelsPerPixel < (magnifies ? 1e-6 : 0.5)) {
        return std::nullopt;
    }
    return m;
}

// The target of a context as pixels that AffineBlit writes, with the clip as pixel boxes:
// usable when the target is an ARGB32 image drawn with OVER and the clip is boxes (no clip at
// all is the target's own box; a turned mask's clip is not boxes and stays with Cairo).
class BlitTarget {
  public:
    explicit BlitTarget(cairo_t* cr) : surface_(cairo_get_group_target(cr)) {
        if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER ||
            cairo_surface_get_type(surface_) != CAIRO_SURFACE_TYPE_IMAGE ||
            cairo_image_surface_get_format(surface_) != CAIRO_FORMAT_ARGB32) {
            return;
        }
        cairo_surface_get_device_offset(surface_, &offsetX_, &offsetY_);
        pixels_ = {reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_)),
                   cairo_image_surface_get_width(surface_),
                   cairo_image_surface_get_height(surface_),
                   cairo_image_surface_get_stride(surface_) / 4};
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, -offsetX_, -offsetY_, pixels_.width, pixels_.height);
        cairo_clip(cr);
        boxes_ = cairo_copy_clip_rectangle_list(cr);
        cairo_restore(cr);
        if (boxes_->status == CAIRO_STATUS_SUCCESS && pixels_.data != nullptr) {
            cairo_surface_flush(surface_);
            usable_ = true;
        }
    }
    ~BlitTarget() {
        if (boxes_ != nullptr) {
            cairo_rectangle_list_destroy(boxes_);
        }
        if (written_) {
            cairo_surface_mark_dirty(surface_);
        }
    }
    BlitTarget(const BlitTarget&) = delete;
    BlitTarget& operator=(const BlitTarget&) = delete;

    bool usable() const { return usable_; }

    // Draws through deviceToTexel (device pixels -> texels) into every clip box.
    void over(const Texture& picture, AffineBlit::Box region, const cairo_matrix_t& deviceToTexel,
              float alpha, std::uint32_t shapeColour,
              AffineBlit::Outline outline = AffineBlit::Outline::Sampled,
              const AlphaSpans* spans = nullptr) {
        // Surface pixels are device pixels moved by the surface's device offset.
        cairo_matrix_t fromSurface;
        cairo_matrix_init_translate(&fromSurface, -offsetX_, -offsetY_);
        cairo_matrix_t m;
        cairo_matrix_multiply(&m, &fromSurface, &deviceToTexel);
        const AffineBlit::ConstPixels source{picture.data(), picture.width(), picture.height(),
                                             picture.stridePixels()};
        for (int i = 0; i < boxes_->num_rectangles; ++i) {
            AffineBlit::over(pixels_, clipBox(i), source, region,
                             {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}, alpha, shapeColour, outline,
                             spans);
        }
        written_ = true;
    }

    // Draws a picture scaled but not turned (deviceToTexel has no turn) into every clip box,
    // filling deviceOutline.
    void overScaled(const Texture& picture, const AlphaSpans& spans,
                    const cairo_matrix_t& deviceToTexel, Rect deviceOutline, float alpha) {
        const AffineBlit::ConstPixels source{picture.data(), picture.width(), picture.height(),
                                             picture.stridePixels()};
        // Surface pixels are device pixels moved by the surface's device offset.
        const ScaledBlit::Placement placement{
            deviceToTexel.xx, deviceToTexel.x0 - deviceToTexel.xx * offsetX_, deviceToTexel.yy,
            deviceToTexel.y0 - deviceToTexel.yy * offsetY_};
        const ScaledBlit::Outline outline{
            f64(deviceOutline.min.x) + offsetX_, f64(deviceOutline.min.y) + offsetY_,
            f64(deviceOutline.max.x) + offsetX_, f64(deviceOutline.max.y) + offsetY_};
        const bool opaque = picture.isOpaque();
        for (int i = 0; i < boxes_->num_rectangles; ++i) {
            ScaledBlit::over(pixels_, clipBox(i), source, spans, opaque, placement, outline, alpha);
        }
        written_ = true;
    }

  private:
    AffineBlit::Box clipBox(int i) const {
        const cairo_rectangle_t& r = boxes_->rectangles[i];
        return {static_cast<int>(std::lround(r.x + offsetX_)),
                static_cast<int>(std::lround(r.y + offsetY_)),
                static_cast<int>(std::lround(r.x + r.width + offsetX_)),
                static_cast<int>(std::lround(r.y + r.height + offsetY_))};
    }

    cairo_surface_t* surface_;
    double offsetX_ = 0, offsetY_ = 0;
    AffineBlit::Pixels pixels_;
    cairo_rectangle_list_t* boxes_ = nullptr;
    bool usable_ = false;
    bool written_ = false;
};

}  // namespace

std::vector<std::unique_ptr<Painter::Stacks>>& Painter::unusedStacks() {
    thread_local std::vector<std::unique_ptr<Stacks>> unused;
    return unused;
}

std::unique_ptr<Painter::Stacks> Painter::takeStacks() {
    auto& unused = unusedStacks();
    if (unused.empty()) {
        return std::make_unique<Stacks>();
    }
    std::unique_ptr<Stacks> stacks = std::move(unused.back());
    unused.pop_back();
    return stacks;
}

Painter::Painter(cairo_t* cr, const Affine2D& worldToDevice)
    : cr_(cr),
      worldToDevice_(worldToDevice),
      localToDevice_(worldToDevice),
      stacks_(takeStacks()) {}

Painter::Painter(const Affine2D& worldToDevice) : Painter(nullptr, worldToDevice) {}

void Painter::noteBytes(const void* data, std::size_t size) {
    // FNV-1a: cheap, and any change of a drawn value changes it with near certainty.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        signature_ = (signature_ ^ bytes[i]) * 0x100000001b3ull;
    }
}

Painter::~Painter() {
    // A pass that ended with a mask still pushed (an exception mid-draw) releases its pattern.
    for (cairo_pattern_t* pattern : stacks_->masks) {
        cairo_pattern_destroy(pattern);
    }
    stacks_->masks.clear();
    stacks_->roundedMasks.clear();
    stacks_->alpha.clear();
    unusedStacks().push_back(std::move(stacks_));
}

void Painter::setLocalToWorld(const Affine2D& localToWorld) {
    localToDevice_ = worldToDevice_ * localToWorld;
}

namespace {

// Undoes a cairo_save when a draw is done, on every way out of it.
struct RestoreWhenDone {
    RestoreWhenDone(cairo_t* context, bool saved) : cr(context), active(saved) {}
    RestoreWhenDone(const RestoreWhenDone&) = delete;
    RestoreWhenDone& operator=(const RestoreWhenDone&) = delete;
    ~RestoreWhenDone() {
        if (active) {
            cairo_restore(cr);
        }
    }
    cairo_t* cr;
    bool active;
};

OcclusionPlan::Box planBox(Rect r) {
    return {r.min.x, r.min.y, r.max.x, r.max.y};
}

}  // namespace

void Painter::planDraw(Rect local, bool opaque) {
    if (planning_ != nullptr) {
        const OcclusionPlan::Box bounds = planBox(deviceBounds(local));
        planning_->draw(signature_, bounds, opaque ? bounds : OcclusionPlan::Box{});
    }
}

void Painter::planWholeClip() {
    if (planning_ != nullptr) {
        // Reach unknown in advance (text, lines, particles): as far as the clip lets it.
        planning_->draw(signature_, {-1e9, -1e9, 1e9, 1e9}, {});
    }
}

Painter::Planned Painter::plannedDraw() {
    if (plan_ == nullptr) {
        return Planned::Whole;
    }
    const OcclusionPlan::Box* visible = plan_->visible(planStep_++, signature_);
    if (visible == nullptr) {
        return Planned::Whole;
    }
    if (visible->empty()) {
        return Planned::Hidden;
    }
    // Whole pixels: the rest of the draw lies under later opaque ones, so the picture is the
    // same, only cheaper.
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_rectangle(cr_, visible->x0, visible->y0, visible->x1 - visible->x0,
                    visible->y1 - visible->y0);
    cairo_clip(cr_);
    return Planned::Clipped;
}

void Painter::planKeep() {
    if (planning_ != nullptr) {
        planning_->keep(signature_);
    }
    if (plan_ != nullptr) {
        ++planStep_;
    }
}

void Painter::planFence() {
    if (planning_ != nullptr) {
        planning_->fence(signature_);
    }
    if (plan_ != nullptr) {
        ++planStep_;
    }
}

float Painter::pixelsPerUnit() const {
    return std::sqrt(std::abs(localToDevice_.determinant()));
}

Rect Painter::deviceBounds(Rect local) const {
    const Vector2 corners[4] = {
        localToDevice_.apply(local.min), localToDevice_.apply({local.min.x, local.max.y}),
        localToDevice_.apply(local.max), localToDevice_.apply({local.max.x, local.min.y})};
    Rect r{corners[0], corners[0]};
    for (const Vector2& c : corners) {
        r.min = {std::min(r.min.x, c.x), std::min(r.min.y, c.y)};
        r.max = {std::max(r.max.x, c.x), std::max(r.max.y, c.y)};
    }
    return r;
}

void Painter::pushAlpha(float factor) {
    stacks_->alpha.push_back(alpha_);
    alpha_ *= std::clamp(factor, 0.0f, 1.0f);
}

void Painter::pushAlphaOverride(float alpha) {
    stacks_->alpha.push_back(alpha_);
    alpha_ = std::clamp(alpha, 0.0f, 1.0f);
}

void Painter::popAlpha() {
    if (!stacks_->alpha.empty()) {
        alpha_ = stacks_->alpha.back();
        stacks_->alpha.pop_back();
    }
}

void Painter::applyLocalMatrix() {
    if (recording()) {
        return;
    }
    const cairo_matrix_t m = toCairo(localToDevice_);
    cairo_set_matrix(cr_, &m);
}

void Painter::setSourceColor(Color c) {
    if (recording()) {
        return;
    }
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, f64(c.a) * f64(alpha_));
}

void Painter::appendRoundedRect(cairo_t* cr, Rect r, float radius) {
    const double rad = std::min(f64(radius), f64(std::min(r.width(), r.height())) * 0.5);
    const double x0 = r.min.x, y0 = r.min.y, x1 = r.max.x, y1 = r.max.y;
    if (rad <= 0.0) {
        cairo_rectangle(cr, r.min.x, r.min.y, r.width(), r.height());
        return;
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - rad, y1 - rad, rad, 0, kPi / 2);
    cairo_arc(cr, x0 + rad, y1 - rad, rad, kPi / 2, kPi);
    cairo_arc(cr, x0 + rad, y0 + rad, rad, kPi, 3 * kPi / 2);
    cairo_arc(cr, x1 - rad, y0 + rad, rad, 3 * kPi / 2, 2 * kPi);
    cairo_close_path(cr);
}

void Painter::fillRect(Rect local, Color color, float cornerRadius) {
    note(Op::FillRect, localToDevice_, alpha_, local, color, cornerRadius);
    planDraw(local, color.a * alpha_ >= 1.0f && cornerRadius <= 0.0f && axisAligned());
    if (recording()) {
        return;
    }
    const Planned planned = plannedDraw();
    if (planned == Planned::Hidden) {
        return;
    }
    const RestoreWhenDone planClip{cr_, planned == Planned::Clipped};
    if (color.a * alpha_ <= 0.0f || local.width() <= 0.0f || local.height() <= 0.0f) {
        return;
    }
    applyLocalMatrix();
    appendRoundedRect(cr_, local, cornerRadius);
    setSourceColor(color);
    cairo_fill(cr_);
}

namespace {

// Target pixels per local unit along the local x and y axes.
Vector2 axisScales(const Affine2D& m) {
    return {std::hypot(m.a, m.b), std::hypot(m.c, m.d)};
}

}  // namespace

int Painter::mipLevelFor(const Texture& texture, Rect local, Rect uv) const {
    const Vector2 scales = axisScales(localToDevice_);
    // The texture size at which the uv region would cover the drawn rect pixel for pixel.
    const double neededW = f64(local.width() * scales.x) / std::abs(f64(uv.width()));
    const double neededH = f64(local.height() * scales.y) / std::abs(f64(uv.height()));
    return MipPyramid::levelFor(texture.width(), texture.height(), neededW, neededH);
}

const Texture& Painter::nearestLevel(const Texture& texture, Rect local, Rect uv,
                                     std::shared_ptr<const MipPyramid>& keep) const {
    const int level = mipLevelFor(texture, local, uv);
    if (level == 0) {
        return texture;
    }
    keep = texture.mips();
    return keep->level(level);
}

void Painter::drawTexture(const Texture& texture, Rect local, Rect uv, Color tint,
                          TextureDrawCache* cache, float cornerRadius) {
    note(Op::DrawTexture, localToDevice_, alpha_, texture.id(), texture.version(), local, uv, tint,
         cornerRadius);
    if (planning_ != nullptr) {
        // Drawn with its edge texels padded out to the outline: an opaque picture covers it.
        const bool opaque = tint.a * alpha_ >= 1.0f && cornerRadius <= 0.0f && axisAligned() &&
                            uv.width() != 0.0f && uv.height() != 0.0f && !texture.isDestroyed() &&
                            texture.isOpaque();
        planDraw(local, opaque);
    }
    if (recording()) {
        return;
    }
    const Planned planned = plannedDraw();
    if (planned == Planned::Hidden) {
        return;
    }
    const RestoreWhenDone planClip{cr_, planned == Planned::Clipped};
    const float alpha = tint.a * alpha_;
    if (texture.isDestroyed() || alpha <= 0.0f || local.width() <= 0.0f || local.height() <= 0.0f ||
        uv.width() == 0.0f || uv.height() == 0.0f) {
        return;
    }
    const bool tinted = tint.r != 1.0f || tint.g != 1.0f || tint.b != 1.0f;
    TextureDrawCache scratch;
    TextureDrawCache& tints = cache != nullptr ? *cache : scratch;
    const bool turned = localToDevice_.b != 0.0f || localToDevice_.c != 0.0f;
    if (turned && cornerRadius <= 0.0f && blitTurned(texture, local, uv, tint, tints, alpha)) {
        return;
    }

    const Affine2D& m = localToDevice_;
    const bool axisAligned = m.b == 0.0f && m.c == 0.0f && m.a > 0.0f && m.d < 0.0f;
    const Texture* prescaled = nullptr;
    Rect device;
    if (axisAligned && cache != nullptr) {
        device = deviceBounds(local);
        const int w = static_cast<int>(std::lround(device.width()));
        const int h = static_cast<int>(std::lround(device.height()));
        const double sourceW = uv.width() * texture.width();
        const double sourceH = uv.height() * texture.height();
        // Worth a pre-scaled copy only when the picture is really resampled.
        if (std::abs(w - sourceW) > 0.5 || std::abs(h - sourceH) > 0.5) {
            const Texture& source = tinted ? tints.tinted(texture, tint) : texture;
            prescaled = cache->scaled(source, uv, w, h);
        }
    }
    // The picture drawn and the map from local units to its texels.
    std::shared_ptr<const MipPyramid> keepLevels;
    const Texture* picture = prescaled;
    cairo_matrix_t localToTexel;
    if (prescaled != nullptr) {
        // The copy has the drawn size: device pixels map onto it one to one.
        cairo_matrix_t toDevice = toCairo(localToDevice_);
        cairo_matrix_t shift;
        cairo_matrix_init_translate(&shift, -f64(device.min.x), -f64(device.min.y));
        cairo_matrix_multiply(&localToTexel, &toDevice, &shift);
    } else {
        // A moving (or turned) picture: the halving nearest above its drawn size, sampled
        // bilinearly, looks like a filtered reduction at the cost of a plain one. Tinting
        // commutes with averaging, so only that level is tinted.
        const Texture& level = nearestLevel(texture, local, uv, keepLevels);
        picture = tinted ? &tints.tintedLevel(level, tint) : &level;
        localToTexel = textureMatrix(*picture, local, uv);
    }
    if (axisAligned && cornerRadius <= 0.0f && blitScaled(*picture, local, localToTexel, alpha)) {
        return;
    }

    cairo_save(cr_);
    applyLocalMatrix();
    appendRoundedRect(cr_, local, cornerRadius);
    // An opaque draw fills its outline with the picture. A clip would do the same, but a turned
    // outline makes Cairo rasterise a clip mask (cleared and filled) before every paint, which
    // costs more than the picture itself; only a translucent draw still needs the clip.
    const bool fillOutline = alpha >= 1.0f;
    if (!fillOutline) {
        cairo_clip(cr_);
    }
    cairo_set_source_surface(cr_, picture->surface(), 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr_);
    cairo_pattern_set_matrix(pattern, &localToTexel);
    // A pre-scaled copy at whole pixels is copied as it is.
    const bool copied =
        prescaled != nullptr && nearlyInteger(device.min.x) && nearlyInteger(device.min.y);
    cairo_pattern_set_filter(pattern, copied ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    if (fillOutline) {
        cairo_fill(cr_);
    } else {
        cairo_paint_with_alpha(cr_, alpha);
    }
    cairo_restore(cr_);
}

bool Painter::blitScaled(const Texture& picture, Rect local, const cairo_matrix_t& localToTexel,
                         float alpha) {
    // Device pixels -> local units -> texels.
    const cairo_matrix_t toLocal = toCairo(localToDevice_.inverse());
    cairo_matrix_t deviceToTexel;
    cairo_matrix_multiply(&deviceToTexel, &toLocal, &localToTexel);
    if (deviceToTexel.xy != 0.0 || deviceToTexel.yx != 0.0 || deviceToTexel.xx <= 0.0 ||
        deviceToTexel.yy <= 0.0) {
        return false;  // a mirrored picture stays with Cairo
    }
    BlitTarget target(cr_);
    const std::shared_ptr<const AlphaSpans> spans = picture.alphaSpans();
    if (!target.usable() || !spans) {
        return false;
    }
    target.overScaled(picture, *spans, deviceToTexel, deviceBounds(local), alpha);
    return true;
}

bool Painter::blitTurned(const Texture& texture, Rect local, Rect uv, Color tint,
                         TextureDrawCache& tints, float alpha) {
    if (uv.width() <= 0.0f || uv.height() <= 0.0f) {
        return false;
    }
    std::shared_ptr<const MipPyramid> keepLevels;
    const Texture& level = nearestLevel(texture, local, uv, keepLevels);
    // Magnified too: the outline is covered, as Cairo fills it, whatever the texels' size.
    const std::optional<cairo_matrix_t> map = deviceToTexel(localToDevice_, level, local, uv, true);
    if (!map) {
        return false;
    }
    BlitTarget target(cr_);
    if (!target.usable()) {
        return false;
    }
    const bool tinted = tint.r != 1.0f || tint.g != 1.0f || tint.b != 1.0f;
    const Texture& source = tinted ? tints.tintedLevel(level, tint) : level;
    const std::shared_ptr<const AlphaSpans> spans = source.alphaSpans();
    target.over(source, texelRegion(source, uv), *map, alpha, 0, AffineBlit::Outline::Covered,
                spans.get());
    return true;
}

void Painter::noteCharacter(int index, Vector2 offset, float scale, float alpha) {
    note(index, offset.x, offset.y, scale, alpha);
}

void Painter::drawText(const TextLayout& layout, Rect area, Color color, bool clipToArea,
                       TextOutline outline) {
    note(Op::DrawText, localToDevice_, alpha_, &layout, layout.layoutCount(), area, color,
         clipToArea, outline.color, outline.width);
    planWholeClip();
    if (recording()) {
        return;
    }
    const Planned planned = plannedDraw();
    if (planned == Planned::Hidden) {
        return;
    }
    const RestoreWhenDone planClip{cr_, planned == Planned::Clipped};
    if (color.a * alpha_ <= 0.0f || layout.pangoLayout() == nullptr) {
        return;
    }
    cairo_save(cr_);
    applyLocalMatrix();
    if (clipToArea) {
        const Rect clip = layout.clipIn(area);
        cairo_rectangle(cr_, clip.min.x, clip.min.y, clip.width(), clip.height());
        cairo_clip(cr_);
    }
    const Vector2 origin = layout.originIn(area);
    cairo_translate(cr_, origin.x, origin.y);
    cairo_scale(cr_, 1.0, -1.0);  // Pango lays out with y growing downwards
    if (!outline.visible()) {
        setSourceColor(color);
        pango_cairo_show_layout(cr_, layout.pangoLayout());
        cairo_restore(cr_);
        return;
    }
    // Outline and letters go into one group that fades as a whole, so a fading line does not
    // show its outline through its letters.
    cairo_push_group(cr_);
    pango_cairo_layout_path(cr_, layout.pangoLayout());
    strokeOutline(cr_, outline);
    cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a);
    pango_cairo_show_layout(cr_, layout.pangoLayout());
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, f64(alpha_));
    cairo_restore(cr_);
}

void Painter::strokeOutline(cairo_t* cr, TextOutline outline) {
    // The stroke is centred on the letters' edges; the letters drawn over it hide its inner half.
    cairo_set_line_width(cr, f64(outline.width) * 2.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr, outline.color.r, outline.color.g, outline.color.b, outline.color.a);
    cairo_stroke(cr);
}

void Painter::drawPolyline(std::span<const Vector2> points, float width, Color color, bool loop) {
    note(Op::DrawPolyline, localToDevice_, alpha_, width, color, loop);
    noteBytes(points.data(), points.size_bytes());
    planWholeClip();
    if (recording()) {
        return;
    }
    const Planned planned = plannedDraw();
    if (planned == Planned::Hidden) {
        return;
    }
    const RestoreWhenDone planClip{cr_, planned == Planned::Clipped};
    if (points.size() < 2 || width <= 0.0f || color.a * alpha_ <= 0.0f) {
        return;
    }
    applyLocalMatrix();
    cairo_new_path(cr_);
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) {
        cairo_line_to(cr_, points[i].x, points[i].y);
    }
    if (loop) {
        cairo_close_path(cr_);
    }
    cairo_set_line_width(cr_, width);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    setSourceColor(color);
    cairo_stroke(cr_);
}

void Painter::drawQuads(const Texture* texture, std::span<const TexturedQuad> quads) {
    note(Op::DrawQuads, localToDevice_, alpha_, texture, texture != nullptr ? texture->id() : 0,
         texture != nullptr ? texture->version() : 0);
    noteBytes(quads.data(), quads.size_bytes());
    planWholeClip();
    if (recording()) {
        return;
    }
    const Planned planned = plannedDraw();
    if (planned == Planned::Hidden) {
        return;
    }
    const RestoreWhenDone planClip{cr_, planned == Planned::Clipped};
    const bool textured = texture != nullptr && !texture->isDestroyed();
    const Rect unit{{-0.5f, -0.5f}, {0.5f, 0.5f}};
    const Rect whole{{0, 0}, {1, 1}};
    // One pattern for all quads; outside the texture it adds nothing (no extend), so a quad
    // costs only its own bounding box and needs no clip unless it shows part of an atlas.
    CairoPatternPtr pattern(textured ? cairo_pattern_create_for_surface(texture->surface())
                                     : nullptr);
    if (pattern) {
        cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_BILINEAR);
    }
    // Quads are composed by AffineBlit where the target allows it: Cairo's turned mask path
    // costs several times as much per particle.
    std::optional<BlitTarget> blitTarget;
    if (pattern) {
        blitTarget.emplace(cr_);
    }
    for (const TexturedQuad& q : quads) {
        const float alpha = q.color.a * alpha_;
        if (alpha <= 0.0f || q.transform.determinant() == 0.0f) {
            continue;
        }
        if (blitTarget && blitTarget->usable()) {
            const Affine2D quadToDevice = localToDevice_ * q.transform;
            if (const auto map = deviceToTexel(quadToDevice, *texture, unit, q.uv)) {
                const bool white = q.color.r == 1.0f && q.color.g == 1.0f && q.color.b == 1.0f;
                const std::uint32_t shape =
                    white ? 0 : Texture::packPremultiplied({q.color.r, q.color.g, q.color.b, 1});
                blitTarget->over(*texture, texelRegion(*texture, q.uv), *map, alpha, shape);
                continue;
            }
        }
        const cairo_matrix_t m = toCairo(localToDevice_ * q.transform);
        cairo_set_matrix(cr_, &m);
        if (!pattern) {
            cairo_rectangle(cr_, unit.min.x, unit.min.y, 1.0, 1.0);
            setSourceColor(q.color);
            cairo_fill(cr_);
            continue;
        }
        const bool partial = q.uv != whole;
        if (partial) {
            cairo_save(cr_);
            cairo_rectangle(cr_, unit.min.x, unit.min.y, 1.0, 1.0);
            cairo_clip(cr_);
        }
        const cairo_matrix_t pm = textureMatrix(*texture, unit, q.uv);
        cairo_pattern_set_matrix(pattern.get(), &pm);
        const bool white = q.color.r == 1.0f && q.color.g == 1.0f && q.color.b == 1.0f;
        if (white) {
            cairo_set_source(cr_, pattern.get());
            cairo_paint_with_alpha(cr_, alpha);
        } else {
            setSourceColor(q.color);
            cairo_mask(cr_, pattern.get());
        }
        if (partial) {
            cairo_restore(cr_);
        }
    }
}

void Painter::save() {
    note(Op::Save);
    if (planning_ != nullptr) {
        planning_->save();
    }
    if (!recording()) {
        cairo_save(cr_);
    }
}

void Painter::restore() {
    note(Op::Restore);
    if (planning_ != nullptr) {
        planning_->restore();
    }
    if (!recording()) {
        cairo_restore(cr_);
    }
}

void Painter::clipRect(Rect local, float cornerRadius) {
    note(Op::ClipRect, localToDevice_, local, cornerRadius);
    if (planning_ != nullptr) {
        planning_->clip(planBox(deviceBounds(local)), cornerRadius <= 0.0f && axisAligned());
    }
    if (recording()) {
        return;
    }
    applyLocalMatrix();
    appendRoundedRect(cr_, local, cornerRadius);
    cairo_clip(cr_);
}

void Painter::clipFill(Rect r, const FillSettings& fill) {
    note(Op::ClipFill, localToDevice_, r, fill.method, fill.origin, fill.amount, fill.clockwise);
    if (planning_ != nullptr) {
        planning_->clip(planBox(deviceBounds(r)), false);
    }
    if (recording()) {
        return;
    }
    const float amount = std::clamp(fill.amount, 0.0f, 1.0f);
    applyLocalMatrix();
    cairo_new_path(cr_);
    switch (fill.method) {
        case FillMethod::Horizontal: {
            const float w = r.width() * amount;
            const float x = fill.origin == 1 ? r.max.x - w : r.min.x;
            cairo_rectangle(cr_, x, r.min.y, w, r.height());
            break;
        }
        case FillMethod::Vertical: {
            const float h = r.height() * amount;
            const float y = fill.origin == 1 ? r.max.y - h : r.min.y;
            cairo_rectangle(cr_, r.min.x, y, r.width(), h);
            break;
        }
        default: {
            // A pie around a centre, starting from the origin direction; angles are measured
            // counter-clockwise in y-up local space.
            Vector2 centre = r.center();
            double start = 0.0;
            double span = 2 * kPi;
            if (fill.method == FillMethod::Radial90) {
                static constexpr double kCornerStart[4] = {0.0, -kPi / 2, kPi, kPi / 2};
                const int o = std::clamp(fill.origin, 0, 3);
                centre = {o == 2 || o == 3 ? r.max.x : r.min.x,
                          o == 1 || o == 2 ? r.max.y : r.min.y};
                start = kCornerStart[o];
                span = kPi / 2;
            } else if (fill.method == FillMethod::Radial180) {
                static constexpr double kEdgeStart[4] = {0.0, -kPi / 2, kPi, kPi / 2};
                const int o = std::clamp(fill.origin, 0, 3);
                const Vector2 edgeCentres[4] = {{r.center().x, r.min.y},
                                                {r.min.x, r.center().y},
                                                {r.center().x, r.max.y},
                                                {r.max.x, r.center().y}};
                centre = edgeCentres[o];
                start = kEdgeStart[o];
                span = kPi;
            } else {
                static constexpr double kDirection[4] = {-kPi / 2, 0.0, kPi / 2, kPi};
                start = kDirection[std::clamp(fill.origin, 0, 3)];
            }
            // Radial 90/180 start at the edge that a clockwise sweep leaves from; counter-clockwise
            // sweeps start from the other end of the range.
            double from = start;
            if (fill.method != FillMethod::Radial360) {
                from = fill.clockwise ? start + span : start;
            }
            const double sweep = span * f64(amount);
            const double radius = f64(std::hypot(r.width(), r.height())) * 2.0;
            cairo_move_to(cr_, centre.x, centre.y);
            if (fill.clockwise) {
                cairo_arc_negative(cr_, centre.x, centre.y, radius, from, from - sweep);
            } else {
                cairo_arc(cr_, centre.x, centre.y, radius, from, from + sweep);
            }
            cairo_close_path(cr_);
            cairo_clip(cr_);
            cairo_rectangle(cr_, r.min.x, r.min.y, r.width(), r.height());
            break;
        }
    }
    cairo_clip(cr_);
}

void Painter::pushLayer(Rect clipLocal) {
    note(Op::PushLayer, localToDevice_, clipLocal);
    if (planning_ != nullptr) {
        planning_->save();
        planning_->clip(planBox(deviceBounds(clipLocal)), false);
        planning_->enterLayer();
    }
    if (recording()) {
        return;
    }
    cairo_save(cr_);
    applyLocalMatrix();
    cairo_rectangle(cr_, clipLocal.min.x, clipLocal.min.y, clipLocal.width(), clipLocal.height());
    cairo_identity_matrix(cr_);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_path_extents(cr_, &x0, &y0, &x1, &y1);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, std::floor(x0), std::floor(y0), std::ceil(x1) - std::floor(x0),
                    std::ceil(y1) - std::floor(y0));
    cairo_clip(cr_);
    cairo_push_group(cr_);  // the mask shape
}

bool Painter::pushTextureMaskLayer(const Texture& texture, Rect local, Rect uv,
                                   TextureDrawCache* cache) {
    const Affine2D& m = localToDevice_;
    const bool axisAligned = m.b == 0.0f && m.c == 0.0f && m.a > 0.0f && m.d < 0.0f;
    if (texture.isDestroyed() || !axisAligned || local.width() <= 0.0f || local.height() <= 0.0f) {
        return false;
    }
    note(Op::PushTextureMask, localToDevice_, texture.id(), texture.version(), local, uv);
    if (planning_ != nullptr) {
        planning_->save();
        planning_->clip(planBox(deviceBounds(local)), false);
        planning_->enterLayer();
    }
    if (recording()) {
        stacks_->masks.push_back(nullptr);  // popped by popLayerMasked, like a real mask
        return true;
    }
    const Rect device = deviceBounds(local);
    const int w = static_cast<int>(std::lround(device.width()));
    const int h = static_cast<int>(std::lround(device.height()));
    const Texture* prescaled = cache != nullptr ? cache->scaled(texture, uv, w, h) : nullptr;
    // A mask that moves is read from its nearest halving, as drawTexture does.
    std::shared_ptr<const MipPyramid> keepLevels;
    const Texture& level =
        prescaled != nullptr ? texture : nearestLevel(texture, local, uv, keepLevels);
    CairoPatternPtr mask(cairo_pattern_create_for_surface(
        prescaled != nullptr ? cache->alphaMask(*prescaled) : level.surface()));
    cairo_matrix_t pm;
    if (prescaled != nullptr) {
        cairo_matrix_init_translate(&pm, -f64(device.min.x), -f64(device.min.y));
    } else {
        // Device pixels -> local units -> texture pixels.
        const cairo_matrix_t toLocal = toCairo(localToDevice_.inverse());
        const cairo_matrix_t toTexture = textureMatrix(level, local, uv);
        cairo_matrix_multiply(&pm, &toLocal, &toTexture);
        cairo_pattern_set_filter(mask.get(), CAIRO_FILTER_BILINEAR);
    }
    cairo_pattern_set_matrix(mask.get(), &pm);
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_rectangle(cr_, std::floor(f64(device.min.x)), std::floor(f64(device.min.y)),
                    std::ceil(f64(device.max.x)) - std::floor(f64(device.min.x)),
                    std::ceil(f64(device.max.y)) - std::floor(f64(device.min.y)));
    cairo_clip(cr_);
    stacks_->masks.push_back(mask.release());
    cairo_push_group(cr_);  // the masked content
    return true;
}

void Painter::beginMaskShape() {
    pushAlphaOverride(1.0f);
}

void Painter::endMaskShape() {
    note(Op::EndMaskShape);
    popAlpha();
    if (recording()) {
        stacks_->masks.push_back(nullptr);
        return;
    }
    cairo_identity_matrix(cr_);
    stacks_->masks.push_back(cairo_pop_group(cr_));
    cairo_push_group(cr_);  // the masked content
}

void Painter::popLayerMasked() {
    note(Op::PopLayer);
    if (planning_ != nullptr) {
        planning_->leaveLayer();
        planning_->restore();
    }
    planKeep();
    if (recording()) {
        if (!stacks_->masks.empty()) {
            stacks_->masks.pop_back();
        }
        return;
    }
    cairo_identity_matrix(cr_);
    CairoPatternPtr content(cairo_pop_group(cr_));
    CairoPatternPtr mask(stacks_->masks.empty() ? nullptr : stacks_->masks.back());
    if (!stacks_->masks.empty()) {
        stacks_->masks.pop_back();
    }
    cairo_set_source(cr_, content.get());
    if (mask) {
        cairo_mask(cr_, mask.get());
    }
    cairo_restore(cr_);
}

bool Painter::pushRoundedRectMask(Rect local, float cornerRadius) {
    const Affine2D& m = localToDevice_;
    const bool axisAligned = m.b == 0.0f && m.c == 0.0f;
    if (!axisAligned || local.width() <= 0.0f || local.height() <= 0.0f) {
        return false;
    }
    note(Op::PushRoundedMask, localToDevice_, local, cornerRadius);
    planFence();
    if (planning_ != nullptr) {
        planning_->save();
        planning_->clip(planBox(deviceBounds(local)), true);
    }
    if (recording()) {
        return true;
    }
    cairo_surface_t* target = cairo_get_group_target(cr_);
    if (cairo_get_operator(cr_) != CAIRO_OPERATOR_OVER ||
        cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_data(target) == nullptr) {
        return false;
    }
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    const RoundedMask& mask = stacks_->roundedMasks.emplace_back(
        target, offsetX, offsetY, localToDevice_, local, cornerRadius);
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_rectangle(cr_, mask.x0(), mask.y0(), mask.x1() - mask.x0(), mask.y1() - mask.y0());
    cairo_clip(cr_);
    return true;
}

void Painter::popRoundedRectMask() {
    note(Op::PopRoundedMask);
    if (planning_ != nullptr) {
        planning_->restore();
    }
    planKeep();
    if (recording() || stacks_->roundedMasks.empty()) {
        return;
    }
    cairo_restore(cr_);
    stacks_->roundedMasks.back().apply();
    stacks_->roundedMasks.pop_back();
}

void Painter::drawThroughMaterial(const Material& material, Rect local,
                                  const std::function<void(Painter&)>& draw) {
    note(Op::Material, &material, material.version(), localToDevice_, local);
    planKeep();
    const std::shared_ptr<const Shader>& shader = material.shader();
    if (!shader || shader->isPassThrough(material)) {
        draw(*this);
        return;
    }
    if (recording()) {
        // The shader rewrites what is drawn (a key makes it transparent): it hides nothing.
        if (planning_ != nullptr) {
            planning_->enterLayer();
        }
        draw(*this);
        if (planning_ != nullptr) {
            planning_->leaveLayer();
        }
        return;
    }
    // The element's bounds on the target, limited to what the current clip lets through.
    Rect box = deviceBounds(local);
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
    cairo_restore(cr_);
    const int x0 = static_cast<int>(std::floor(std::max<double>(box.min.x, cx0)));
    const int y0 = static_cast<int>(std::floor(std::max<double>(box.min.y, cy0)));
    const int x1 = static_cast<int>(std::ceil(std::min<double>(box.max.x, cx1)));
    const int y1 = static_cast<int>(std::ceil(std::min<double>(box.max.y, cy1)));
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    auto pixels = Texture::create(x1 - x0, y1 - y0);
    {
        CairoContextPtr offscreen(cairo_create(pixels->surface()));
        const Affine2D shift =
            Affine2D::translation({static_cast<float>(-x0), static_cast<float>(-y0)});
        Painter inner(offscreen.get(), shift * worldToDevice_);
        inner.localToDevice_ = shift * localToDevice_;
        inner.alpha_ = alpha_;
        draw(inner);
    }
    pixels->apply();

    std::shared_ptr<Texture> backdrop;
    if (shader->readsBackdrop()) {
        backdrop = Texture::create(pixels->width(), pixels->height());
        cairo_surface_t* target = cairo_get_group_target(cr_);
        cairo_surface_flush(target);
        CairoContextPtr copy(cairo_create(backdrop->surface()));
        // A group surface carries its own device offset, which Cairo applies when it is a source.
        cairo_set_source_surface(copy.get(), target, -x0, -y0);
        cairo_set_operator(copy.get(), CAIRO_OPERATOR_SOURCE);
        cairo_paint(copy.get());
        copy.reset();
        backdrop->apply();
    }
    ShaderInput input{*pixels, backdrop.get(), material, pixelsPerUnit()};
    shader->process(input);

    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_set_source_surface(cr_, pixels->surface(), x0, y0);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

}  // namespace eng::render
