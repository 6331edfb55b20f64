#pragma once

#include "engine/core/Color.h"

namespace eng::render {

// A line drawn around the letters, outside them, so a text reads on any background. Drawing only;
// the layout does not change.
struct TextOutline {
    Color color{0.0f, 0.0f, 0.0f, 0.0f};
    float width = 0.0f;  // units outside the letters' edges; 0: none

    bool visible() const { return width > 0.0f && color.a > 0.0f; }
    bool operator==(const TextOutline&) const = default;
};

}  // namespace eng::render
