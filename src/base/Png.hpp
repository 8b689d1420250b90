#pragma once
// PNG pictures of 0xRRGGBB pixels, 8-bit RGB: the screen pictures of the headless
// runner's `png` line, the web view and the tests.

#include <cstdint>
#include <string>
#include <vector>

namespace base {

// False when the file cannot be written; a partly written file is removed.
bool writePng(const std::vector<std::uint32_t>& picture, int width, int height,
              const std::string& path);

// The picture encoded in memory.
bool encodePng(const std::vector<std::uint32_t>& picture, int width, int height, std::string& out);

}  // namespace base
