#include "tools/content/PlaceholderPainter.h"

#include <algorithm>
#include <numbers>

#include "tools/content/ArtCanvas.h"

namespace zorvik::content {

namespace {

constexpr double kPi = std::numbers::pi;
const RgbColor kWhite{1, 1, 1};

void camera(ArtCanvas& art, double cx, double cy, double size, const RgbColor& lens) {
    cairo_t* cr = art.cr();
    const double bodyW = size;
    const double bodyH = size * 0.68;
    art.roundedRectangle(cx - bodyW * 0.2, cy - bodyH * 0.5 - size * 0.11, bodyW * 0.4, size * 0.2,
                         size * 0.05);
    art.roundedRectangle(cx - bodyW / 2, cy - bodyH / 2, bodyW, bodyH, size * 0.12);
    art.setColor(kWhite, 0.88);
    cairo_fill(cr);
    art.setColor(lens, 0.9);
    cairo_arc(cr, cx, cy + size * 0.02, size * 0.24, 0, 2 * kPi);
    cairo_fill(cr);
    art.setColor(kWhite, 0.9);
    cairo_arc(cr, cx, cy + size * 0.02, size * 0.15, 0, 2 * kPi);
    cairo_fill(cr);
    art.setColor(lens, 0.75);
    cairo_arc(cr, cx, cy + size * 0.02, size * 0.1, 0, 2 * kPi);
    cairo_fill(cr);
    art.setColor(kWhite, 0.9);
    cairo_arc(cr, cx - size * 0.04, cy - size * 0.02, size * 0.03, 0, 2 * kPi);
    cairo_fill(cr);
    art.setColor(lens, 0.6);
    cairo_arc(cr, cx + bodyW * 0.34, cy - bodyH * 0.28, size * 0.045, 0, 2 * kPi);
    cairo_fill(cr);
}

}  // namespace

CairoSurface PlaceholderPainter::paint(const RgbColor& from, const RgbColor& to, int width,
                                       int height) {
    ArtCanvas art(width, height, 7);
    const double w = art.width();
    const double h = art.height();
    cairo_rectangle(art.cr(), 0, 0, w, h);
    art.linearFill(0, 0, w * 0.6, h, from.mixed(kWhite, 0.3), 1, to.mixed(kWhite, 0.1), 1);
    cairo_fill(art.cr());
    art.glow(w * 0.28, h * 0.22, w * 0.8, kWhite, 0.35);
    art.glow(w * 0.85, h * 0.9, w * 0.6, to, 0.4);
    // A ring of light behind the glyph, so it sits on something.
    art.glow(w / 2, h / 2, std::min(w, h) * 0.32, kWhite, 0.3);
    camera(art, w / 2, h / 2, std::min(w, h) * 0.22, to.mixed(from, 0.35).mixed(RgbColor{}, 0.15));
    return art.release();
}

}  // namespace zorvik::content
