#include "engine/render/RoundedMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/CairoHandles.h"
#include "engine/render/Painter.h"

namespace eng::render {

// The shape's pixel box on the device and the coverage of every pixel in it that is not fully
// covered, as runs along rows.
struct RoundedMask::Coverage {
    Affine2D localToDevice;
    Rect local;
    float cornerRadius = 0.0f;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // device pixels

    struct Run {
        int y = 0, x0 = 0, x1 = 0;  // device pixels, x1 exclusive
        std::size_t first = 0;      // index of its first pixel in values
    };
    std::vector<Run> runs;
    std::vector<std::uint8_t> values;

    bool matches(const Affine2D& m, Rect r, float radius) const {
        return std::memcmp(&m, &localToDevice, sizeof m) == 0 && r == local &&
               radius == cornerRadius;
    }
};

namespace {

std::shared_ptr<const RoundedMask::Coverage> rasterise(const Affine2D& localToDevice, Rect local,
                                                       float cornerRadius) {
    auto coverage = std::make_shared<RoundedMask::Coverage>();
    coverage->localToDevice = localToDevice;
    coverage->local = local;
    coverage->cornerRadius = cornerRadius;
    const Vector2 corners[4] = {
        localToDevice.apply(local.min), localToDevice.apply({local.min.x, local.max.y}),
        localToDevice.apply(local.max), localToDevice.apply({local.max.x, local.min.y})};
    float minX = corners[0].x, minY = corners[0].y, maxX = corners[0].x, maxY = corners[0].y;
    for (const Vector2& c : corners) {
        minX = std::min(minX, c.x);
        minY = std::min(minY, c.y);
        maxX = std::max(maxX, c.x);
        maxY = std::max(maxY, c.y);
    }
    coverage->x0 = static_cast<int>(std::floor(minX));
    coverage->y0 = static_cast<int>(std::floor(minY));
    coverage->x1 = static_cast<int>(std::ceil(maxX));
    coverage->y1 = static_cast<int>(std::ceil(maxY));
    const int width = coverage->x1 - coverage->x0;
    const int height = coverage->y1 - coverage->y0;
    if (width <= 0 || height <= 0) {
        return coverage;
    }
    // The shape is filled as the layer's shape would be: the same path, the same rasteriser.
    CairoSurfacePtr shape(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    {
        CairoContextPtr cr(cairo_create(shape.get()));
        cairo_translate(cr.get(), -coverage->x0, -coverage->y0);
        cairo_matrix_t m;
        cairo_matrix_init(&m, localToDevice.a, localToDevice.b, localToDevice.c, localToDevice.d,
                          localToDevice.tx, localToDevice.ty);
        cairo_transform(cr.get(), &m);
        Painter::appendRoundedRect(cr.get(), local, cornerRadius);
        cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
        cairo_fill(cr.get());
    }
    cairo_surface_flush(shape.get());
    const std::uint8_t* data = cairo_image_surface_get_data(shape.get());
    const int stride = cairo_image_surface_get_stride(shape.get());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        int x = 0;
        while (x < width) {
            if (row[x] == 255) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && row[x] != 255) {
                ++x;
            }
            coverage->runs.push_back({coverage->y0 + y, coverage->x0 + start, coverage->x0 + x,
                                      coverage->values.size()});
            coverage->values.insert(coverage->values.end(), row + start, row + x);
        }
    }
    return coverage;
}

std::shared_ptr<const RoundedMask::Coverage> coverageFor(const Affine2D& localToDevice, Rect local,
                                                         float cornerRadius) {
    thread_local std::shared_ptr<const RoundedMask::Coverage> last;
    if (!last || !last->matches(localToDevice, local, cornerRadius)) {
        last = rasterise(localToDevice, local, cornerRadius);
    }
    return last;
}

// (a * (255 - m) + b * m) / 255 for each byte of two premultiplied pixels, rounded.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t m) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t x = (a >> shift) & 0xFF;
        const std::uint32_t y = (b >> shift) & 0xFF;
        const std::uint32_t v = (x * (255 - m) + y * m + 127) / 255;
        out |= v << shift;
    }
    return out;
}

}  // namespace

RoundedMask::RoundedMask(cairo_surface_t* target, double deviceOffsetX, double deviceOffsetY,
                         const Affine2D& localToDevice, Rect local, float cornerRadius)
    : target_(target),
      offsetX_(static_cast<int>(std::lround(deviceOffsetX))),
      offsetY_(static_cast<int>(std::lround(deviceOffsetY))),
      coverage_(coverageFor(localToDevice, local, cornerRadius)) {
    cairo_surface_flush(target_);
    auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(target_));
    const int width = cairo_image_surface_get_width(target_);
    const int height = cairo_image_surface_get_height(target_);
    const int stride = cairo_image_surface_get_stride(target_) / 4;
    before_.resize(coverage_->values.size());
    for (const Coverage::Run& run : coverage_->runs) {
        const int y = run.y + offsetY_;
        if (y < 0 || y >= height) {
            continue;
        }
        for (int x = run.x0; x < run.x1; ++x) {
            const int sx = x + offsetX_;
            if (sx >= 0 && sx < width) {
                before_[run.first + static_cast<std::size_t>(x - run.x0)] =
                    pixels[static_cast<std::ptrdiff_t>(y) * stride + sx];
            }
        }
    }
}

double RoundedMask::x0() const {
    return coverage_->x0;
}
double RoundedMask::y0() const {
    return coverage_->y0;
}
double RoundedMask::x1() const {
    return coverage_->x1;
}
double RoundedMask::y1() const {
    return coverage_->y1;
}

void RoundedMask::apply() {
    cairo_surface_flush(target_);
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target_));
    const int width = cairo_image_surface_get_width(target_);
    const int height = cairo_image_surface_get_height(target_);
    const int stride = cairo_image_surface_get_stride(target_) / 4;
    for (const Coverage::Run& run : coverage_->runs) {
        const int y = run.y + offsetY_;
        if (y < 0 || y >= height) {
            continue;
        }
        for (int x = run.x0; x < run.x1; ++x) {
            const int sx = x + offsetX_;
            if (sx < 0 || sx >= width) {
                continue;
            }
            const std::size_t i = run.first + static_cast<std::size_t>(x - run.x0);
            std::uint32_t& pixel = pixels[static_cast<std::ptrdiff_t>(y) * stride + sx];
            pixel = blend(before_[i], pixel, coverage_->values[i]);
        }
    }
    cairo_surface_mark_dirty(target_);
}

}  // namespace eng::render
