#pragma once
// What the display's source files share (Display.cpp, DisplayGraphics.cpp,
// DisplayMarks.cpp): the standard palette and which glyphs light no pixel.

#include <array>
#include <cstdint>

namespace pc {

inline constexpr std::array<std::uint32_t, 16> standardPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Glyphs that light no pixel leave nothing to read; tall: the 8x16 font, else 8x8.
bool blankGlyph(std::uint8_t ch, bool tall);

}  // namespace pc
