#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"

namespace eng::testing {

// A small real JPEG whose frame header claims width x height: what a photo far above the decode
// limits looks like to every check that reads the header, in a few hundred bytes.
inline std::vector<std::uint8_t> jpegClaimingSize(int width, int height) {
    auto texture = eng::render::Texture::create(16, 16);
    texture->fill({0.8f, 0.2f, 0.2f, 1.0f});
    std::vector<std::uint8_t> bytes = eng::render::ImageCodec::encodeJpeg(*texture);
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
        // SOF0 / SOF2: marker, length (2), precision (1), height (2), width (2).
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<std::uint8_t>(height);
            bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<std::uint8_t>(width);
            return bytes;
        }
    }
    throw std::logic_error("the encoder wrote no frame header");
}

}  // namespace eng::testing
