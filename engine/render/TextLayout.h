#pragma once

#include <pango/pangocairo.h>

#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/render/CairoHandles.h"

namespace eng::render {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Everything that decides how a text is laid out. Sizes are in reference units.
struct TextStyle {
    std::string text;
    // A Pango family list; fontconfig falls back per glyph, so any script shows.
    std::string fontFamily = "Noto Sans";
    float fontSize = 28.0f;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Wrap lines at `width`; otherwise lines run on (overflow).
    bool wrap = true;
    // Instead of wrapping: one line per paragraph, cut at `width` with "…" at its end.
    bool ellipsize = false;
    float width = 0.0f;
    float lineSpacing = 1.0f;
    // Pango markup (<b>, <i>, <span ...>); text that does not parse shows as plain text.
    bool markup = false;

    bool operator==(const TextStyle&) const = default;
};

// A cached Pango layout: update() lays the text out again only when its style changed, so a text
// that stays the same costs nothing but drawing. Layout is independent of the drawing scale
// (metric hinting is off), so one layout serves every camera and target size.
class TextLayout {
  public:
    TextLayout();

    // Returns true when the layout had to be redone.
    bool update(const TextStyle& style);
    const TextStyle& style() const { return style_; }

    PangoLayout* pangoLayout() const { return layout_.get(); }
    // Logical size of the laid-out text.
    Vector2 size() const { return size_; }
    // Ink rectangle relative to the layout's top-left corner, y growing downwards; empty for
    // text that leaves no ink (spaces, nothing).
    Rect inkRect() const { return ink_; }
    int layoutCount() const { return layoutCount_; }

    // True when the last update had to cut the text with "…".
    bool isEllipsized() const;

    // Where the layout's top-left corner sits inside a rect (y up) for the style's alignment.
    Vector2 originIn(Rect area) const;

  private:
    GObjectPtr<PangoLayout> layout_;
    TextStyle style_;
    bool valid_ = false;
    Vector2 size_;
    Rect ink_;
    int layoutCount_ = 0;
};

}  // namespace eng::render
