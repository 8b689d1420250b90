#include <gtest/gtest.h>

#include <algorithm>

#include "pc/Fonts.hpp"

namespace {

template <typename Glyph>
bool blank(const Glyph& g) {
    return std::all_of(g.begin(), g.end(), [](std::uint8_t b) { return b == 0; });
}

template <typename Font>
void expectEveryCodeDrawn(const Font& font) {
    for (int code = 0; code < 256; ++code) {
        const bool shouldBeBlank = code == 0 || code == 32 || code == 255;
        EXPECT_EQ(blank(font[static_cast<std::size_t>(code)]), shouldBeBlank) << "code " << code;
    }
}

TEST(Fonts, EveryCodeHasAGlyphExceptTheBlanks) {
    expectEveryCodeDrawn(pc::font8x16());
    expectEveryCodeDrawn(pc::font8x8());
}

// The console fonts stand in single lines for double ones and arrows for
// triangles; each CP437 code must keep its own shape.
TEST(Fonts, LookAlikesAreDistinct) {
    const std::pair<int, int> pairs[] = {
        {196, 205}, {179, 186}, {218, 201}, {191, 187}, {192, 200}, {217, 188},
        {197, 206}, {24, 30},   {25, 31},   {'a', 132}, {'o', 148}, {'A', 142},
    };
    for (auto [a, b] : pairs) {
        EXPECT_NE(pc::font8x16()[static_cast<std::size_t>(a)],
                  pc::font8x16()[static_cast<std::size_t>(b)])
            << a << " vs " << b;
        EXPECT_NE(pc::font8x8()[static_cast<std::size_t>(a)],
                  pc::font8x8()[static_cast<std::size_t>(b)])
            << a << " vs " << b;
    }
}

// A glyph drawn for two codes means one of them shows another character (the 8x8
// console font puts box pieces and symbols where its table names Greek letters).
template <typename Font>
void expectOwnGlyphs(const Font& font, const char* name) {
    for (int a = 1; a < 255; ++a)
        for (int b = a + 1; b < 255; ++b)
            if (a != 32 && b != 32) {
                EXPECT_NE(font[static_cast<std::size_t>(a)], font[static_cast<std::size_t>(b)])
                    << name << ": " << a << " and " << b << " share a glyph";
            }
}

TEST(Fonts, EveryCodeHasItsOwnGlyph) {
    expectOwnGlyphs(pc::font8x16(), "8x16");
    expectOwnGlyphs(pc::font8x8(), "8x8");
}

// Box pieces must meet their neighbours: a horizontal line reaches both cell edges
// on the same row, and a vertical one runs through the top and bottom rows.
TEST(Fonts, BoxLinesReachTheCellEdges) {
    const auto& f = pc::font8x16();
    for (int code : {196, 205, 203, 202, 216}) {
        bool rowSpans = false;
        for (auto row : f[static_cast<std::size_t>(code)]) rowSpans = rowSpans || row == 0xFF;
        EXPECT_TRUE(rowSpans) << code;
    }
    for (int code : {179, 186, 185, 204, 206}) {
        const auto& g = f[static_cast<std::size_t>(code)];
        EXPECT_NE(g.front(), 0) << code;
        EXPECT_EQ(g.front(), g.back()) << code;
    }
}

}  // namespace
