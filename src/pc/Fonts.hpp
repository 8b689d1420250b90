#pragma once
// The CP437 bitmap fonts of the virtual display, embedded at build time.

#include <array>
#include <cstdint>

namespace pc {

using Glyph16 = std::array<std::uint8_t, 16>;  // rows top to bottom, bit 7 = leftmost pixel
using Glyph8 = std::array<std::uint8_t, 8>;

const std::array<Glyph16, 256>& font8x16();
const std::array<Glyph8, 256>& font8x8();

}  // namespace pc
