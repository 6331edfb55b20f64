/*
 * Derives a thumbnail's path from its video's name, and writes and reads the JPEG there. write
 * encodes the texture and hands the bytes to writeBytes, which fills a hidden temporary file and
 * renames it over the target. read goes the other way and separates two results: the picture goes
 * to the image element, the raw bytes to the caller. Failures are logged and returned, not thrown
 * on to the caller by the encoding or file steps handled here.
 */
#include "app/recording/ThumbnailFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "app/foundation/Const.h"
#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

namespace zorvik {
namespace fs = std::filesystem;

namespace {

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement is never searched again:
    // "a.mp4.mp4" becomes "a.jpg.jpg". from must not be empty, or the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

std::string ThumbnailFile::pathFor(const std::string& videoFileName) {
    return Const::appDataStorePath + "/VideoThumbnail/" + replaceAll(videoFileName, ".mp4", ".jpg");
}

std::string ThumbnailFile::pathForVideo(const std::string& videoFullPath) {
    return pathFor(fs::path(videoFullPath).filename().string());
}

bool ThumbnailFile::write(const eng::render::Texture& texture, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    try {
        // An encoding failure arrives as an exception and is turned into a logged false, before
        // any file is touched.
        bytes = eng::render::ImageCodec::encodeJpeg(texture, 75);
    } catch (const std::exception& e) {
        eng::Log::error("thumbnail " + path + " not written: " + e.what());
        return false;
    }
    return writeBytes(bytes, path);
}

bool ThumbnailFile::writeBytes(std::span<const unsigned char> bytes, const std::string& path) {
    const fs::path target(path);
    // "clip.jpg" is written as ".clip.jpg.part" in the same folder, so the rename need not cross
    // file systems. The folder must already exist, as opening the stream does not create it.
    const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".part");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the last buffered bytes, so the check below also catches a disk that
        // fills up at the end, as well as a failed open or write.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            eng::Log::error("thumbnail " + path + " not written: cannot write " +
                            temporary.string());
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        eng::Log::error("thumbnail " + path + " not written: " + error.message());
        return false;
    }
    return true;
}

std::vector<std::uint8_t> ThumbnailFile::read(const std::string& path, eng::ui::Image& image) {
    std::error_code error;
    if (!fs::exists(path, error)) {
        return {};
    }
    // An unreadable or undecodable file is the same to the user as none: the default image.
    std::string why;
    std::optional<std::vector<std::uint8_t>> bytes =
        eng::RegularFile::readAll(path, eng::render::kMaxEncodedBytes, why);
    if (!bytes) {
        eng::Log::log("thumbnail " + path + " cannot be read: " + why);
        return {};
    }
    eng::render::DecodeOptions options;
    options.applyExifOrientation = false;
    const eng::render::DecodeResult decoded = eng::render::ImageCodec::decode(*bytes, options);
    if (!decoded) {
        eng::Log::log("thumbnail " + path + " not shown: " + decoded.error);
        // The bytes are still returned, so a non-empty result does not mean that a picture was
        // shown.
        return std::move(*bytes);
    }
    image.setTexture(decoded.texture);
    return std::move(*bytes);
}

}  // namespace zorvik
