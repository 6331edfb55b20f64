#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace eng::render {

// Webp is read only (photos from the gallery); textures are encoded to PNG or JPEG.
enum class ImageFormat { Png, Jpeg, Webp };

// The outcome of a decode: a texture, or a reason why there is none.
struct DecodeResult {
    std::shared_ptr<Texture> texture;
    std::string error;
    // Refused for its size (above kMaxDecodedPixels or kMaxDecodedSide), not for its data.
    bool tooLarge = false;

    explicit operator bool() const { return texture != nullptr; }
};

// Limits of every decode, because the header of a small file can claim any size (a 13 KB JPEG
// may say 16000 x 16000, i.e. 1 GiB of pixels):
// - A decoded image holds at most kMaxDecodedPixels pixels: 64 megapixels (64 x 2^20 =
//   67,108,864, e.g. 8192 x 8192; a 64 MP camera's 9248 x 6936 fits), which at 4 bytes a
//   pixel is kMaxDecodedBytes = 256 MiB. Turning a photo by its EXIF orientation briefly needs
//   a second copy. Images above the limit are refused with an error, before any pixel memory
//   is taken (PNG by its IHDR, JPEG by its frame header).
// - Neither side may exceed kMaxDecodedSide (what a Cairo image surface can hold).
// - The encoded bytes may not exceed kMaxEncodedBytes (files and download bodies alike).
// The limits apply to the size an image decodes to: a JPEG decoded scaled down for a
// thumbnail (DecodeOptions::maxSize) is checked at that size, so a huge photo still makes a
// small thumbnail. PNG cannot be decoded scaled: it is checked at full size and scaled after.
inline constexpr std::int64_t kMaxDecodedPixels = 64LL << 20;
inline constexpr std::int64_t kMaxDecodedBytes = kMaxDecodedPixels * 4;
inline constexpr int kMaxDecodedSide = 32767;
inline constexpr std::uint64_t kMaxEncodedBytes = 256ULL << 20;

struct DecodeOptions {
    // Longest side in pixels of the picture as it is shown (thumbnails, icons); zero or
    // below: full size (photos). A larger image comes out no larger than this: a JPEG is
    // decoded scaled down by the largest of TurboJPEG's scaling factors (7/8 .. 1/8) that
    // fits, so its full size is never held in memory; what still exceeds maxSize after that
    // (and any PNG) is scaled down to fit afterwards.
    int maxSize = -1;
    // Images with more pixels than this at the size they decode to are refused. Callers may
    // lower it; raising it above kMaxDecodedPixels is capped there.
    std::int64_t maxPixels = kMaxDecodedPixels;
    // Turns photos upright according to their EXIF orientation tag (all eight cases).
    bool applyExifOrientation = true;
    bool readable = true;
    bool mipmap = false;
};

class ImageCodecError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// PNG (libpng) and JPEG (TurboJPEG, orientation from libexif) to and from textures, and WebP
// (libwebp) to textures. The format is told by the bytes' signature, never by a file name.
// Decoding takes any bytes: anything that is not a well-formed PNG, JPEG or WebP, or that is
// above the limits
// above, gives an error, never a crash (a failed allocation is an error too). Thread-safe:
// decodes run on worker threads.
class ImageCodec {
  public:
    static DecodeResult decode(std::span<const std::uint8_t> bytes,
                               const DecodeOptions& options = {});
    // As decode; the error names the file.
    static DecodeResult decodeFile(const std::filesystem::path& path,
                                   const DecodeOptions& options = {});

    // The format the bytes announce by their signature, if any.
    static bool sniff(std::span<const std::uint8_t> bytes, ImageFormat& format);
    // The full size the header of PNG, JPEG or WebP bytes gives, without decoding any pixel;
    // false when the header cannot be read.
    static bool fullSize(std::span<const std::uint8_t> bytes, int& width, int& height);
    // Whether a picture of that size is above the limits a photo is decoded with.
    static bool exceedsLimits(std::int64_t width, std::int64_t height);
    // How the limits read to a user, after "This photo is" or "the photo X is".
    static constexpr const char* kTooLarge = "too large (at most 64 megapixels)";

    // Throw ImageCodecError on a destroyed texture, an encoder failure or ImageFormat::Webp.
    static std::vector<std::uint8_t> encodePng(const Texture& texture);
    // JPEG has no alpha: pixels are written as composed over black.
    static std::vector<std::uint8_t> encodeJpeg(const Texture& texture, int quality = 75);
    static std::vector<std::uint8_t> encode(const Texture& texture, ImageFormat format,
                                            int jpegQuality = 75);

    // The EXIF orientation (1..8) of JPEG bytes; 1 when there is none or it is invalid.
    static int exifOrientation(std::span<const std::uint8_t> jpegBytes);
    // A new texture turned by an EXIF orientation value (1 returns a copy).
    static std::shared_ptr<Texture> orient(const Texture& source, int orientation);
};

}  // namespace eng::render
