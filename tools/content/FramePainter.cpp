#include "tools/content/FramePainter.h"

#include <array>
#include <functional>
#include <stdexcept>

#include "tools/content/ArtCanvas.h"

namespace zorvik::content {

namespace {

const RgbColor kWhite{1, 1, 1};
const RgbColor kBlack{0, 0, 0};
// Room left around a frame for its shadow or glow.
constexpr double kShadowRoom = 10;

using Insets = FramePainter::Insets;

// Cuts the photo window out of everything drawn so far.
void clearWindow(ArtCanvas& art, const Insets& window, double radius) {
    cairo_t* cr = art.cr();
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    const double w = art.width() - window.left - window.right;
    const double h = art.height() - window.top - window.bottom;
    if (radius > 0) {
        art.roundedRectangle(window.left, window.top, w, h, radius);
    } else {
        cairo_rectangle(cr, window.left, window.top, w, h);
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

void softShadow(ArtCanvas& art, double radius) {
    for (int step = 0; step < 5; ++step) {
        const double grow = kShadowRoom - step * 2;
        art.roundedRectangle(kShadowRoom - grow, kShadowRoom - grow + 3,
                             art.width() - 2 * (kShadowRoom - grow),
                             art.height() - 2 * (kShadowRoom - grow), radius + grow);
        art.setColor(kBlack, 0.045);
        cairo_fill(art.cr());
    }
}

void rounded(ArtCanvas& art, const RgbColor& from, const RgbColor& to, const Insets& window) {
    cairo_t* cr = art.cr();
    const double w = art.width();
    const double h = art.height();
    softShadow(art, 38);
    art.roundedRectangle(kShadowRoom, kShadowRoom, w - 2 * kShadowRoom, h - 2 * kShadowRoom, 38);
    art.linearFill(0, 0, w, h, kWhite, 1, from.mixed(kWhite, 0.82), 1);
    cairo_fill(cr);
    // A thin line in the template's colour just outside the window.
    art.roundedRectangle(window.left - 7, window.top - 7, w - window.left - window.right + 14,
                         h - window.top - window.bottom + 14, 24);
    art.linearFill(0, 0, w, h, from, 0.9, to, 0.9);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    clearWindow(art, window, 18);
}

void polaroid(ArtCanvas& art, const RgbColor& from, const RgbColor& to, const Insets& window) {
    cairo_t* cr = art.cr();
    const double w = art.width();
    const double h = art.height();
    softShadow(art, 6);
    art.roundedRectangle(kShadowRoom, kShadowRoom, w - 2 * kShadowRoom, h - 2 * kShadowRoom, 6);
    art.linearFill(0, 0, 0, h, RgbColor{0.99, 0.98, 0.96}, 1, RgbColor{0.95, 0.93, 0.9}, 1);
    cairo_fill(cr);
    clearWindow(art, window, 0);
    // Tape over the top edge, slightly turned, in the template's colour.
    cairo_save(cr);
    cairo_translate(cr, w * 0.5, kShadowRoom + 4);
    cairo_rotate(cr, -0.06);
    cairo_rectangle(cr, -w * 0.17, -18, w * 0.34, 40);
    art.linearFill(-w * 0.17, 0, w * 0.17, 0, from, 0.72, to, 0.72);
    cairo_fill(cr);
    cairo_restore(cr);
    // A little drawn heart where one would write on the print.
    art.heart(w * 0.5, h - window.bottom * 0.5, window.bottom * 0.42);
    art.setColor(to.mixed(from, 0.5), 0.85);
    cairo_fill(cr);
}

void filmStrip(ArtCanvas& art, const RgbColor& from, const RgbColor& to, const Insets& window) {
    cairo_t* cr = art.cr();
    const double w = art.width();
    const double h = art.height();
    cairo_rectangle(cr, 0, 0, w, h);
    art.linearFill(0, 0, w, 0, RgbColor{0.08, 0.07, 0.07}, 0.97, RgbColor{0.16, 0.13, 0.12}, 0.97);
    cairo_fill(cr);
    clearWindow(art, window, 8);
    // Sprocket holes down both sides; rounded, pale, slightly tinted like backlit film.
    const double holeW = window.left * 0.42;
    const double holeH = holeW * 1.35;
    const RgbColor light = from.mixed(to, 0.5).mixed(kWhite, 0.75);
    for (double y = holeH * 0.6; y + holeH < h; y += holeH * 1.9) {
        for (const double x : {(window.left - holeW) / 2, w - (window.right + holeW) / 2}) {
            art.roundedRectangle(x, y, holeW, holeH, holeW * 0.22);
            art.setColor(light, 0.9);
            cairo_fill(cr);
        }
    }
    // Frame edge lines in the template's colours.
    cairo_rectangle(cr, window.left - 4, window.top - 4, w - window.left - window.right + 8,
                    h - window.top - window.bottom + 8);
    art.linearFill(0, 0, 0, h, from, 0.8, to, 0.8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void neon(ArtCanvas& art, const RgbColor& from, const RgbColor& to, const Insets& window) {
    cairo_t* cr = art.cr();
    const double w = art.width();
    const double h = art.height();
    const double inset = window.left - 10;
    const RgbColor tube = from.mixed(kWhite, 0.35);
    const RgbColor halo = to.mixed(from, 0.3).mixed(kWhite, 0.15);
    // Wide faint strokes under a narrow bright one read as light from a tube; the widest stays
    // inside the picture so the glow never ends in a straight edge.
    const std::array<std::array<double, 2>, 6> passes{
        {{2 * inset - 2, 0.12}, {30, 0.2}, {18, 0.35}, {10, 0.6}, {6, 0.95}, {2.5, 1}}};
    for (const auto& [lineWidth, alpha] : passes) {
        art.roundedRectangle(inset, inset, w - 2 * inset, h - 2 * inset, 44);
        if (lineWidth <= 3) {
            art.setColor(kWhite, 0.95);
        } else if (lineWidth <= 10) {
            art.setColor(tube, alpha);
        } else {
            art.linearFill(0, 0, w, h, halo, alpha, tube, alpha);
        }
        cairo_set_line_width(cr, lineWidth);
        cairo_stroke(cr);
    }
}

void gilded(ArtCanvas& art, const RgbColor& from, const RgbColor& to, const Insets& window) {
    cairo_t* cr = art.cr();
    const double w = art.width();
    const double h = art.height();
    const RgbColor gold{0.93, 0.78, 0.45};
    const RgbColor deep = from.mixed(kBlack, 0.25);
    softShadow(art, 14);
    art.roundedRectangle(kShadowRoom, kShadowRoom, w - 2 * kShadowRoom, h - 2 * kShadowRoom, 14);
    art.linearFill(0, 0, w, h, deep, 0.96, from.mixed(to, 0.25), 0.96);
    cairo_fill(cr);
    clearWindow(art, window, 10);
    for (const double inset : {kShadowRoom + 8, window.left - 7}) {
        art.roundedRectangle(inset, inset, w - 2 * inset, h - 2 * inset, 12);
        art.linearFill(0, 0, w, h, gold.mixed(kWhite, 0.35), 1, gold, 1);
        cairo_set_line_width(cr, inset < window.left - 8 ? 2 : 3);
        cairo_stroke(cr);
    }
    const double corner = (kShadowRoom + 8 + window.left - 7) / 2;
    for (const double x : {corner, w - corner}) {
        for (const double y : {corner, h - corner}) {
            art.glow(x, y, 22, gold.mixed(kWhite, 0.5), 0.6);
            art.star(x, y, 13, 2.6, 4);
            art.setColor(gold.mixed(kWhite, 0.6), 1);
            cairo_fill(cr);
        }
    }
    art.star(w / 2, kShadowRoom + 8, 9, 2, 4);
    art.star(w / 2, h - kShadowRoom - 8, 9, 2, 4);
    art.setColor(gold.mixed(kWhite, 0.6), 1);
    cairo_fill(cr);
}

using Drawing = std::function<void(ArtCanvas&, const RgbColor&, const RgbColor&, const Insets&)>;

struct Style {
    std::string_view name;
    Insets window;
    Drawing draw;
};

const std::array<Style, 5>& styles() {
    static const std::array<Style, 5> table{{
        {"rounded", {32, 32, 32, 32}, rounded},
        {"polaroid", {36, 36, 36, 130}, polaroid},
        {"film_strip", {64, 28, 64, 28}, filmStrip},
        {"neon", {30, 30, 30, 30}, neon},
        {"gilded", {40, 40, 40, 40}, gilded},
    }};
    return table;
}

const Style& find(std::string_view style) {
    for (const Style& known : styles()) {
        if (known.name == style) {
            return known;
        }
    }
    throw std::invalid_argument("unknown frame style \"" + std::string(style) + "\"");
}

}  // namespace

CairoSurface FramePainter::paint(std::string_view style, const RgbColor& from, const RgbColor& to,
                                 int width, int height) {
    const Style& known = find(style);
    ArtCanvas art(width, height, 0);
    known.draw(art, from, to, known.window);
    return art.release();
}

FramePainter::Insets FramePainter::window(std::string_view style) {
    return find(style).window;
}

bool FramePainter::isKnownStyle(std::string_view style) {
    for (const Style& known : styles()) {
        if (known.name == style) {
            return true;
        }
    }
    return false;
}

std::string FramePainter::knownStyles() {
    std::string names;
    for (const Style& known : styles()) {
        names += (names.empty() ? "" : ", ") + std::string(known.name);
    }
    return names;
}

}  // namespace zorvik::content
