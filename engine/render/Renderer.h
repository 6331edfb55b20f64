#pragma once

#include <cairo.h>

#include <cstdint>

#include "engine/core/Affine2D.h"

namespace eng {
class Object;
}

namespace eng::render {

class Painter;

// Draws an object subtree in hierarchy order (parents before children, earlier siblings first):
// inactive objects and disabled graphics are skipped, transforms compose down the tree, and
// RenderModifier components wrap their subtree.
class Renderer {
  public:
    // worldToDevice maps world coordinates to pixels of the Cairo target.
    static void renderSubtree(const Object& root, cairo_t* cr, const Affine2D& worldToDevice);
    static void renderSubtree(const Object& root, Painter& painter);

    // A signature of everything renderSubtree would draw (see Painter), made without drawing:
    // equal signatures mean an equal picture.
    static std::uint64_t signature(const Object& root, const Affine2D& worldToDevice);

    // Graphics drawn by the last renderSubtree call (for tests and benchmarks).
    static int lastDrawCount();
};

}  // namespace eng::render
