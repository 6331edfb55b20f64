#include "engine/render/ImageCodec.h"

#include <libexif/exif-data.h>
#include <png.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>

#include "engine/core/RegularFile.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/MappedMemory.h"

namespace eng::render {
namespace {

struct TurboJpegDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboJpegPtr = std::unique_ptr<void, TurboJpegDeleter>;

struct ExifDataDeleter {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

std::uint8_t premultiply(std::uint8_t c, std::uint8_t a) {
    return static_cast<std::uint8_t>((c * a + 127) / 255);
}

std::uint8_t unpremultiply(std::uint32_t c, std::uint32_t a) {
    return a == 0 ? 0
                  : static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
}

DecodeResult failure(std::string reason) {
    return {nullptr, std::move(reason)};
}

// A refusal by sizeProblem: too large, unless the size itself is unusable.
DecodeResult sizeFailure(std::string problem, std::int64_t width, std::int64_t height) {
    DecodeResult result{nullptr, std::move(problem)};
    result.tooLarge = width > 0 && height > 0;
    return result;
}

std::int64_t pixelLimit(const DecodeOptions& options) {
    return options.maxPixels > 0 ? std::min(options.maxPixels, kMaxDecodedPixels)
                                 : kMaxDecodedPixels;
}

// Why an image of width x height (as it would be decoded) is refused; empty when it is not.
std::string sizeProblem(const char* format, std::int64_t width, std::int64_t height,
                        const DecodeOptions& options) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0) {
        return std::string(format) + " has an unusable size " + size;
    }
    if (width > kMaxDecodedSide || height > kMaxDecodedSide) {
        return std::string(format) + " of " + size + " pixels: a side is above the limit of " +
               std::to_string(kMaxDecodedSide);
    }
    const std::int64_t limit = pixelLimit(options);
    if (width * height > limit) {
        char megapixels[32];
        std::snprintf(megapixels, sizeof megapixels, "%.1f",
                      static_cast<double>(limit) / (1 << 20));
        return std::string(format) + " of " + size + " pixels is above the limit of " +
               std::to_string(limit) + " pixels (" + megapixels + " megapixels)";
    }
    return {};
}

DecodeResult decodePng(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        return failure(std::string("not a readable PNG: ") + image.message);
    }
    // The IHDR is read; nothing of the picture is allocated yet.
    if (std::string problem = sizeProblem("PNG", image.width, image.height, options);
        !problem.empty()) {
        png_image_free(&image);
        return sizeFailure(std::move(problem), image.width, image.height);
    }
    image.format = PNG_FORMAT_BGRA;  // the byte order of native ARGB32 on little-endian hosts
    auto texture = Texture::create(static_cast<int>(image.width), static_cast<int>(image.height));
    const auto stride = static_cast<png_int_32>(texture->stridePixels() * 4);
    if (png_image_finish_read(&image, nullptr, texture->data(), stride, nullptr) == 0) {
        png_image_free(&image);
        return failure(std::string("broken PNG data: ") + image.message);
    }
    for (int y = 0; y < texture->height(); ++y) {
        for (std::uint32_t& p : texture->row(y)) {
            const auto a = static_cast<std::uint8_t>(p >> 24);
            if (a != 255) {
                p = static_cast<std::uint32_t>(a) << 24 |
                    static_cast<std::uint32_t>(premultiply(static_cast<std::uint8_t>(p >> 16), a))
                        << 16 |
                    static_cast<std::uint32_t>(premultiply(static_cast<std::uint8_t>(p >> 8), a))
                        << 8 |
                    premultiply(static_cast<std::uint8_t>(p), a);
            }
        }
    }
    texture->apply();
    return {texture, {}};
}

// The largest of TurboJPEG's reducing factors (1/1 down to 1/8) that brings the longest side to
// maxSize or below; the strongest reduction when none does; 1/1 for full size.
tjscalingfactor jpegScaling(int width, int height, int maxSize) {
    const tjscalingfactor full{1, 1};
    const int longest = std::max(width, height);
    if (maxSize <= 0 || longest <= maxSize) {
        return full;
    }
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    std::optional<tjscalingfactor> fitting;
    int fittingSide = 0;
    tjscalingfactor strongest = full;
    int strongestSide = longest;
    for (int i = 0; factors != nullptr && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num > f.denom) {
            continue;  // enlarging
        }
        const int scaled = TJSCALED(longest, f);
        if (scaled <= maxSize && scaled > fittingSide) {
            fitting = f;
            fittingSide = scaled;
        }
        if (scaled < strongestSide) {
            strongest = f;
            strongestSide = scaled;
        }
    }
    return fitting.value_or(strongest);
}

DecodeResult decodeJpeg(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    TurboJpegPtr handle(tjInitDecompress());
    if (!handle) {
        return failure("cannot start the JPEG decoder");
    }
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    // TurboJPEG takes non-const buffers although it does not write to them.
    auto* data = const_cast<unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) !=
        0) {
        return failure(std::string("not a readable JPEG: ") + tjGetErrorStr2(handle.get()));
    }
    if (width <= 0 || height <= 0) {
        return failure(sizeProblem("JPEG", width, height, options));
    }
    // Checked at the size it decodes to, before any pixel memory is taken.
    const tjscalingfactor scaling = jpegScaling(width, height, options.maxSize);
    const int scaledWidth = TJSCALED(width, scaling);
    const int scaledHeight = TJSCALED(height, scaling);
    if (std::string problem = sizeProblem("JPEG", scaledWidth, scaledHeight, options);
        !problem.empty()) {
        if (scaledWidth != width) {
            problem += " even when decoded at " + std::to_string(scaling.num) + "/" +
                       std::to_string(scaling.denom) + " of its " + std::to_string(width) + " x " +
                       std::to_string(height);
        }
        return sizeFailure(std::move(problem), width, height);
    }
    auto texture = Texture::create(scaledWidth, scaledHeight);
    // Given the scaled size, TurboJPEG picks that scaling factor and decodes at it.
    if (tjDecompress2(handle.get(), data, size, reinterpret_cast<unsigned char*>(texture->data()),
                      scaledWidth, texture->stridePixels() * 4, scaledHeight, TJPF_BGRA,
                      TJFLAG_ACCURATEDCT) != 0) {
        // A warning (a truncated but mostly readable file) still leaves a usable picture.
        if (tjGetErrorCode(handle.get()) != TJERR_WARNING) {
            return failure(std::string("broken JPEG data: ") + tjGetErrorStr2(handle.get()));
        }
    }
    texture->apply();
    return {texture, {}};
}

// The reducing scale that brings the longest side to maxSize or below (1 for full size).
double reductionFor(int width, int height, int maxSize) {
    const int longest = std::max(width, height);
    return maxSize > 0 && longest > maxSize ? static_cast<double>(maxSize) / longest : 1.0;
}

DecodeResult decodeWebp(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    WebPDecoderConfig config;
    if (WebPInitDecoderConfig(&config) == 0) {
        return failure("cannot start the WebP decoder (library version mismatch)");
    }
    if (WebPGetFeatures(bytes.data(), bytes.size(), &config.input) != VP8_STATUS_OK) {
        return failure("not a readable WebP");
    }
    if (config.input.has_animation != 0) {
        return failure("animated WebP is not supported");
    }
    // WebP scales while decoding, so a thumbnail never holds the full picture either.
    const double reduction = reductionFor(config.input.width, config.input.height, options.maxSize);
    const int width = std::max(1, static_cast<int>(std::lround(config.input.width * reduction)));
    const int height = std::max(1, static_cast<int>(std::lround(config.input.height * reduction)));
    if (std::string problem = sizeProblem("WebP", width, height, options); !problem.empty()) {
        return sizeFailure(std::move(problem), width, height);
    }
    auto texture = Texture::create(width, height);
    if (reduction < 1.0) {
        config.options.use_scaling = 1;
        config.options.scaled_width = width;
        config.options.scaled_height = height;
    }
    // Premultiplied B, G, R, A bytes: native ARGB32 on little-endian hosts.
    config.output.colorspace = MODE_bgrA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(texture->data());
    config.output.u.RGBA.stride = texture->stridePixels() * 4;
    config.output.u.RGBA.size =
        static_cast<std::size_t>(texture->stridePixels()) * 4 * static_cast<std::size_t>(height);
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        return failure("broken WebP data (decoder status " + std::to_string(status) + ")");
    }
    texture->apply();
    return {texture, {}};
}

std::shared_ptr<Texture> scaleToFit(const std::shared_ptr<Texture>& texture, int maxSize) {
    const int longest = std::max(texture->width(), texture->height());
    if (maxSize <= 0 || longest <= maxSize) {
        return texture;
    }
    const double scale = static_cast<double>(maxSize) / longest;
    const int w = std::max(1, static_cast<int>(std::lround(texture->width() * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(texture->height() * scale)));
    auto scaled = Texture::create(w, h);
    CairoContextPtr cr(cairo_create(scaled->surface()));
    cairo_scale(cr.get(), static_cast<double>(w) / texture->width(),
                static_cast<double>(h) / texture->height());
    cairo_set_source_surface(cr.get(), texture->surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    cr.reset();
    scaled->apply();
    return scaled;
}

// Rows of straight RGBA or RGB bytes, for the encoders.
std::vector<std::uint8_t> straightPixels(const Texture& texture, bool withAlpha) {
    const int channels = withAlpha ? 4 : 3;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(texture.width()) *
                                  static_cast<std::size_t>(texture.height()) *
                                  static_cast<std::size_t>(channels));
    std::size_t i = 0;
    for (int y = 0; y < texture.height(); ++y) {
        for (std::uint32_t p : texture.row(y)) {
            const std::uint32_t a = p >> 24;
            const std::uint32_t r = (p >> 16) & 0xFF;
            const std::uint32_t g = (p >> 8) & 0xFF;
            const std::uint32_t b = p & 0xFF;
            if (withAlpha) {
                out[i++] = unpremultiply(r, a);
                out[i++] = unpremultiply(g, a);
                out[i++] = unpremultiply(b, a);
                out[i++] = static_cast<std::uint8_t>(a);
            } else {
                out[i++] = static_cast<std::uint8_t>(r);
                out[i++] = static_cast<std::uint8_t>(g);
                out[i++] = static_cast<std::uint8_t>(b);
            }
        }
    }
    return out;
}

void requireLive(const Texture& texture) {
    if (texture.isDestroyed()) {
        throw ImageCodecError("cannot encode a destroyed texture");
    }
}

DecodeResult decodeAs(ImageFormat format, std::span<const std::uint8_t> bytes,
                      const DecodeOptions& options) {
    switch (format) {
        case ImageFormat::Png:
            return decodePng(bytes, options);
        case ImageFormat::Jpeg:
            return decodeJpeg(bytes, options);
        case ImageFormat::Webp:
            return decodeWebp(bytes, options);
    }
    return failure("unknown image format");
}

}  // namespace

bool ImageCodec::sniff(std::span<const std::uint8_t> bytes, ImageFormat& format) {
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= sizeof kPng &&
        std::equal(std::begin(kPng), std::end(kPng), bytes.begin())) {
        format = ImageFormat::Png;
        return true;
    }
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        format = ImageFormat::Jpeg;
        return true;
    }
    // A RIFF container whose form type is WEBP.
    if (bytes.size() >= 12 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF") &&
        std::equal(bytes.begin() + 8, bytes.begin() + 12, "WEBP")) {
        format = ImageFormat::Webp;
        return true;
    }
    return false;
}

bool ImageCodec::exceedsLimits(std::int64_t width, std::int64_t height) {
    return width > kMaxDecodedSide || height > kMaxDecodedSide ||
           width * height > kMaxDecodedPixels;
}

bool ImageCodec::fullSize(std::span<const std::uint8_t> bytes, int& width, int& height) {
    ImageFormat format{};
    if (!sniff(bytes, format)) {
        return false;
    }
    if (format == ImageFormat::Png) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
            return false;
        }
        width = static_cast<int>(std::min<png_uint_32>(image.width, INT32_MAX));
        height = static_cast<int>(std::min<png_uint_32>(image.height, INT32_MAX));
        png_image_free(&image);
        return true;
    }
    if (format == ImageFormat::Jpeg) {
        TurboJpegPtr handle(tjInitDecompress());
        int subsampling = 0;
        int colorspace = 0;
        return handle && tjDecompressHeader3(handle.get(), const_cast<unsigned char*>(bytes.data()),
                                             static_cast<unsigned long>(bytes.size()), &width,
                                             &height, &subsampling, &colorspace) == 0;
    }
    return WebPGetInfo(bytes.data(), bytes.size(), &width, &height) != 0;
}

DecodeResult ImageCodec::decode(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    ImageFormat format{};
    if (bytes.empty()) {
        return failure("no image data");
    }
    if (!sniff(bytes, format)) {
        return failure("neither PNG, JPEG nor WebP data");
    }
    if (bytes.size() > kMaxEncodedBytes) {
        return failure("image data of " + std::to_string(bytes.size()) +
                       " bytes is above the limit of " + std::to_string(kMaxEncodedBytes));
    }
    try {
        DecodeResult result = decodeAs(format, bytes, options);
        if (!result) {
            return result;
        }
        if (format == ImageFormat::Jpeg && options.applyExifOrientation) {
            const int orientation = exifOrientation(bytes);
            if (orientation != 1) {
                result.texture = orient(*result.texture, orientation);
            }
        }
        result.texture = scaleToFit(result.texture, options.maxSize);
        result.texture->readable = options.readable;
        result.texture->mipmap = options.mipmap;
        return result;
    } catch (const std::bad_alloc&) {
        return failure("not enough memory to decode the image");
    } catch (const std::runtime_error& e) {  // a texture that could not be made
        return failure(e.what());
    }
}

DecodeResult ImageCodec::decodeFile(const std::filesystem::path& path,
                                    const DecodeOptions& options) {
    // Only a regular file, read up to the size it had when opened: a FIFO or a device must not
    // hang a decode worker or fill memory.
    RegularFile file(path);
    if (!file.isOpen()) {
        return failure(path.string() + ": cannot open the file: " + file.error());
    }
    const std::uint64_t size = file.size();
    if (size > kMaxEncodedBytes) {
        return failure(path.string() + ": " + std::to_string(size) +
                       " bytes is above the image file limit of " +
                       std::to_string(kMaxEncodedBytes));
    }
    DecodeResult result;
    try {
        const auto readInto = [&](std::uint8_t* bytes) {
            const std::optional<std::size_t> got = file.read(bytes, static_cast<std::size_t>(size));
            return got && *got == size;
        };
        if (size >= MappedMemory::kWorthwhileBytes) {
            // A photo's bytes get a mapping of their own, so they leave memory with the decode.
            MappedMemory bytes(static_cast<std::size_t>(size));
            if (!readInto(bytes.data())) {
                return failure(path.string() + ": read error");
            }
            result = decode(std::span<const std::uint8_t>(bytes.data(), bytes.size()), options);
        } else {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
            if (!readInto(bytes.data())) {
                return failure(path.string() + ": read error");
            }
            result = decode(bytes, options);
        }
    } catch (const std::bad_alloc&) {
        result = failure("not enough memory to read the file");
    }
    if (!result) {
        result.error = path.string() + ": " + result.error;
    }
    return result;
}

int ImageCodec::exifOrientation(std::span<const std::uint8_t> jpegBytes) {
    std::unique_ptr<ExifData, ExifDataDeleter> exif(
        exif_data_new_from_data(jpegBytes.data(), static_cast<unsigned int>(jpegBytes.size())));
    if (!exif) {
        return 1;
    }
    ExifEntry* entry = exif_data_get_entry(exif.get(), EXIF_TAG_ORIENTATION);
    if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 ||
        entry->size < 2) {
        return 1;
    }
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
    return value >= 1 && value <= 8 ? value : 1;
}

std::shared_ptr<Texture> ImageCodec::orient(const Texture& source, int orientation) {
    const int w = source.width();
    const int h = source.height();
    const bool swaps = orientation >= 5 && orientation <= 8;
    auto out = Texture::create(swaps ? h : w, swaps ? w : h);
    // For each output pixel, the source pixel it shows.
    auto sourceOf = [&](int ox, int oy) -> std::pair<int, int> {
        switch (orientation) {
            case 2:
                return {w - 1 - ox, oy};
            case 3:
                return {w - 1 - ox, h - 1 - oy};
            case 4:
                return {ox, h - 1 - oy};
            case 5:
                return {oy, ox};
            case 6:
                return {oy, h - 1 - ox};
            case 7:
                return {w - 1 - oy, h - 1 - ox};
            case 8:
                return {w - 1 - oy, ox};
            default:
                return {ox, oy};
        }
    };
    for (int oy = 0; oy < out->height(); ++oy) {
        auto dst = out->row(oy);
        for (int ox = 0; ox < out->width(); ++ox) {
            const auto [sx, sy] = sourceOf(ox, oy);
            dst[static_cast<std::size_t>(ox)] = source.row(sy)[static_cast<std::size_t>(sx)];
        }
    }
    out->apply();
    return out;
}

std::vector<std::uint8_t> ImageCodec::encodePng(const Texture& texture) {
    requireLive(texture);
    const std::vector<std::uint8_t> pixels = straightPixels(texture, true);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(texture.width());
    image.height = static_cast<png_uint_32>(texture.height());
    image.format = PNG_FORMAT_RGBA;
    // Encoded once into a buffer of the largest size a PNG of this image can take (asking for
    // the exact size first would encode it twice). The fast setting trades a somewhat larger
    // file for a several times quicker deflate: these files are written while the user waits.
    image.flags = PNG_IMAGE_FLAG_FAST;
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::vector<std::uint8_t> out(size);
    if (png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr) == 0) {
        throw ImageCodecError(std::string("PNG encoding failed: ") + image.message);
    }
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> ImageCodec::encodeJpeg(const Texture& texture, int quality) {
    requireLive(texture);
    TurboJpegPtr handle(tjInitCompress());
    if (!handle) {
        throw ImageCodecError("cannot start the JPEG encoder");
    }
    const std::vector<std::uint8_t> pixels = straightPixels(texture, false);
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int status = tjCompress2(handle.get(), pixels.data(), texture.width(),
                                   texture.width() * 3, texture.height(), TJPF_RGB, &jpeg, &size,
                                   TJSAMP_420, std::clamp(quality, 1, 100), TJFLAG_ACCURATEDCT);
    std::unique_ptr<unsigned char, decltype(&tjFree)> owned(jpeg, &tjFree);
    if (status != 0) {
        throw ImageCodecError(std::string("JPEG encoding failed: ") + tjGetErrorStr2(handle.get()));
    }
    return {jpeg, jpeg + size};
}

std::vector<std::uint8_t> ImageCodec::encode(const Texture& texture, ImageFormat format,
                                             int jpegQuality) {
    if (format == ImageFormat::Webp) {
        throw ImageCodecError("WebP is decoded only; encode to PNG or JPEG");
    }
    return format == ImageFormat::Png ? encodePng(texture) : encodeJpeg(texture, jpegQuality);
}

}  // namespace eng::render
