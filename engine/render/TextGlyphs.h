#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/render/TextOutline.h"

namespace eng::render {

class CharacterEffect;
class Painter;
class TextLayout;

// The shaped glyphs of a text layout grouped by character, taken from the layout once (when it
// changes), so a text whose characters move, scale and fade one by one is drawn frame after frame
// without shaping again. Draws with the layout's own fonts; markup colours are not kept.
class TextGlyphs {
  public:
    TextGlyphs();
    ~TextGlyphs();
    TextGlyphs(const TextGlyphs&) = delete;
    TextGlyphs& operator=(const TextGlyphs&) = delete;

    // Takes the glyphs of the layout when it was laid out again since the last call.
    void update(const TextLayout& layout);
    int characterCount() const { return characterCount_; }

    // Draws like Painter::drawText, each character with the look the effect gives it.
    void draw(Painter& painter, const TextLayout& layout, Rect area, Color color, bool clipToArea,
              const CharacterEffect& effect, TextOutline outline = {}) const;

  private:
    struct FontDeleter {
        void operator()(cairo_scaled_font_t* font) const { cairo_scaled_font_destroy(font); }
    };
    // A run of glyphs of one character in one font.
    struct Piece {
        int character = 0;
        int font = 0;
        int firstGlyph = 0;
        int glyphCount = 0;
    };

    void clear();

    std::vector<std::unique_ptr<cairo_scaled_font_t, FontDeleter>> fonts_;
    std::vector<cairo_glyph_t> glyphs_;
    std::vector<Piece> pieces_;
    std::vector<double> centerX_;  // character centres in layout space (y down)
    std::vector<double> centerY_;
    int characterCount_ = 0;
    int builtForLayout_ = -1;
    const void* builtForObject_ = nullptr;
};

}  // namespace eng::render
