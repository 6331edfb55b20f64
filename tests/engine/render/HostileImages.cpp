/*
 * Builds small image files whose headers claim dimensions their data does not have. Both builders
 * encode a real picture first and then overwrite only the size fields, so everything else in the
 * file stays as the encoder wrote it. The PNG also needs its header checksum recomputed after the
 * change, while the baseline JPEG frame header has none.
 */
#include "tests/engine/render/HostileImages.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstddef>

#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"

namespace eng::render::test {
namespace {

std::uint32_t crc32(const std::uint8_t* data, std::size_t length) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is mixed in without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

}  // namespace

std::vector<std::uint8_t> jpegClaiming(int width, int height, int side) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(side * side * 3));
    std::uint32_t state = 7;
    for (auto& v : rgb) {
        state = state * 1664525u + 1013904223u;  // noise: a file of some kilobytes
        v = static_cast<std::uint8_t>(state >> 24);
    }
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(handle, rgb.data(), side, side * 3, side, TJPF_RGB, &jpeg, &size,
                          TJSAMP_420, 90, 0),
              0);
    std::vector<std::uint8_t> bytes(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
    // Starts past the two-byte start-of-image marker. The bound keeps i + 8, the last byte
    // patched, inside the file.
    for (std::size_t i = 2; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {  // baseline start of frame
            // Marker, length and precision take five bytes, then come height and width, high byte
            // first. 16000 is stored as 0x3E, 0x80; a value above 65535 would lose its upper bits.
            bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<std::uint8_t>(height & 0xFF);
            bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<std::uint8_t>(width & 0xFF);
            return bytes;
        }
    }
    ADD_FAILURE() << "no start-of-frame marker";
    return bytes;
}

std::vector<std::uint8_t> pngClaiming(std::uint32_t width, std::uint32_t height) {
    auto texture = Texture::create(8, 8);
    texture->fill(Color(0.2f, 0.6f, 0.9f, 1.0f));
    auto bytes = ImageCodec::encodePng(*texture);
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(value >> (24 - 8 * i));
        }
    };
    put32(16, width);  // after the signature, the IHDR's length and type
    put32(20, height);
    // Must follow both size writes, since it covers them. The type starts at byte 12, after 8
    // bytes of signature and 4 of length, and 12 + 17 = 29 is where the checksum belongs.
    put32(29, crc32(bytes.data() + 12, 17));  // over the type and the 13 data bytes
    return bytes;
}

}  // namespace eng::render::test
