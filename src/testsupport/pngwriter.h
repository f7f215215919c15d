#pragma once
// PNG files of test pictures (screenshots, font textures) so a person can
// look at what a test saw. Stored (uncompressed) deflate blocks: no library.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Pixels are 0xAARRGGBB words, top row first; written as 8-bit RGBA.
std::vector<uint8_t> PngImage(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels);
// Writes the image to path; true on success.
bool PngWrite(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels);

}  // namespace testsupport
