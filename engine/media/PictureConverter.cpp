#include "engine/media/PictureConverter.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cstring>
#include <stdexcept>

#include "engine/render/Texture.h"

namespace eng::media {

namespace {

// What libswscale may write behind a row: a block of 64 pixels of BGRA at most.
constexpr int kOverrunPixels = 64;
constexpr std::size_t kOverrunBytes = kOverrunPixels * 4;

// Rows of the picture that share their chroma rows with no row outside the band: the rows
// before the band converted on their own must start on such a boundary. 0 when the format's
// planes cannot be cut into bands.
int bandStep(AVPixelFormat format) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (desc == nullptr || (desc->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM)) != 0) {
        return 0;
    }
    return 1 << desc->log2_chroma_h;
}

bool isFullRangeFormat(AVPixelFormat format) {
    return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P ||
           format == AV_PIX_FMT_YUVJ444P || format == AV_PIX_FMT_YUVJ440P ||
           format == AV_PIX_FMT_YUVJ411P;
}

// Reads a YUV picture with the matrix and range it says it was made with. An untagged picture
// keeps libswscale's default, BT.601, which is what the files recorded before they carried tags
// were converted with.
void useColourDescription(SwsContext* scaler, const AVFrame& picture) {
    const auto format = static_cast<AVPixelFormat>(picture.format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (desc == nullptr || (desc->flags & AV_PIX_FMT_FLAG_RGB) != 0 || desc->nb_components < 3) {
        return;
    }
    const int space =
        picture.colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : picture.colorspace;
    const int* wanted = sws_getCoefficients(space);
    const int fullRange = picture.color_range == AVCOL_RANGE_JPEG || isFullRangeFormat(format);
    int* source = nullptr;
    int* target = nullptr;
    int sourceRange = 0;
    int targetRange = 0;
    int brightness = 0;
    int contrast = 0;
    int saturation = 0;
    if (sws_getColorspaceDetails(scaler, &source, &sourceRange, &target, &targetRange, &brightness,
                                 &contrast, &saturation) < 0) {
        return;  // a conversion that takes no colour details
    }
    if (source != nullptr && std::memcmp(source, wanted, 4 * sizeof(int)) == 0 &&
        sourceRange == fullRange) {
        return;  // rebuilding the tables for every picture would cost more than the conversion
    }
    sws_setColorspaceDetails(scaler, wanted, fullRange, target, targetRange, brightness, contrast,
                             saturation);
}

}  // namespace

void PictureConverter::convert(const AVFrame& picture, render::Texture& texture) {
    convert(picture, texture.data(), texture.stridePixels());
}

void PictureConverter::convert(const AVFrame& picture, std::uint32_t* pixels, int stridePixels) {
    const int h = picture.height;
    const int step = bandStep(static_cast<AVPixelFormat>(picture.format));
    if (picture.width < kOverrunPixels || step == 0 || h <= step) {
        convertThroughScratch(picture, 0, h, pixels, stridePixels);
        return;
    }
    // The body ends on a chroma boundary and leaves at least its last row to the tail.
    const int bodyRows = (h - 1) / step * step;
    convertBand(body_, picture, 0, bodyRows, reinterpret_cast<std::uint8_t*>(pixels),
                stridePixels * 4);
    convertThroughScratch(picture, bodyRows, h - bodyRows, pixels, stridePixels);
}

void PictureConverter::convertBand(ffmpeg::Scaler& scaler, const AVFrame& picture, int firstRow,
                                   int rows, std::uint8_t* out, int rowBytes) {
    const int w = picture.width;
    const auto format = static_cast<AVPixelFormat>(picture.format);
    scaler.reset(sws_getCachedContext(scaler.release(), w, rows, format, w, rows, AV_PIX_FMT_BGRA,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) {
        throw std::runtime_error(std::string("pictures in ") +
                                 (av_get_pix_fmt_name(format) ? av_get_pix_fmt_name(format) : "?") +
                                 " cannot be converted");
    }
    useColourDescription(scaler.get(), picture);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    const std::uint8_t* planes[4] = {};
    for (int p = 0; p < 4 && picture.data[p] != nullptr; ++p) {
        // Planes 1 and 2 of a YUV format carry the subsampled chroma.
        const bool chroma = (p == 1 || p == 2) && (desc->flags & AV_PIX_FMT_FLAG_RGB) == 0;
        const int planeRow = chroma ? firstRow >> desc->log2_chroma_h : firstRow;
        planes[p] = picture.data[p] + static_cast<std::ptrdiff_t>(planeRow) * picture.linesize[p];
    }
    std::uint8_t* outPlanes[4] = {out, nullptr, nullptr, nullptr};
    int outStrides[4] = {rowBytes, 0, 0, 0};
    sws_scale(scaler.get(), planes, picture.linesize, 0, rows, outPlanes, outStrides);
}

void PictureConverter::convertThroughScratch(const AVFrame& picture, int firstRow, int rows,
                                             std::uint32_t* pixels, int stridePixels) {
    const int rowBytes = picture.width * 4;
    scratch_.resize(static_cast<std::size_t>(rowBytes) * rows + kOverrunBytes);
    convertBand(firstRow == 0 ? body_ : tail_, picture, firstRow, rows, scratch_.data(), rowBytes);
    for (int y = 0; y < rows; ++y) {
        std::memcpy(pixels + static_cast<std::ptrdiff_t>(firstRow + y) * stridePixels,
                    scratch_.data() + static_cast<std::size_t>(rowBytes) * y, rowBytes);
    }
}

}  // namespace eng::media
