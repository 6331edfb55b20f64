#include "engine/render/MipPyramid.h"

#include <algorithm>
#include <stdexcept>

#include "engine/render/Texture.h"

namespace eng::render {
namespace {

// The red and blue channels (mask) or alpha and green (after a shift by 8) of four pixels summed
// in 16-bit lanes, rounded and divided by four.
constexpr std::uint32_t kLanes = 0x00FF00FFu;

std::uint32_t average4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    const std::uint32_t rb = (a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes);
    const std::uint32_t ag =
        ((a >> 8) & kLanes) + ((b >> 8) & kLanes) + ((c >> 8) & kLanes) + ((d >> 8) & kLanes);
    return (((rb + 0x00020002u) >> 2) & kLanes) | ((((ag + 0x00020002u) >> 2) & kLanes) << 8);
}

// The average of a block of cols x rows source pixels starting at (x, y): the edge of a level
// whose source had an odd size folds the left-over row or column into its last pixels.
std::uint32_t averageBlock(const Texture& source, int x, int y, int cols, int rows) {
    std::uint32_t sum[4] = {0, 0, 0, 0};
    for (int j = 0; j < rows; ++j) {
        const auto row = source.row(y + j);
        for (int i = 0; i < cols; ++i) {
            const std::uint32_t p = row[static_cast<std::size_t>(x + i)];
            for (int c = 0; c < 4; ++c) {
                sum[c] += (p >> (8 * c)) & 0xFFu;
            }
        }
    }
    const auto n = static_cast<std::uint32_t>(cols * rows);
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        out |= ((sum[c] + n / 2) / n) << (8 * c);
    }
    return out;
}

std::unique_ptr<Texture> halve(const Texture& source) {
    const int sw = source.width();
    const int sh = source.height();
    const int dw = std::max(1, sw / 2);
    const int dh = std::max(1, sh / 2);
    auto level = std::make_unique<Texture>(dw, dh);
    for (int y = 0; y < dh; ++y) {
        const int rows = y == dh - 1 ? sh - 2 * y : 2;
        auto out = level->row(y);
        if (rows == 2 && sw >= 2) {
            const auto top = source.row(2 * y);
            const auto bottom = source.row(2 * y + 1);
            for (int x = 0; x < dw; ++x) {
                const auto i = static_cast<std::size_t>(2 * x);
                out[static_cast<std::size_t>(x)] =
                    average4(top[i], top[i + 1], bottom[i], bottom[i + 1]);
            }
        } else {
            for (int x = 0; x < dw; ++x) {
                const int cols = x == dw - 1 ? sw - 2 * x : 2;
                out[static_cast<std::size_t>(x)] = averageBlock(source, 2 * x, 2 * y, cols, rows);
            }
        }
        if (sw % 2 == 1 && sw > 1 && rows == 2) {
            // The last column also takes the column an odd width leaves over.
            out[static_cast<std::size_t>(dw - 1)] = averageBlock(source, 2 * (dw - 1), 2 * y, 3, 2);
        }
    }
    level->apply();
    return level;
}

}  // namespace

MipPyramid::MipPyramid(const Texture& source) : sourceVersion_(source.version()) {
    if (source.isDestroyed()) {
        throw std::invalid_argument("cannot make the halvings of a destroyed texture");
    }
    const Texture* above = &source;
    while (above->width() > 1 || above->height() > 1) {
        levels_.push_back(halve(*above));
        above = levels_.back().get();
    }
}

const Texture& MipPyramid::level(int index) const {
    return *levels_.at(static_cast<std::size_t>(index - 1));
}

std::int64_t MipPyramid::byteSize() const {
    std::int64_t bytes = 0;
    for (const auto& level : levels_) {
        bytes += static_cast<std::int64_t>(level->stridePixels()) * 4 * level->height();
    }
    return bytes;
}

int MipPyramid::levelExtent(int extent, int level) {
    for (int i = 0; i < level && extent > 1; ++i) {
        extent /= 2;
    }
    return std::max(extent, 1);
}

int MipPyramid::levelFor(int width, int height, double neededWidth, double neededHeight) {
    int level = 0;
    while (width > 1 || height > 1) {
        const int w = std::max(1, width / 2);
        const int h = std::max(1, height / 2);
        if (w < neededWidth || h < neededHeight) {
            break;
        }
        width = w;
        height = h;
        ++level;
    }
    return level;
}

}  // namespace eng::render
