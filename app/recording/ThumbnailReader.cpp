/*
 * Maps a video path to its thumbnail path and loads that file into an image element. The returned
 * bytes tell whether the file was read, not whether it could be decoded.
 */
#include "app/recording/ThumbnailReader.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/foundation/Const.h"
#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/ui/Image.h"

namespace zorvik {

std::string ThumbnailReader::pathFor(const std::string& videoPath) {
    std::string name = std::filesystem::path(videoPath).filename().string();
    // Only the first ".mp4" is replaced: "a.mp4.mp4" becomes "a.jpg.mp4". A name without it is
    // kept unchanged.
    if (const auto at = name.find(".mp4"); at != std::string::npos) {
        name.replace(at, 4, ".jpg");
    }
    return Const::appDataStorePath + "/VideoThumbnail/" + name;
}

std::vector<std::uint8_t> ThumbnailReader::read(const std::string& path,
                                                eng::Ref<eng::ui::Image> image) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // A failed open leaves the fail bit set without end-of-file, so it ends here with an empty
    // result.
    if (!in.eof() && in.fail()) {
        eng::Log::log("thumbnail " + path + " cannot be read");
        return {};
    }
    eng::render::DecodeOptions options;
    options.applyExifOrientation = false;
    const eng::render::DecodeResult decoded = eng::render::ImageCodec::decode(bytes, options);
    if (!decoded) {
        eng::Log::log("thumbnail " + path + " not shown: " + decoded.error);
        return bytes;
    }
    // The image reference may be null; the caller then still gets the bytes.
    if (image) {
        image->setTexture(decoded.texture);
    }
    return bytes;
}

}  // namespace zorvik
