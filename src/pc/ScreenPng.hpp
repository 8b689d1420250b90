#pragma once
// The virtual display saved as a PNG picture.

#include <string>

#include "pc/Display.hpp"

namespace pc {

// The picture as Display::render gives it (text 640x400, VGA 640x480, CGA 640x200).
// False when the file cannot be written; a partly written file is removed.
bool writePng(const Display& display, const std::string& path);

}  // namespace pc
