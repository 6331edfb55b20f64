#include "tools/content/ArtCanvas.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace zorvik::content {

namespace {

constexpr double kPi = std::numbers::pi;

struct PatternDeleter {
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

}  // namespace

ArtCanvas::ArtCanvas(int width, int height, std::uint32_t seed)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      width_(width),
      height_(height),
      random_(seed) {
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot create a drawing surface");
    }
    cr_.reset(cairo_create(surface_.get()));
    if (cairo_status(cr_.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot draw on a surface");
    }
}

double ArtCanvas::random(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
}

CairoSurface ArtCanvas::release() {
    cr_.reset();
    cairo_surface_flush(surface_.get());
    return std::move(surface_);
}

void ArtCanvas::setColor(const RgbColor& color, double alpha) const {
    cairo_set_source_rgba(cr(), color.r, color.g, color.b, alpha);
}

void ArtCanvas::roundedRectangle(double x, double y, double w, double h, double radius) const {
    cairo_new_sub_path(cr());
    cairo_arc(cr(), x + w - radius, y + radius, radius, -kPi / 2, 0);
    cairo_arc(cr(), x + w - radius, y + h - radius, radius, 0, kPi / 2);
    cairo_arc(cr(), x + radius, y + h - radius, radius, kPi / 2, kPi);
    cairo_arc(cr(), x + radius, y + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr());
}

void ArtCanvas::star(double cx, double cy, double outer, double inner, int points) const {
    cairo_new_sub_path(cr());
    for (int i = 0; i < points * 2; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        const double angle = -kPi / 2 + i * kPi / points;
        cairo_line_to(cr(), cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    }
    cairo_close_path(cr());
}

void ArtCanvas::heart(double cx, double cy, double s) const {
    cairo_new_sub_path(cr());
    cairo_move_to(cr(), cx, cy + 0.38 * s);
    cairo_curve_to(cr(), cx - 0.55 * s, cy - 0.02 * s, cx - 0.42 * s, cy - 0.52 * s, cx,
                   cy - 0.22 * s);
    cairo_curve_to(cr(), cx + 0.42 * s, cy - 0.52 * s, cx + 0.55 * s, cy - 0.02 * s, cx,
                   cy + 0.38 * s);
    cairo_close_path(cr());
}

void ArtCanvas::glow(double cx, double cy, double radius, const RgbColor& color,
                     double alpha) const {
    Pattern light(cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius));
    cairo_pattern_add_color_stop_rgba(light.get(), 0, color.r, color.g, color.b, alpha);
    cairo_pattern_add_color_stop_rgba(light.get(), 0.45, color.r, color.g, color.b, alpha * 0.45);
    cairo_pattern_add_color_stop_rgba(light.get(), 1, color.r, color.g, color.b, 0);
    cairo_set_source(cr(), light.get());
    cairo_arc(cr(), cx, cy, radius, 0, 2 * kPi);
    cairo_fill(cr());
}

void ArtCanvas::bokehDisc(double cx, double cy, double radius, const RgbColor& color,
                          double alpha) const {
    Pattern disc(cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius));
    cairo_pattern_add_color_stop_rgba(disc.get(), 0, color.r, color.g, color.b, alpha * 0.55);
    cairo_pattern_add_color_stop_rgba(disc.get(), 0.82, color.r, color.g, color.b, alpha * 0.7);
    cairo_pattern_add_color_stop_rgba(disc.get(), 0.94, color.r, color.g, color.b, alpha);
    cairo_pattern_add_color_stop_rgba(disc.get(), 1, color.r, color.g, color.b, 0);
    cairo_set_source(cr(), disc.get());
    cairo_arc(cr(), cx, cy, radius, 0, 2 * kPi);
    cairo_fill(cr());
}

void ArtCanvas::linearFill(double x0, double y0, double x1, double y1, const RgbColor& from,
                           double fromAlpha, const RgbColor& to, double toAlpha) const {
    Pattern gradient(cairo_pattern_create_linear(x0, y0, x1, y1));
    cairo_pattern_add_color_stop_rgba(gradient.get(), 0, from.r, from.g, from.b, fromAlpha);
    cairo_pattern_add_color_stop_rgba(gradient.get(), 1, to.r, to.g, to.b, toAlpha);
    cairo_set_source(cr(), gradient.get());
}

void ArtCanvas::bandFill(double x0, double y0, double x1, double y1, const RgbColor& color,
                         double alpha) const {
    Pattern band(cairo_pattern_create_linear(x0, y0, x1, y1));
    cairo_pattern_add_color_stop_rgba(band.get(), 0, color.r, color.g, color.b, 0);
    cairo_pattern_add_color_stop_rgba(band.get(), 0.5, color.r, color.g, color.b, alpha);
    cairo_pattern_add_color_stop_rgba(band.get(), 1, color.r, color.g, color.b, 0);
    cairo_set_source(cr(), band.get());
}

}  // namespace zorvik::content
