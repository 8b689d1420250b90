/*
 * Renders the display into a buffer of 32-bit pixels and passes it, with the size render()
 * reports, to the PNG writer.
 */
#include "pc/ScreenPng.hpp"

#include <cstdint>
#include <vector>

#include "base/Png.hpp"

namespace pc {

bool writePng(const Display& display, const std::string& path) {
    std::vector<std::uint32_t> picture;
    int width = 0;
    int height = 0;
    display.render(picture, width, height);
    return base::writePng(picture, width, height, path);
}

}  // namespace pc
