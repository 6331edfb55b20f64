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
    // With a height, only the lines that fit it whole are shown (the first always is), so a
    // line is never cut through its letters; 0 shows every line.
    float height = 0.0f;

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
    // How many lines are shown, and their height from the top of the first to the bottom of the
    // last (each with its font's full ascent and descent).
    int shownLines() const { return shownLines_; }
    float shownHeight() const { return shownHeight_; }
    // Ink rectangle relative to the layout's top-left corner, y growing downwards; empty for
    // text that leaves no ink (spaces, nothing).
    Rect inkRect() const { return ink_; }
    int layoutCount() const { return layoutCount_; }

    // True when the last update had to cut the text with "…".
    bool isEllipsized() const;

    // Where the layout's top-left corner sits inside a rect (y up) for the style's alignment;
    // the lines shown are what is aligned.
    Vector2 originIn(Rect area) const;
    // The clip that keeps a text inside area: its sides, and below the last line shown; a line
    // taller than the area shows whole.
    Rect clipIn(Rect area) const;

  private:
    void countShownLines();

    GObjectPtr<PangoLayout> layout_;
    TextStyle style_;
    bool valid_ = false;
    Vector2 size_;
    Rect ink_;
    int shownLines_ = 0;
    float shownHeight_ = 0.0f;
    int layoutCount_ = 0;
};

}  // namespace eng::render
