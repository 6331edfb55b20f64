#include "engine/render/AlphaSpans.h"

#include "engine/render/Texture.h"

namespace eng::render {

AlphaSpans::AlphaSpans(const Texture& source) : sourceVersion_(source.version()) {
    const int height = source.isDestroyed() ? 0 : source.height();
    const int width = source.width();
    const std::uint32_t* const data = source.data();
    rowStarts_.reserve(static_cast<std::size_t>(height) + 1);
    rowStarts_.push_back(0);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* pixels = data + static_cast<std::ptrdiff_t>(y) * source.stridePixels();
        int x = 0;
        while (x < width) {
            while (x < width && (pixels[x] >> 24) == 0) {
                ++x;
            }
            const int begin = x;
            while (x < width && (pixels[x] >> 24) != 0) {
                ++x;
            }
            if (x > begin) {
                runs_.push_back({begin, x});
            }
        }
        rowStarts_.push_back(static_cast<std::uint32_t>(runs_.size()));
    }
}

}  // namespace eng::render
