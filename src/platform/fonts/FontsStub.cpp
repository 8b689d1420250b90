/*
 * Both accessors hand out one shared table of 256 value-initialised glyphs, built on first call.
 */
#include "platform/Fonts.hpp"

namespace platform {

const std::array<Glyph16, 256>& font8x16() {
    static const std::array<Glyph16, 256> f{};
    return f;
}
const std::array<Glyph8, 256>& font8x8() {
    static const std::array<Glyph8, 256> f{};
    return f;
}

}  // namespace platform
