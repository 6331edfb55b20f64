#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Affine2D.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/render/OcclusionPlan.h"
#include "engine/render/RoundedMask.h"
#include "engine/render/TextOutline.h"

namespace eng::render {

class Material;
class MipPyramid;
class Texture;
class TextureDrawCache;
class TextLayout;

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// How much of a rectangle a filled image shows. Origins: horizontal 0 left / 1 right; vertical
// 0 bottom / 1 top; radial 90 the corner 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right;
// radial 180 and 360 the edge 0 bottom, 1 left (360: right), 2 top, 3 right (360: left).
struct FillSettings {
    FillMethod method = FillMethod::Horizontal;
    int origin = 0;
    float amount = 1.0f;
    bool clockwise = true;
};

// One particle (or any small textured quad): maps the unit square -0.5..0.5 into the space of
// the object that draws it.
struct TexturedQuad {
    Affine2D transform;
    Color color = Color::white();
    Rect uv{{0, 0}, {1, 1}};
};

// Drawing state for one pass over a subtree: the Cairo context of the target, the transform
// from the current object's local space (reference units, y up) to target pixels, and the
// inherited alpha. Every draw call takes coordinates in the current object's local space.
//
// Every call also folds what it draws (transform, alpha, colours, rects, texture ids and
// versions, text layouts) into a signature. A painter made without a context only records:
// it draws nothing, and two passes over a scene give the same signature exactly when they
// would draw the same picture, which is how a window finds out that nothing changed.
class Painter {
  public:
    // worldToDevice maps world (reference) coordinates to target pixels.
    Painter(cairo_t* cr, const Affine2D& worldToDevice);
    // A painter that only records the signature.
    explicit Painter(const Affine2D& worldToDevice);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Null for a recording painter.
    cairo_t* context() const { return cr_; }
    bool recording() const { return cr_ == nullptr; }
    std::uint64_t signature() const { return signature_; }
    const Affine2D& worldToDevice() const { return worldToDevice_; }

    void setLocalToWorld(const Affine2D& localToWorld);
    const Affine2D& localToDevice() const { return localToDevice_; }
    // Target pixels per local unit (the geometric mean of the two axes).
    float pixelsPerUnit() const;
    // Axis-aligned bounds of a local rect on the target, in pixels.
    Rect deviceBounds(Rect local) const;

    float alpha() const { return alpha_; }
    void pushAlpha(float factor);
    // Draws at exactly this alpha until popped (mask shapes ignore the groups above them).
    void pushAlphaOverride(float alpha);
    void popAlpha();

    void fillRect(Rect local, Color color, float cornerRadius = 0.0f);
    // A still picture with a cache is drawn from a copy pre-scaled with a high-quality filter;
    // a moving one (its size changed since the last frame), a turned one or one without a
    // cache from the nearest halving of the texture with a bilinear filter.
    void drawTexture(const Texture& texture, Rect local, Rect uv, Color tint,
                     TextureDrawCache* cache = nullptr, float cornerRadius = 0.0f);
    void drawText(const TextLayout& layout, Rect area, Color color, bool clipToArea,
                  TextOutline outline = {});
    // What a drawer of its own (a text drawn character by character) draws besides a drawText,
    // for the signature: character index, offset, scale and alpha.
    void noteCharacter(int index, Vector2 offset, float scale, float alpha);
    void drawPolyline(std::span<const Vector2> points, float width, Color color, bool loop);
    // Textured quads (a null texture draws solid quads). A tint colours the texture's shape:
    // white keeps the texture's own colours, any other colour replaces them.
    void drawQuads(const Texture* texture, std::span<const TexturedQuad> quads);

    // Clipping; each begin pairs with restore().
    void save();
    void restore();
    void clipRect(Rect local, float cornerRadius = 0.0f);
    void clipFill(Rect local, const FillSettings& fill);

    // Layers: what is drawn between pushLayer and popLayer is composed as one picture, shaped
    // by the alpha of a mask layer drawn between beginMaskShape and endMaskShape.
    void pushLayer(Rect clipLocal);
    // A layer shaped directly by a texture's alpha over a local rect (no shape drawing), for
    // axis-aligned masks; pairs with popLayerMasked. False (and nothing pushed) when the
    // current transform is not axis-aligned.
    bool pushTextureMaskLayer(const Texture& texture, Rect local, Rect uv, TextureDrawCache* cache);
    void beginMaskShape();
    void endMaskShape();
    void popLayerMasked();
    // The same picture as a layer masked by a rounded rectangle (fillRect's shape, opaque) at the
    // cost of its corners: see RoundedMask. Pairs with popRoundedRectMask. False (and nothing
    // pushed) when the transform is turned or the target is not an ARGB32 image drawn with OVER.
    bool pushRoundedRectMask(Rect local, float cornerRadius);
    void popRoundedRectMask();

    // Leaving out hidden draws (see OcclusionPlan): a recording painter fills the plan as it
    // goes; a drawing painter of the same frame given the filled plan skips what it marks.
    void recordOcclusion(OcclusionPlan& plan) { planning_ = &plan; }
    void useOcclusionPlan(const OcclusionPlan& plan) { plan_ = &plan; }

    // fillRect's outline: a rectangle with corners of that radius (limited to half its shorter
    // side), appended to cr's path in its current user space.
    static void appendRoundedRect(cairo_t* cr, Rect local, float radius);
    // Strokes the current path as a text outline (the path is used up).
    static void strokeOutline(cairo_t* cr, TextOutline outline);

    // Draws an element through a material's shader: draw(painter) paints the element into an
    // offscreen copy of its bounds, the shader rewrites it, and the result is composed here.
    void drawThroughMaterial(const Material& material, Rect local,
                             const std::function<void(Painter&)>& draw);

    void setSourceColor(Color color);

    // The halving (0 = the texture itself) a texture drawn over a local rect is sampled from
    // when it is not pre-scaled: the smallest one that still has a pixel per target pixel.
    int mipLevelFor(const Texture& texture, Rect local, Rect uv) const;

  private:
    enum class Op : std::uint8_t {
        FillRect,
        DrawTexture,
        DrawText,
        DrawPolyline,
        DrawQuads,
        Save,
        Restore,
        ClipRect,
        ClipFill,
        PushLayer,
        PushTextureMask,
        PushRoundedMask,
        PopRoundedMask,
        EndMaskShape,
        PopLayer,
        Material
    };
    template <typename... Values>
    void note(const Values&... values) {
        (noteBytes(&values, sizeof(values)), ...);
    }
    void noteBytes(const void* data, std::size_t size);

    // That level's texture; keep holds the pyramid while it is drawn.
    const Texture& nearestLevel(const Texture& texture, Rect local, Rect uv,
                                std::shared_ptr<const MipPyramid>& keep) const;
    // A turned opaque-outline picture composed by AffineBlit straight into the target; false
    // when the target, its clip or the sampling needs Cairo.
    bool blitTurned(const Texture& texture, Rect local, Rect uv, Color tint,
                    TextureDrawCache& tints, float alpha);
    // A picture scaled but not turned, composed by ScaledBlit straight into the target over
    // the local rect; false when the target or its clip needs Cairo.
    bool blitScaled(const Texture& picture, Rect local, const cairo_matrix_t& localToTexel,
                    float alpha);
    void applyLocalMatrix();

    // Planning: records the draw just noted.
    void planDraw(Rect local, bool opaque);
    void planWholeClip();
    enum class Planned { Whole, Clipped, Hidden };
    // Drawing: the plan's word on the draw just noted; Clipped has saved the context and clipped
    // it to what shows (restore when done).
    Planned plannedDraw();
    void planKeep();
    void planFence();
    bool axisAligned() const { return localToDevice_.b == 0.0f && localToDevice_.c == 0.0f; }

    cairo_t* cr_;
    OcclusionPlan* planning_ = nullptr;
    const OcclusionPlan* plan_ = nullptr;
    std::size_t planStep_ = 0;
    Affine2D worldToDevice_;
    Affine2D localToDevice_;
    float alpha_ = 1.0f;
    std::uint64_t signature_ = 0xcbf29ce484222325ull;
    // The alpha and mask stacks come from a per-thread pool and go back to it, keeping their
    // capacity, so a frame drawn with a new painter allocates nothing once warmed up.
    struct Stacks {
        std::vector<float> alpha;
        std::vector<cairo_pattern_t*> masks;
        std::vector<RoundedMask> roundedMasks;
    };
    static std::vector<std::unique_ptr<Stacks>>& unusedStacks();
    static std::unique_ptr<Stacks> takeStacks();
    std::unique_ptr<Stacks> stacks_;
};

}  // namespace eng::render
