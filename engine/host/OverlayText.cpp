#include "engine/host/OverlayText.h"

#include <algorithm>
#include <cmath>

#include "engine/render/HyphenatedWords.h"

namespace eng::host {
namespace {

PangoContext* sharedContext() {
    // One context for measuring and drawing: the default font map's, with metric hinting off so
    // a layout measures the same wherever it is drawn.
    static render::GObjectPtr<PangoContext> context = [] {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        render::GObjectPtr<PangoContext> c(pango_font_map_create_context(map));
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(c.get(), options);
        cairo_font_options_destroy(options);
        return c;
    }();
    return context.get();
}

}  // namespace

render::GObjectPtr<PangoLayout> OverlayText::layout(const std::string& text, float sizePx,
                                                    bool bold, float widthPx, bool centred) {
    render::GObjectPtr<PangoLayout> layout(pango_layout_new(sharedContext()));
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans");
    pango_font_description_set_absolute_size(
        font, static_cast<double>(std::max(1.0f, std::round(sizePx))) * PANGO_SCALE);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_SEMIBOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
    render::HyphenatedWords::keepTogether(layout.get(), text);
    if (widthPx > 0.0f) {
        pango_layout_set_width(layout.get(), static_cast<int>(widthPx * PANGO_SCALE));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(layout.get(), centred ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
    return layout;
}

void OverlayText::size(PangoLayout* layout, float& width, float& height) {
    int w = 0;
    int h = 0;
    pango_layout_get_size(layout, &w, &h);
    width = static_cast<float>(w) / PANGO_SCALE;
    height = static_cast<float>(h) / PANGO_SCALE;
}

void OverlayText::draw(cairo_t* cr, PangoLayout* layout, float x, float y, Color color) {
    cairo_save(cr);
    cairo_move_to(cr, static_cast<double>(x), static_cast<double>(y));
    setSource(cr, color);
    pango_cairo_update_context(cr, pango_layout_get_context(layout));
    pango_layout_context_changed(layout);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

void OverlayText::roundedRect(cairo_t* cr, float x, float y, float w, float h, float radius) {
    const double r = std::min(
        {static_cast<double>(radius), static_cast<double>(w) / 2.0, static_cast<double>(h) / 2.0});
    const double left = x;
    const double top = y;
    const double right = static_cast<double>(x) + static_cast<double>(w);
    const double bottom = static_cast<double>(y) + static_cast<double>(h);
    cairo_new_sub_path(cr);
    cairo_arc(cr, right - r, top + r, r, -M_PI / 2, 0);
    cairo_arc(cr, right - r, bottom - r, r, 0, M_PI / 2);
    cairo_arc(cr, left + r, bottom - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, left + r, top + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void OverlayText::setSource(cairo_t* cr, Color color) {
    cairo_set_source_rgba(cr, static_cast<double>(color.r), static_cast<double>(color.g),
                          static_cast<double>(color.b), static_cast<double>(color.a));
}

void OverlayText::fill(cairo_t* cr, Color color) {
    setSource(cr, color);
    cairo_fill(cr);
}

}  // namespace eng::host
