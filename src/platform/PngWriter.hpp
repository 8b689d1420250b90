#pragma once
// Saves the virtual display as a PNG picture; the headless runner's `png` line,
// the web view's screen picture and tests call it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Display.hpp"

namespace platform {

// The picture as Display::render gives it (text 640x400, VGA 640x480, CGA 640x200),
// 8-bit RGB. False when the file cannot be written; a partly written file is removed.
bool writePng(const Display& display, const std::string& path);

// A picture of 0xRRGGBB pixels, as Display::render gives it, encoded in memory.
bool encodePng(const std::vector<std::uint32_t>& picture, int width, int height, std::string& out);

}  // namespace platform
