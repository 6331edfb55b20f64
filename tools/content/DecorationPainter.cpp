/*
 * Paints a decoration picture chosen by style name. The lookup finds the name in a fixed table,
 * creates a canvas with the requested size and seed, runs the matching drawing function on it and
 * returns the canvas's surface. Random choices come from that canvas, so adding, removing or
 * reordering a random() call changes the values later shapes receive. Drawing functions paint from
 * back to front and size most shapes as a fraction of the width, so the look scales with the
 * picture. The name check and the name list read the same table as the lookup.
 */
#include "tools/content/DecorationPainter.h"

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>

#include "tools/content/ArtCanvas.h"

namespace zorvik::content {

namespace {

constexpr double kPi = std::numbers::pi;
const RgbColor kWhite{1, 1, 1};

// A point in the outer band of the picture: mostly near the top and bottom, some along the
// sides, so a layer over the photos frames them instead of covering faces.
std::array<double, 2> edgePoint(ArtCanvas& art) {
    const double w = art.width();
    const double h = art.height();
    const double band = art.random(0, 1);
    // One draw picks the band: below 0.38 the top, below 0.76 the bottom, and the remaining 24%
    // the sides. A draw of 0.5, for example, fails this test, passes the next and lands between
    // 83% and 102% of the height.
    if (band < 0.38) {
        return {art.random(-0.05, 1.05) * w, art.random(-0.02, 0.17) * h};
    }
    if (band < 0.76) {
        return {art.random(-0.05, 1.05) * w, art.random(0.83, 1.02) * h};
    }
    // A second draw splits the side points evenly between left and right. The ranges run slightly
    // past 0 and 1 so that some shapes are cut by the border.
    const double x = art.random(0, 1) < 0.5 ? art.random(-0.04, 0.09) : art.random(0.91, 1.04);
    return {x * w, art.random(0.1, 0.9) * h};
}

// Takes a random point between the two colours, then lightens it by up to 45%, so repeated shapes
// vary but stay within the palette.
RgbColor pick(ArtCanvas& art, const RgbColor& from, const RgbColor& to) {
    return from.mixed(to, art.random(0, 1)).mixed(kWhite, art.random(0, 0.45));
}

void bokeh(ArtCanvas& art, const RgbColor& from, const RgbColor& to) {
    const double w = art.width();
    // Large translucent discs go down first and the small bright glows after them, so the glows
    // stay visible on top. At a width of 1000 the disc radii run from 25 to 140.
    for (int i = 0; i < 46; ++i) {
        const double radius = w * art.random(0.025, 0.14);
        const double x = art.random(-0.1, 1.1) * w;
        const double y = art.random(-0.05, 1.05) * art.height();
        art.bokehDisc(x, y, radius, pick(art, from, to), art.random(0.12, 0.38));
    }
    for (int i = 0; i < 70; ++i) {
        const double x = art.random(0, 1) * w;
        const double y = art.random(0, 1) * art.height();
        art.glow(x, y, w * art.random(0.006, 0.018), kWhite, art.random(0.4, 0.9));
    }
}

void hearts(ArtCanvas& art, const RgbColor& from, const RgbColor& to) {
    cairo_t* cr = art.cr();
    const double w = art.width();
    for (int i = 0; i < 42; ++i) {
        const auto [x, y] = edgePoint(art);
        const double size = w * art.random(0.04, 0.16);
        const RgbColor color = pick(art, from, to);
        // Moving the origin to the heart lets the rest of the pass use offsets from its centre and
        // turn with it. The matching restore also undoes the line width, so nothing leaks into the
        // next pass.
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, art.random(-0.45, 0.45));
        art.glow(0, 0, size * 0.9, color.mixed(kWhite, 0.5), 0.25);
        art.heart(0, 0, size);
        // Every fourth heart, from i = 3 to i = 39, is only an outline: 10 of the 42. The heart
        // path built just before serves both branches.
        if (i % 4 == 3) {
            art.setColor(kWhite, 0.9);
            cairo_set_line_width(cr, size * 0.06);
            cairo_stroke(cr);
        } else {
            art.linearFill(0, -size * 0.4, 0, size * 0.4, color.mixed(kWhite, 0.35), 0.95, color,
                           0.92);
            // The path has to survive the fill because the stroke below outlines the same heart; a
            // plain fill would clear it and leave the stroke nothing to draw.
            cairo_fill_preserve(cr);
            art.setColor(kWhite, 0.55);
            cairo_set_line_width(cr, size * 0.025);
            cairo_stroke(cr);
            // A small highlight makes the heart read as paper catching light.
            art.setColor(kWhite, 0.5);
            cairo_arc(cr, -size * 0.17, -size * 0.16, size * 0.06, 0, 2 * kPi);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
}

void sparkle(ArtCanvas& art, double x, double y, double size, const RgbColor& color) {
    art.glow(x, y, size * 1.6, color, 0.35);
    // An inner radius of only 16% of the outer one gives four thin rays, drawn over the softer
    // glow.
    art.star(x, y, size, size * 0.16, 4);
    art.setColor(kWhite, 0.95);
    cairo_fill(art.cr());
}

// Dot radii are in canvas units and do not grow with the picture's width. With nearEdges the dots
// keep to the outer band, otherwise they spread over the whole picture.
void dots(ArtCanvas& art, int count, bool nearEdges) {
    cairo_t* cr = art.cr();
    for (int i = 0; i < count; ++i) {
        const auto [x, y] = nearEdges ? edgePoint(art)
                                      : std::array<double, 2>{art.random(0, 1) * art.width(),
                                                              art.random(0, 1) * art.height()};
        art.setColor(kWhite, art.random(0.25, 0.9));
        cairo_arc(cr, x, y, art.random(0.6, 2.2), 0, 2 * kPi);
        cairo_fill(cr);
    }
}

void sparkles(ArtCanvas& art, const RgbColor& from, const RgbColor& to) {
    cairo_t* cr = art.cr();
    const double w = art.width();
    for (int i = 0; i < 26; ++i) {
        const auto [x, y] = edgePoint(art);
        sparkle(art, x, y, w * art.random(0.015, 0.05), pick(art, from, to).mixed(kWhite, 0.4));
    }
    // These five-pointed stars have a much fatter inner radius than the sparkles above and are
    // tinted from the first colour, with a halo from the second.
    for (int i = 0; i < 9; ++i) {
        const auto [x, y] = edgePoint(art);
        const double size = w * art.random(0.025, 0.05);
        art.glow(x, y, size * 2.2, to.mixed(kWhite, 0.5), 0.3);
        art.star(x, y, size, size * 0.45, 5);
        art.setColor(from.mixed(kWhite, 0.7), 0.95);
        cairo_fill(cr);
    }
}

// Sparkles around the edges, to lie over the photos.
void stars(ArtCanvas& art, const RgbColor& from, const RgbColor& to) {
    dots(art, 140, true);
    sparkles(art, from, to);
}

// A whole night sky with a faint band of light across it, to lie behind the photos.
void starfield(ArtCanvas& art, const RgbColor& from, const RgbColor& to) {
    cairo_t* cr = art.cr();
    const double w = art.width();
    const double h = art.height();
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, -0.5);
    art.bandFill(0, -w * 0.3, 0, w * 0.3, to.mixed(kWhite, 0.5), 0.28);
    // The rectangle is as thick as the gradient's span and reaches one picture height either way
    // from the centre. At 1080 by 1920 that is 1920 along the band, beyond the 1101 or so to a
    // corner, so its ends stay out of sight.
    cairo_rectangle(cr, -h, -w * 0.3, 2 * h, w * 0.6);
    cairo_fill(cr);
    cairo_restore(cr);
    dots(art, 420, false);
    for (int i = 0; i < 40; ++i) {
        art.glow(art.random(0, 1) * w, art.random(0, 1) * h, w * art.random(0.01, 0.025), kWhite,
                 art.random(0.5, 0.9));
    }
    sparkles(art, from, to);
}

void confetti(ArtCanvas& art, const RgbColor& from, const RgbColor& to) {
    cairo_t* cr = art.cr();
    const double w = art.width();
    // Party colours beside the template's own, so the confetti looks thrown, not printed.
    const std::array<RgbColor, 4> extra{
        {{1, 1, 1}, {0.26, 0.85, 0.75}, {0.98, 0.35, 0.55}, {0.35, 0.55, 0.98}}};
    for (int i = 0; i < 170; ++i) {
        const auto [x, y] = edgePoint(art);
        // Every third piece takes an extra colour in turn: i = 0, 3, 6, 9 use entries 0 to 3 and i
        // = 12 starts again. As the shape also follows from i, each extra colour keeps one shape,
        // the second being always a curved strip.
        const RgbColor color = i % 3 == 0 ? extra[static_cast<std::size_t>(i / 3) % extra.size()]
                                          : pick(art, from, to);
        const double size = w * art.random(0.012, 0.03);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // Half a turn covers every orientation, since each shape looks the same when rotated by
        // 180 degrees.
        cairo_rotate(cr, art.random(0, kPi));
        art.setColor(color, art.random(0.8, 1));
        // Two of the four cases draw rectangles, so about half the pieces are paper strips, a
        // quarter are discs and a quarter are streamers.
        switch (i % 4) {
            case 0:
            case 1:
                cairo_rectangle(cr, -size, -size * 0.4, size * 2, size * 0.8);
                cairo_fill(cr);
                break;
            case 2:
                cairo_arc(cr, 0, 0, size * 0.55, 0, 2 * kPi);
                cairo_fill(cr);
                break;
            default:
                cairo_set_line_width(cr, size * 0.35);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_move_to(cr, -size * 1.4, 0);
                // The control points lie on opposite sides of the axis, which bends the line into
                // an S.
                cairo_curve_to(cr, -size * 0.7, -size, size * 0.7, size, size * 1.4, 0);
                cairo_stroke(cr);
        }
        cairo_restore(cr);
    }
}

void lightLeak(ArtCanvas& art, const RgbColor& from, const RgbColor& to) {
    cairo_t* cr = art.cr();
    const double w = art.width();
    const double h = art.height();
    // Pulling the first colour more than halfway towards a fixed amber keeps the leak warm
    // whatever the palette; the second colour enters only in the lower right glow.
    const RgbColor warm = from.mixed(RgbColor{1, 0.86, 0.62}, 0.6).mixed(kWhite, 0.2);
    const RgbColor hot = warm.mixed(RgbColor{1, 0.97, 0.9}, 0.7);
    art.glow(w * art.random(-0.1, 0.1), h * art.random(-0.05, 0.08), w * 1.05, warm, 0.85);
    // This smaller, hotter glow overlaps the wide one just painted, giving the upper left corner a
    // bright core with a softer surround.
    art.glow(w * art.random(-0.05, 0.05), h * art.random(-0.02, 0.04), w * 0.5, hot, 0.8);
    art.glow(w * art.random(0.95, 1.1), h * art.random(0.9, 1.04), w * 1.0, to.mixed(warm, 0.3),
             0.8);
    art.glow(w * 1.05, h * art.random(0.25, 0.45), w * 0.5, hot, 0.55);
    // A slanted streak of light across one corner, as a leak through the camera's door gives.
    cairo_save(cr);
    cairo_translate(cr, w * 0.1, h * 0.08);
    cairo_rotate(cr, -0.6);
    art.bandFill(0, -w * 0.08, 0, w * 0.08, hot, 0.6);
    cairo_rectangle(cr, -w, -w * 0.08, w * 2.5, w * 0.16);
    cairo_fill(cr);
    cairo_restore(cr);
    for (int i = 0; i < 14; ++i) {
        const auto [x, y] = edgePoint(art);
        art.bokehDisc(x, y, w * art.random(0.02, 0.06), warm.mixed(kWhite, 0.5),
                      art.random(0.15, 0.35));
    }
}

void rain(ArtCanvas& art, const RgbColor& from, const RgbColor& to) {
    cairo_t* cr = art.cr();
    const double w = art.width();
    const double h = art.height();
    const RgbColor tint = from.mixed(to, 0.5).mixed(kWhite, 0.6);
    for (int i = 0; i < 90; ++i) {
        const double x = art.random(0, 1) * w;
        const double y = art.random(0, 1) * h;
        const double length = h * art.random(0.03, 0.09);
        // The gradient runs between the same two points as the line drawn below, so each streak
        // fades in from transparent at its top. A streak 100 long ends 100 lower and 8 further
        // left.
        art.linearFill(x, y, x - length * 0.08, y + length, tint, 0, tint, art.random(0.2, 0.45));
        cairo_set_line_width(cr, art.random(1, 2.4));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - length * 0.08, y + length);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 60; ++i) {
        const auto [x, y] = edgePoint(art);
        const double r = w * art.random(0.008, 0.03);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // Stretching the vertical axis turns the circles below into upright ovals: a radius of 20
        // gives a drop 40 wide and 50 tall.
        cairo_scale(cr, 1, 1.25);
        // The dark disc sits slightly right and down and must come first, so the translucent body
        // covers most of it and leaves a shaded rim opposite the highlight.
        art.setColor(to.mixed(RgbColor{0, 0, 0}, 0.4), 0.25);
        cairo_arc(cr, r * 0.1, r * 0.15, r, 0, 2 * kPi);
        cairo_fill(cr);
        art.linearFill(0, -r, 0, r, kWhite, 0.15, tint, 0.5);
        cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
        cairo_fill(cr);
        art.setColor(kWhite, 0.85);
        cairo_arc(cr, -r * 0.35, -r * 0.4, r * 0.22, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

using Motif = std::function<void(ArtCanvas&, const RgbColor&, const RgbColor&)>;

// The name is a view and owns no text; the table fills it from string literals, which live as long
// as the program.
struct Style {
    std::string_view name;
    Motif draw;
};

// Built once, on the first call. The array size must match the number of rows: one row too many
// does not compile, one too few leaves an entry with an empty function.
const std::array<Style, 7>& styles() {
    static const std::array<Style, 7> table{{{"bokeh", bokeh},
                                             {"hearts", hearts},
                                             {"stars", stars},
                                             {"starfield", starfield},
                                             {"confetti", confetti},
                                             {"light_leak", lightLeak},
                                             {"rain", rain}}};
    return table;
}

}  // namespace

CairoSurface DecorationPainter::paint(std::string_view style, const RgbColor& from,
                                      const RgbColor& to, int width, int height,
                                      std::uint32_t seed) {
    for (const Style& known : styles()) {
        // Names match exactly, including case. The canvas is created only after a match, so an
        // unknown name throws before anything is drawn.
        if (known.name == style) {
            ArtCanvas art(width, height, seed);
            known.draw(art, from, to);
            return art.release();
        }
    }
    throw std::invalid_argument("unknown decoration style \"" + std::string(style) + "\"");
}

// Lets a caller test a name without painting; for a name accepted here, paint() does not reach its
// unknown style exception.
bool DecorationPainter::isKnownStyle(std::string_view style) {
    for (const Style& known : styles()) {
        if (known.name == style) {
            return true;
        }
    }
    return false;
}

std::string DecorationPainter::knownStyles() {
    std::string names;
    for (const Style& known : styles()) {
        // The separator goes before each name but the first, giving "bokeh, hearts, stars" and so
        // on in table order.
        names += (names.empty() ? "" : ", ") + std::string(known.name);
    }
    return names;
}

}  // namespace zorvik::content
