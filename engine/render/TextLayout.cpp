#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/render/HyphenatedWords.h"

namespace eng::render {
namespace {

struct FontDescriptionDeleter {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
struct FontOptionsDeleter {
    void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};

// One Pango context for every layout of the (single) drawing thread.
PangoContext* sharedContext() {
    thread_local GObjectPtr<PangoContext> context = [] {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        GObjectPtr<PangoContext> created(pango_font_map_create_context(map));
        std::unique_ptr<cairo_font_options_t, FontOptionsDeleter> options(
            cairo_font_options_create());
        // Unhinted metrics keep glyph advances proportional to the size, so a layout made once
        // draws identically at any scale.
        cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(created.get(), options.get());
        pango_context_set_round_glyph_positions(created.get(), FALSE);
        return created;
    }();
    return context.get();
}

PangoAlignment pangoAlignment(TextAnchor anchor) {
    switch (static_cast<int>(anchor) % 3) {
        case 1:
            return PANGO_ALIGN_CENTER;
        case 2:
            return PANGO_ALIGN_RIGHT;
        default:
            return PANGO_ALIGN_LEFT;
    }
}

}  // namespace

TextLayout::TextLayout() : layout_(pango_layout_new(sharedContext())) {}

bool TextLayout::update(const TextStyle& style) {
    if (valid_ && style == style_) {
        return false;
    }
    style_ = style;
    valid_ = true;
    ++layoutCount_;
    PangoLayout* layout = layout_.get();

    std::unique_ptr<PangoFontDescription, FontDescriptionDeleter> font(
        pango_font_description_new());
    pango_font_description_set_family(font.get(), style.fontFamily.c_str());
    pango_font_description_set_absolute_size(
        font.get(), std::max(1.0, static_cast<double>(style.fontSize)) * PANGO_SCALE);
    const bool bold =
        style.fontStyle == FontStyle::Bold || style.fontStyle == FontStyle::BoldAndItalic;
    const bool italic =
        style.fontStyle == FontStyle::Italic || style.fontStyle == FontStyle::BoldAndItalic;
    pango_font_description_set_weight(font.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font.get(), italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, font.get());

    pango_layout_set_alignment(layout, pangoAlignment(style.alignment));
    const bool cut = style.ellipsize && style.width > 0.0f;
    pango_layout_set_ellipsize(layout, cut ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
    if ((style.wrap || cut) && style.width > 0.0f) {
        pango_layout_set_width(layout, static_cast<int>(std::lround(style.width * PANGO_SCALE)));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_width(layout, -1);
    }
    pango_layout_set_line_spacing(layout, style.lineSpacing == 1.0f ? 0.0f : style.lineSpacing);

    bool usedMarkup = false;
    if (style.markup) {
        // Parse first so that bad markup falls back to the plain text instead of showing nothing.
        if (pango_parse_markup(style.text.c_str(), -1, 0, nullptr, nullptr, nullptr, nullptr)) {
            pango_layout_set_markup(layout, style.text.c_str(), -1);
            usedMarkup = true;
        }
    }
    if (!usedMarkup) {
        pango_layout_set_text(layout, style.text.c_str(), -1);
        HyphenatedWords::keepTogether(layout, style.text);
    }

    // Pango mirrors the alignment of right-to-left paragraphs; ours is meant on screen, so a
    // right-aligned Arabic line stays on the right.
    PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0);
    const PangoAlignment alignment = pangoAlignment(style.alignment);
    if (first != nullptr && first->resolved_dir == PANGO_DIRECTION_RTL &&
        alignment != PANGO_ALIGN_CENTER) {
        pango_layout_set_alignment(
            layout, alignment == PANGO_ALIGN_LEFT ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
    }

    PangoRectangle ink{};
    PangoRectangle logical{};
    pango_layout_get_extents(layout, &ink, &logical);
    const auto units = [](int v) { return static_cast<float>(v) / PANGO_SCALE; };
    size_ = {units(logical.width), units(logical.height)};
    if (ink.width > 0 && ink.height > 0) {
        ink_ = Rect::fromPositionSize({units(ink.x), units(ink.y)},
                                      {units(ink.width), units(ink.height)});
    } else {
        ink_ = {};
    }
    countShownLines();
    return true;
}

void TextLayout::countShownLines() {
    PangoLayout* layout = layout_.get();
    shownLines_ = pango_layout_get_line_count(layout);
    shownHeight_ = size_.y;
    if (style_.height <= 0.0f || size_.y <= style_.height) {
        return;
    }
    const std::unique_ptr<PangoLayoutIter, decltype(&pango_layout_iter_free)> iter(
        pango_layout_get_iter(layout), &pango_layout_iter_free);
    int lines = 0;
    float bottom = 0.0f;
    do {
        int top = 0;
        int lineBottom = 0;
        pango_layout_iter_get_line_yrange(iter.get(), &top, &lineBottom);
        const float below = static_cast<float>(lineBottom) / PANGO_SCALE;
        if (lines > 0 && below > style_.height) {
            break;
        }
        ++lines;
        bottom = below;
    } while (pango_layout_iter_next_line(iter.get()));
    shownLines_ = lines;
    shownHeight_ = bottom;
}

bool TextLayout::isEllipsized() const {
    return pango_layout_is_ellipsized(layout_.get()) != FALSE;
}

Vector2 TextLayout::originIn(Rect area) const {
    const int anchor = static_cast<int>(style_.alignment);
    const int column = anchor % 3;
    const int rowIndex = anchor / 3;
    float x = area.min.x;
    // A wrapped layout is as wide as the area and aligns its own lines; an overflowing one is
    // placed by its logical width.
    if (!((style_.wrap || style_.ellipsize) && style_.width > 0.0f)) {
        x += (area.width() - size_.x) * 0.5f * static_cast<float>(column);
    }
    float y = area.max.y;
    y -= (area.height() - shownHeight_) * 0.5f * static_cast<float>(rowIndex);
    return {x, y};
}

Rect TextLayout::clipIn(Rect area) const {
    const float top = originIn(area).y;
    const float bottom = top - shownHeight_;
    Rect clip = area;
    clip.max.y = std::max(area.max.y, top);
    // Below the last line shown when lines were left out; otherwise below whatever is lower.
    clip.min.y = shownLines_ < pango_layout_get_line_count(layout_.get())
                     ? bottom
                     : std::min(area.min.y, bottom);
    return clip;
}

}  // namespace eng::render
