#pragma once

extern "C" {
#include <libavutil/frame.h>
}

#include <cstdint>
#include <vector>

#include "engine/media/FfmpegOutputHandles.h"

namespace eng::render {
class Texture;
}

namespace eng::media {

// Converts decoded pictures (any pixel format libswscale reads) straight into a texture's pixels,
// once, with no buffer in between: the picture's size must be the texture's.
//
// libswscale's vector code writes whole blocks of pixels, past the end of a row whose width is
// not a multiple of the block. Inside the picture that spills into the start of the next row,
// which is written next; only the last rows would spill past the texture's memory, so they are
// converted into a padded scratch buffer and copied. Pictures narrower than a block, and formats
// whose planes cannot be cut into such a band, go through the scratch buffer whole.
class PictureConverter {
  public:
    // Throws std::runtime_error when libswscale cannot convert the picture's format.
    void convert(const AVFrame& picture, render::Texture& texture);
    // The same into rows of premultiplied BGRA pixels of the picture's width and height.
    void convert(const AVFrame& picture, std::uint32_t* pixels, int stridePixels);

  private:
    // The rows [firstRow, firstRow + rows) of picture into rows of rowBytes at out.
    void convertBand(ffmpeg::Scaler& scaler, const AVFrame& picture, int firstRow, int rows,
                     std::uint8_t* out, int rowBytes);
    void convertThroughScratch(const AVFrame& picture, int firstRow, int rows,
                               std::uint32_t* pixels, int stridePixels);

    ffmpeg::Scaler body_;
    ffmpeg::Scaler tail_;
    std::vector<std::uint8_t> scratch_;
};

}  // namespace eng::media
