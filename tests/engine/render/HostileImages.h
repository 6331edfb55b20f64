#pragma once

#include <cstdint>
#include <vector>

namespace eng::render::test {

// A real JPEG of side x side pixels whose frame header then claims width x height: what a
// hostile server sends in a few kilobytes.
std::vector<std::uint8_t> jpegClaiming(int width, int height, int side = 128);

// A small real PNG whose IHDR (checksum fixed up) claims width x height.
std::vector<std::uint8_t> pngClaiming(std::uint32_t width, std::uint32_t height);

}  // namespace eng::render::test
