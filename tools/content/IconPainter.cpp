#include "tools/content/IconPainter.h"

#include <cairo.h>

#include <memory>
#include <stdexcept>
#include <utility>

namespace zorvik::content {
namespace {

struct CairoDeleter {
    void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};
using Cairo = std::unique_ptr<cairo_t, CairoDeleter>;

// Every picture is drawn on a 24-unit grid, the usual size for interface icons, and scaled.
constexpr double kGrid = 24.0;
constexpr double kStroke = 2.4;

void strokeRound(cairo_t* cr) {
    cairo_set_line_width(cr, kStroke);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void drawDownload(cairo_t* cr) {
    cairo_move_to(cr, 12, 4);
    cairo_line_to(cr, 12, 15);
    cairo_move_to(cr, 7, 10.5);
    cairo_line_to(cr, 12, 15.5);
    cairo_line_to(cr, 17, 10.5);
    cairo_move_to(cr, 5, 16);
    cairo_line_to(cr, 5, 19.5);
    cairo_line_to(cr, 19, 19.5);
    cairo_line_to(cr, 19, 16);
    strokeRound(cr);
}

void drawOpen(cairo_t* cr) {
    // Optically centred: a triangle's weight sits left of its box.
    cairo_move_to(cr, 8.5, 5.5);
    cairo_line_to(cr, 18.5, 12);
    cairo_line_to(cr, 8.5, 18.5);
    cairo_close_path(cr);
    cairo_fill_preserve(cr);
    strokeRound(cr);
}

void drawBack(cairo_t* cr) {
    cairo_move_to(cr, 15, 5);
    cairo_line_to(cr, 8, 12);
    cairo_line_to(cr, 15, 19);
    strokeRound(cr);
}

void drawClose(cairo_t* cr) {
    cairo_move_to(cr, 6.5, 6.5);
    cairo_line_to(cr, 17.5, 17.5);
    cairo_move_to(cr, 17.5, 6.5);
    cairo_line_to(cr, 6.5, 17.5);
    strokeRound(cr);
}

void drawPause(cairo_t* cr) {
    cairo_rectangle(cr, 7, 5.5, 3.2, 13);
    cairo_rectangle(cr, 13.8, 5.5, 3.2, 13);
    cairo_fill(cr);
}

void drawShare(cairo_t* cr) {
    // Three linked nodes, the usual share mark.
    cairo_move_to(cr, 16.5, 6.5);
    cairo_line_to(cr, 7.5, 12);
    cairo_line_to(cr, 16.5, 17.5);
    strokeRound(cr);
    for (const auto [x, y] : {std::pair{17.5, 6.0}, std::pair{6.5, 12.0}, std::pair{17.5, 18.0}}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, 2.6, 0, 2 * 3.14159265358979);
    }
    cairo_fill(cr);
}

void drawDelete(cairo_t* cr) {
    // A bin: lid, handle and a body with two ribs.
    cairo_move_to(cr, 4.5, 7);
    cairo_line_to(cr, 19.5, 7);
    cairo_move_to(cr, 9.5, 7);
    cairo_line_to(cr, 9.5, 4.5);
    cairo_line_to(cr, 14.5, 4.5);
    cairo_line_to(cr, 14.5, 7);
    cairo_move_to(cr, 6.5, 7);
    cairo_line_to(cr, 7.5, 19.5);
    cairo_line_to(cr, 16.5, 19.5);
    cairo_line_to(cr, 17.5, 7);
    cairo_move_to(cr, 10.5, 10.5);
    cairo_line_to(cr, 10.5, 16);
    cairo_move_to(cr, 13.5, 10.5);
    cairo_line_to(cr, 13.5, 16);
    strokeRound(cr);
}

void drawVideos(cairo_t* cr) {
    // A film frame with a play mark: the user's own videos.
    cairo_rectangle(cr, 3.5, 5.5, 17, 13);
    strokeRound(cr);
    cairo_move_to(cr, 10, 9);
    cairo_line_to(cr, 15, 12);
    cairo_line_to(cr, 10, 15);
    cairo_close_path(cr);
    cairo_fill(cr);
}

}  // namespace

const std::vector<std::string>& IconPainter::names() {
    static const std::vector<std::string> kNames{"download", "open",  "back",   "close",
                                                 "pause",    "share", "delete", "videos"};
    return kNames;
}

CairoSurface IconPainter::paint(std::string_view name, int size) {
    if (size < 8 || size > 1024) {
        throw std::invalid_argument("icon size " + std::to_string(size) + " is not in 8..1024");
    }
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
    Cairo cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), size / kGrid, size / kGrid);
    cairo_set_source_rgba(cr.get(), 1, 1, 1, 1);
    if (name == "download") {
        drawDownload(cr.get());
    } else if (name == "open") {
        drawOpen(cr.get());
    } else if (name == "back") {
        drawBack(cr.get());
    } else if (name == "close") {
        drawClose(cr.get());
    } else if (name == "pause") {
        drawPause(cr.get());
    } else if (name == "share") {
        drawShare(cr.get());
    } else if (name == "delete") {
        drawDelete(cr.get());
    } else if (name == "videos") {
        drawVideos(cr.get());
    } else {
        throw std::invalid_argument("unknown icon \"" + std::string(name) + "\"");
    }
    cairo_surface_flush(surface.get());
    return surface;
}

}  // namespace zorvik::content
