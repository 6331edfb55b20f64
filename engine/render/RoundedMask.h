#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Affine2D.h"
#include "engine/core/Rect.h"

namespace eng::render {

// Shapes what is drawn over a rounded rectangle without a layer. A layer costs two surfaces of
// the rectangle's size (the content and the shape), each cleared and composed once per frame,
// while a rounded rectangle covers all of its pixels but its corners (and fractional edges)
// fully. So the content is drawn straight onto the target, clipped to the rectangle's pixel box,
// and only the partly covered pixels are blended back towards what lay under them:
//   before * (1 - coverage) + drawn * coverage  =  content * coverage + before * (1 - alpha *
//   coverage)
// which is what composing the masked layer over the target gives.
//
// The coverage is Cairo's own rasterisation of the shape, kept per thread for the last shape, so a
// frame that shows the same rectangle again rasterises nothing.
class RoundedMask {
  public:
    // target: the ARGB32 image that the shape's content is drawn onto; deviceOffset: its device
    // offset (surface pixel = device pixel + offset). Reads the pixels under the partly covered
    // ones, so make it before the content is drawn.
    RoundedMask(cairo_surface_t* target, double deviceOffsetX, double deviceOffsetY,
                const Affine2D& localToDevice, Rect local, float cornerRadius);

    // The device pixel box to clip the content to (everything outside has no coverage).
    double x0() const;
    double y0() const;
    double x1() const;
    double y1() const;

    // Blends the partly covered pixels back once the content has been drawn.
    void apply();

    struct Coverage;

  private:
    cairo_surface_t* target_;
    int offsetX_ = 0;
    int offsetY_ = 0;
    std::shared_ptr<const Coverage> coverage_;
    std::vector<std::uint32_t> before_;
};

}  // namespace eng::render
