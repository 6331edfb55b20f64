#include "tools/content/TileRenderer.h"

#include <cairo.h>

#include <pango/pangocairo.h>

#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace zorvik::content {

void CairoSurfaceDeleter::operator()(cairo_surface_t* surface) const {
    cairo_surface_destroy(surface);
}

namespace {

constexpr double kPi = std::numbers::pi;

struct CairoDeleter {
    void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};
struct PatternDeleter {
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
struct GObjectDeleter {
    void operator()(void* object) const { g_object_unref(object); }
};
struct FontDescriptionDeleter {
    void operator()(PangoFontDescription* description) const {
        pango_font_description_free(description);
    }
};
struct FontOptionsDeleter {
    void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};
using Cairo = std::unique_ptr<cairo_t, CairoDeleter>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

CairoSurface newSurface(int width, int height) {
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot create a drawing surface");
    }
    return surface;
}

void addStop(cairo_pattern_t* pattern, double offset, const RgbColor& color, double alpha = 1) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, color.r, color.g, color.b, alpha);
}

void roundedRectangle(cairo_t* cr, double x, double y, double w, double h, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, kPi / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, x + radius, y + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points) {
    for (int i = 0; i < points * 2; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        const double angle = -kPi / 2 + i * kPi / points;
        const double x = cx + radius * std::cos(angle);
        const double y = cy + radius * std::sin(angle);
        i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void heartPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_move_to(cr, cx, cy + 0.38 * s);
    cairo_curve_to(cr, cx - 0.55 * s, cy - 0.02 * s, cx - 0.42 * s, cy - 0.52 * s, cx,
                   cy - 0.22 * s);
    cairo_curve_to(cr, cx + 0.42 * s, cy - 0.52 * s, cx + 0.55 * s, cy - 0.02 * s, cx,
                   cy + 0.38 * s);
    cairo_close_path(cr);
}

void notePath(cairo_t* cr, double cx, double cy, double s) {
    cairo_save(cr);
    cairo_translate(cr, cx - 0.12 * s, cy + 0.24 * s);
    cairo_scale(cr, 1.25, 1.0);
    cairo_arc(cr, 0, 0, 0.12 * s, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_rectangle(cr, cx - 0.01 * s, cy - 0.36 * s, 0.06 * s, 0.62 * s);
    cairo_fill(cr);
    cairo_move_to(cr, cx + 0.05 * s, cy - 0.36 * s);
    cairo_curve_to(cr, cx + 0.2 * s, cy - 0.3 * s, cx + 0.3 * s, cy - 0.2 * s, cx + 0.24 * s,
                   cy - 0.02 * s);
    cairo_curve_to(cr, cx + 0.22 * s, cy - 0.16 * s, cx + 0.14 * s, cy - 0.2 * s, cx + 0.05 * s,
                   cy - 0.22 * s);
    cairo_close_path(cr);
}

void sunPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_arc(cr, cx, cy, 0.17 * s, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.06 * s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 8; ++i) {
        const double angle = i * kPi / 4;
        cairo_move_to(cr, cx + 0.27 * s * std::cos(angle), cy + 0.27 * s * std::sin(angle));
        cairo_line_to(cr, cx + 0.38 * s * std::cos(angle), cy + 0.38 * s * std::sin(angle));
    }
    cairo_stroke(cr);
}

// A crescent: the disc minus an offset disc, clipped to the first so nothing spills out.
void drawMoon(cairo_t* cr, double cx, double cy, double s) {
    cairo_save(cr);
    cairo_arc(cr, cx, cy, 0.32 * s, 0, 2 * kPi);
    cairo_clip_preserve(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx + 0.16 * s, cy - 0.1 * s, 0.27 * s, 0, 2 * kPi);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    cairo_restore(cr);
}

void flamePath(cairo_t* cr, double cx, double cy, double s) {
    cairo_move_to(cr, cx, cy - 0.4 * s);
    cairo_curve_to(cr, cx + 0.1 * s, cy - 0.15 * s, cx + 0.32 * s, cy - 0.05 * s, cx + 0.28 * s,
                   cy + 0.15 * s);
    cairo_curve_to(cr, cx + 0.25 * s, cy + 0.34 * s, cx + 0.1 * s, cy + 0.4 * s, cx, cy + 0.4 * s);
    cairo_curve_to(cr, cx - 0.1 * s, cy + 0.4 * s, cx - 0.25 * s, cy + 0.34 * s, cx - 0.28 * s,
                   cy + 0.15 * s);
    cairo_curve_to(cr, cx - 0.3 * s, cy - 0.02 * s, cx - 0.12 * s, cy - 0.1 * s, cx, cy - 0.4 * s);
    cairo_close_path(cr);
}

void wavePath(cairo_t* cr, double cx, double cy, double s) {
    cairo_set_line_width(cr, 0.07 * s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int row = -1; row <= 1; ++row) {
        const double y = cy + row * 0.18 * s;
        cairo_move_to(cr, cx - 0.34 * s, y);
        cairo_curve_to(cr, cx - 0.17 * s, y - 0.12 * s, cx - 0.17 * s, y + 0.12 * s, cx, y);
        cairo_curve_to(cr, cx + 0.17 * s, y - 0.12 * s, cx + 0.17 * s, y + 0.12 * s, cx + 0.34 * s,
                       y);
    }
    cairo_stroke(cr);
}

void drawGlyph(cairo_t* cr, std::string_view glyph, double cx, double cy, double s) {
    if (glyph == "star") {
        starPath(cr, cx, cy + 0.03 * s, 0.38 * s, 0.16 * s, 5);
    } else if (glyph == "heart") {
        heartPath(cr, cx, cy, s);
    } else if (glyph == "note") {
        notePath(cr, cx, cy, s);
    } else if (glyph == "sparkle") {
        starPath(cr, cx - 0.06 * s, cy + 0.04 * s, 0.34 * s, 0.07 * s, 4);
        cairo_fill(cr);
        starPath(cr, cx + 0.22 * s, cy - 0.22 * s, 0.13 * s, 0.03 * s, 4);
    } else if (glyph == "sun") {
        sunPath(cr, cx, cy, s);
        return;
    } else if (glyph == "moon") {
        drawMoon(cr, cx, cy, s);
        return;
    } else if (glyph == "flame") {
        flamePath(cr, cx, cy, s);
    } else if (glyph == "wave") {
        wavePath(cr, cx, cy, s);
        return;
    } else {
        cairo_arc(cr, cx, cy, 0.3 * s, 0, 2 * kPi);
    }
    cairo_fill(cr);
}

constexpr std::array<std::string_view, 9> kGlyphs{"star", "heart", "note", "sparkle", "sun",
                                                  "moon", "flame", "wave", "dot"};

void fillDiagonal(cairo_t* cr, const RgbColor& from, const RgbColor& to, double w, double h) {
    Pattern gradient(cairo_pattern_create_linear(0, 0, w, h));
    addStop(gradient.get(), 0, from);
    addStop(gradient.get(), 1, to);
    cairo_set_source(cr, gradient.get());
    cairo_paint(cr);
}

// Two large soft discs of light give the flat gradient some depth.
void addGlow(cairo_t* cr, double w, double h) {
    const std::array<std::array<double, 3>, 2> discs{{{0.78, 0.22, 0.55}, {0.15, 0.62, 0.45}}};
    for (const auto& disc : discs) {
        const double x = disc[0] * w;
        const double y = disc[1] * h;
        const double radius = disc[2] * w;
        Pattern light(cairo_pattern_create_radial(x, y, 0, x, y, radius));
        cairo_pattern_add_color_stop_rgba(light.get(), 0, 1, 1, 1, 0.28);
        cairo_pattern_add_color_stop_rgba(light.get(), 1, 1, 1, 1, 0);
        cairo_set_source(cr, light.get());
        cairo_paint(cr);
    }
}

// Out-of-focus lights scattered over the picture, at fixed places so builds are reproducible.
// Positions and sizes are fractions of the height, so any crop of the middle keeps some.
void addBokeh(cairo_t* cr, double w, double h) {
    struct Light {
        double x, y, radius, alpha;
    };
    constexpr std::array<Light, 7> kLights{{{0.12, 0.30, 0.16, 0.20},
                                            {0.30, 0.72, 0.10, 0.16},
                                            {0.48, 0.40, 0.22, 0.12},
                                            {0.63, 0.18, 0.08, 0.22},
                                            {0.74, 0.62, 0.14, 0.18},
                                            {0.90, 0.36, 0.11, 0.14},
                                            {0.96, 0.82, 0.18, 0.10}}};
    for (const Light& light : kLights) {
        const double x = light.x * w;
        const double y = light.y * h;
        const double radius = light.radius * h;
        Pattern glow(cairo_pattern_create_radial(x, y, radius * 0.6, x, y, radius));
        cairo_pattern_add_color_stop_rgba(glow.get(), 0, 1, 1, 1, light.alpha);
        cairo_pattern_add_color_stop_rgba(glow.get(), 1, 1, 1, 1, 0);
        cairo_set_source(cr, glow.get());
        cairo_arc(cr, x, y, radius, 0, 2 * kPi);
        cairo_fill(cr);
    }
}

void drawTitle(cairo_t* cr, std::string_view title, double w, double h) {
    // A dark band at the bottom keeps white type readable on any colour.
    Pattern shade(cairo_pattern_create_linear(0, h * 0.55, 0, h));
    cairo_pattern_add_color_stop_rgba(shade.get(), 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(shade.get(), 1, 0, 0, 0, 0.55);
    cairo_set_source(cr, shade.get());
    cairo_paint(cr);

    std::unique_ptr<PangoLayout, GObjectDeleter> layout(pango_cairo_create_layout(cr));
    std::unique_ptr<cairo_font_options_t, FontOptionsDeleter> options(cairo_font_options_create());
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout.get()), options.get());
    pango_layout_context_changed(layout.get());

    std::unique_ptr<PangoFontDescription, FontDescriptionDeleter> font(
        pango_font_description_from_string("Noto Sans, DejaVu Sans, Sans Bold"));
    pango_font_description_set_absolute_size(font.get(), w * 0.105 * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font.get());
    const double margin = w * 0.08;
    pango_layout_set_width(layout.get(), static_cast<int>((w - 2 * margin) * PANGO_SCALE));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD);
    pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT);
    pango_layout_set_text(layout.get(), title.data(), static_cast<int>(title.size()));
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_pixel_size(layout.get(), &textWidth, &textHeight);

    const double y = h - margin - textHeight;
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_rectangle(cr, margin, y - w * 0.05, w * 0.14, w * 0.018);  // a small accent bar
    cairo_fill(cr);
    cairo_move_to(cr, margin + 1, y + 2);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    pango_cairo_show_layout(cr, layout.get());
    cairo_move_to(cr, margin, y);
    cairo_set_source_rgb(cr, 1, 1, 1);
    pango_cairo_show_layout(cr, layout.get());
}

}  // namespace

CairoSurface TileRenderer::tile(std::string_view title, const RgbColor& from, const RgbColor& to,
                                int width, int height) {
    CairoSurface surface = newSurface(width, height);
    Cairo cr(cairo_create(surface.get()));
    const double w = width;
    const double h = height;
    fillDiagonal(cr.get(), from, to, w, h);
    addGlow(cr.get(), w, h);
    drawTitle(cr.get(), title, w, h);
    cairo_surface_flush(surface.get());
    return surface;
}

CairoSurface TileRenderer::thumbnail(const RgbColor& from, const RgbColor& to, int width,
                                     int height) {
    CairoSurface surface = newSurface(width, height);
    Cairo cr(cairo_create(surface.get()));
    const double w = width;
    const double h = height;
    fillDiagonal(cr.get(), from, to, w, h);
    addGlow(cr.get(), w, h);
    addBokeh(cr.get(), w, h);
    cairo_surface_flush(surface.get());
    return surface;
}

CairoSurface TileRenderer::icon(std::string_view glyph, const RgbColor& from, const RgbColor& to,
                                int size) {
    CairoSurface surface = newSurface(size, size);
    Cairo cr(cairo_create(surface.get()));
    const double s = size;
    roundedRectangle(cr.get(), s * 0.04, s * 0.04, s * 0.92, s * 0.92, s * 0.22);
    Pattern gradient(cairo_pattern_create_linear(0, 0, s, s));
    addStop(gradient.get(), 0, from);
    addStop(gradient.get(), 1, to);
    cairo_set_source(cr.get(), gradient.get());
    cairo_fill(cr.get());
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    drawGlyph(cr.get(), glyph, s / 2, s / 2, s);
    cairo_surface_flush(surface.get());
    return surface;
}

CairoSurface TileRenderer::backdrop(const RgbColor& top, const RgbColor& bottom, int width,
                                    int height) {
    CairoSurface surface = newSurface(width, height);
    Cairo cr(cairo_create(surface.get()));
    Pattern gradient(cairo_pattern_create_linear(0, 0, 0, height));
    addStop(gradient.get(), 0, top);
    addStop(gradient.get(), 1, bottom);
    cairo_set_source(cr.get(), gradient.get());
    cairo_paint(cr.get());
    cairo_surface_flush(surface.get());
    return surface;
}

bool TileRenderer::isKnownGlyph(std::string_view glyph) {
    for (const std::string_view known : kGlyphs) {
        if (glyph == known) {
            return true;
        }
    }
    return false;
}

std::string TileRenderer::knownGlyphs() {
    std::string names;
    for (const std::string_view known : kGlyphs) {
        names += (names.empty() ? "" : ", ") + std::string(known);
    }
    return names;
}

}  // namespace zorvik::content
