#include "engine/render/TextGlyphs.h"

#include <pango/pangocairo.h>

#include "engine/render/CharacterEffect.h"
#include "engine/render/Painter.h"
#include "engine/render/TextLayout.h"

namespace eng::render {

namespace {

struct LayoutIterDeleter {
    void operator()(PangoLayoutIter* iter) const { pango_layout_iter_free(iter); }
};

double fromPango(int value) {
    return static_cast<double>(value) / PANGO_SCALE;
}

}  // namespace

TextGlyphs::TextGlyphs() = default;
TextGlyphs::~TextGlyphs() = default;

void TextGlyphs::clear() {
    fonts_.clear();
    glyphs_.clear();
    pieces_.clear();
    centerX_.clear();
    centerY_.clear();
    characterCount_ = 0;
}

void TextGlyphs::update(const TextLayout& layout) {
    if (builtForObject_ == &layout && builtForLayout_ == layout.layoutCount()) {
        return;
    }
    builtForObject_ = &layout;
    builtForLayout_ = layout.layoutCount();
    clear();
    PangoLayout* pango = layout.pangoLayout();
    if (pango == nullptr) {
        return;
    }
    const char* text = pango_layout_get_text(pango);
    characterCount_ = static_cast<int>(g_utf8_strlen(text, -1));
    for (int i = 0; i < characterCount_; ++i) {
        const char* at = g_utf8_offset_to_pointer(text, i);
        PangoRectangle box;
        pango_layout_index_to_pos(pango, static_cast<int>(at - text), &box);
        centerX_.push_back(fromPango(box.x) + fromPango(box.width) / 2.0);
        centerY_.push_back(fromPango(box.y) + fromPango(box.height) / 2.0);
    }
    std::unique_ptr<PangoLayoutIter, LayoutIterDeleter> iter(pango_layout_get_iter(pango));
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter.get());
        if (run == nullptr) {
            continue;  // the end of a line
        }
        PangoRectangle logical;
        pango_layout_iter_get_run_extents(iter.get(), nullptr, &logical);
        const int baseline = pango_layout_iter_get_baseline(iter.get());
        cairo_scaled_font_t* font = pango_cairo_font_get_scaled_font(
            reinterpret_cast<PangoCairoFont*>(run->item->analysis.font));
        if (font == nullptr) {
            continue;
        }
        fonts_.emplace_back(cairo_scaled_font_reference(font));
        const int fontIndex = static_cast<int>(fonts_.size() - 1);
        const PangoGlyphString* glyphs = run->glyphs;
        int x = logical.x;
        for (int g = 0; g < glyphs->num_glyphs; ++g) {
            const PangoGlyphInfo& info = glyphs->glyphs[g];
            const int advance = info.geometry.width;
            if (info.glyph != PANGO_GLYPH_EMPTY && (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0) {
                const char* at = text + run->item->offset + glyphs->log_clusters[g];
                const int character = static_cast<int>(g_utf8_pointer_to_offset(text, at));
                glyphs_.push_back({info.glyph, fromPango(x + info.geometry.x_offset),
                                   fromPango(baseline + info.geometry.y_offset)});
                const int index = static_cast<int>(glyphs_.size() - 1);
                if (!pieces_.empty() && pieces_.back().character == character &&
                    pieces_.back().font == fontIndex &&
                    pieces_.back().firstGlyph + pieces_.back().glyphCount == index) {
                    ++pieces_.back().glyphCount;
                } else {
                    pieces_.push_back({character, fontIndex, index, 1});
                }
            }
            x += advance;
        }
    } while (pango_layout_iter_next_run(iter.get()));
}

void TextGlyphs::draw(Painter& painter, const TextLayout& layout, Rect area, Color color,
                      bool clipToArea, const CharacterEffect& effect, TextOutline outline) const {
    if (painter.recording()) {
        // Nothing to draw into; the text and each character's look go into the signature, so a
        // window redraws while the characters come in.
        painter.drawText(layout, area, color, clipToArea, outline);
        for (const Piece& piece : pieces_) {
            const CharacterLook look = effect.look(piece.character, characterCount_);
            painter.noteCharacter(piece.character, look.offset, look.scale, look.alpha);
        }
        return;
    }
    const float groupAlpha = painter.alpha();
    if (color.a * groupAlpha <= 0.0f) {
        return;
    }
    cairo_t* cr = painter.context();
    cairo_save(cr);
    const Affine2D& m = painter.localToDevice();
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_set_matrix(cr, &matrix);
    if (clipToArea) {
        const Rect clip = layout.clipIn(area);
        cairo_rectangle(cr, clip.min.x, clip.min.y, clip.width(), clip.height());
        cairo_clip(cr);
    }
    const Vector2 origin = layout.originIn(area);
    cairo_translate(cr, origin.x, origin.y);
    cairo_scale(cr, 1.0, -1.0);  // layout space grows downwards
    // With an outline, the characters go into one group that fades as a whole (as drawText does).
    const bool outlined = outline.visible();
    if (outlined) {
        cairo_push_group(cr);
    }
    const double fade = outlined ? 1.0 : static_cast<double>(groupAlpha);
    for (const Piece& piece : pieces_) {
        const CharacterLook look = effect.look(piece.character, characterCount_);
        const double alpha = static_cast<double>(color.a) * fade * look.alpha;
        if (alpha <= 0.0 || look.scale <= 0.0f) {
            continue;
        }
        const auto c = static_cast<std::size_t>(piece.character);
        const double cx = c < centerX_.size() ? centerX_[c] : 0.0;
        const double cy = c < centerY_.size() ? centerY_[c] : 0.0;
        cairo_save(cr);
        cairo_translate(cr, cx + look.offset.x, cy - look.offset.y);
        cairo_scale(cr, look.scale, look.scale);
        cairo_translate(cr, -cx, -cy);
        cairo_set_scaled_font(cr, fonts_[static_cast<std::size_t>(piece.font)].get());
        const cairo_glyph_t* first = &glyphs_[static_cast<std::size_t>(piece.firstGlyph)];
        if (outlined) {
            cairo_glyph_path(cr, first, piece.glyphCount);
            TextOutline faded = outline;
            faded.color.a *= look.alpha;
            Painter::strokeOutline(cr, faded);
        }
        cairo_set_source_rgba(cr, color.r, color.g, color.b, alpha);
        cairo_show_glyphs(cr, first, piece.glyphCount);
        cairo_restore(cr);
    }
    if (outlined) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, static_cast<double>(groupAlpha));
    }
    cairo_restore(cr);
}

}  // namespace eng::render
