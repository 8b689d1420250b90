#include <gtest/gtest.h>

#include "base/Cp437.hpp"
#include "pc/Display.hpp"

namespace {

using namespace base::literals;
using pc::Display;

std::string rowUtf8(const Display& d, int r) {
    return base::cp437ToUtf8(d.rowText(r));
}

TEST(Cp437, LiteralsAndRoundTrip) {
    constexpr std::string_view s = "Käytä ÅÖ"_cp;
    EXPECT_EQ(s, std::string_view("K\x84yt\x84 \x8F\x99"));
    EXPECT_EQ(base::cp437ToUtf8(s), "Käytä ÅÖ");
    EXPECT_EQ(base::utf8ToCp437("€"), "?");
    EXPECT_EQ("↑↓▲"_cp, std::string_view("\x18\x19\x1E"));
}

TEST(Console, WritesWrapAndScrollLikeTheRunTime) {
    Display d;
    d.setTextMode();
    d.gotoXY(79, 1);
    d.write("abc");  // wraps to column 1 of row 2
    EXPECT_EQ(d.cell(79, 1).ch, 'a');
    EXPECT_EQ(d.cell(1, 2).ch, 'c');
    EXPECT_EQ(d.whereX(), 2);
    d.gotoXY(1, 25);
    d.writeLn("last");  // a line end on row 25 scrolls
    EXPECT_EQ(rowUtf8(d, 24).substr(0, 4), "last");
    EXPECT_EQ(d.cell(1, 1).ch, 'c');
    EXPECT_EQ(d.whereY(), 25);
}

TEST(Console, ColoursAndClearToEndOfLine) {
    Display d;
    d.setTextMode();
    d.textColor(31);      // blinking white
    d.textBackground(9);  // only the low three bits: blue
    d.gotoXY(5, 3);
    d.write("x");
    EXPECT_EQ(d.cell(5, 3).attr, 0x9F);
    d.textBackground(0);
    d.textColor(14);
    d.gotoXY(1, 3);
    d.write("yyyyyyy");
    d.gotoXY(3, 3);
    d.clrEol();
    EXPECT_EQ(rowUtf8(d, 3).substr(0, 4), "yy  ");
    EXPECT_EQ(d.cell(80, 3).attr, 0x0E);
    d.gotoXY(0, 30);  // outside the screen: ignored
    EXPECT_EQ(d.whereX(), 3);
}

TEST(Console, TextOverGraphicsDrawsIntoTheCell) {
    Display d(pc::Adapter::Vga);
    ASSERT_TRUE(d.openGraphics());
    d.putPixel(8, 16, 4);
    d.putPixel(16, 16, 4);
    d.textColor(14);
    d.gotoXY(2, 2);
    d.write(" ");  // a blank cell clears its 8x16 pixels to 0
    EXPECT_EQ(d.getPixel(8, 16), 0);
    EXPECT_EQ(d.getPixel(16, 16), 4);
    EXPECT_EQ(d.cell(2, 2).ch, ' ');
    EXPECT_EQ(d.cell(2, 2).attr & 0x0F, 14);
}

// The status panel wipes a pass box by putting the map strip back: the text grid
// that dumps and waits read loses the box with the picture, and keeps what the
// strip did not cover.
TEST(Console, PuttingAStripBackWipesTheTextItCovers) {
    Display d(pc::Adapter::Vga);
    ASSERT_TRUE(d.openGraphics());
    pc::Image strip;
    d.getImage(30, 208, 220, 244, strip);
    d.textColor(14);
    d.gotoXY(6, 14);
    d.write("1.  0.42  h.mm");
    d.gotoXY(9, 15);
    d.write("QSO 12 min ");
    d.gotoXY(6, 20);
    d.write("2. AO-7");
    d.putImage(30, 208, strip);
    EXPECT_FALSE(d.screenContains("h.mm"));
    EXPECT_FALSE(d.screenContains("QSO"));
    EXPECT_EQ(d.rowText(14), std::string(80, ' '));
    EXPECT_EQ(d.cell(6, 14).ch, ' ');
    EXPECT_TRUE(d.screenContains("2. AO-7"));
}

TEST(Graphics, CgaHasTwoColoursAndVgaSixteen) {
    Display cga(pc::Adapter::Cga);
    ASSERT_TRUE(cga.openGraphics());
    EXPECT_EQ(cga.height(), 200);
    cga.putPixel(3, 3, 14);
    EXPECT_EQ(cga.getPixel(3, 3), 1);
    Display vga(pc::Adapter::Vga);
    ASSERT_TRUE(vga.openGraphics());
    EXPECT_EQ(vga.height(), 480);
    vga.setBkColor(1);
    EXPECT_EQ(vga.paletteRgb(0), Display::defaultRgb(1));
    Display ega(pc::Adapter::Ega);
    EXPECT_FALSE(ega.openGraphics());
}

TEST(Graphics, SavedImageRestoresTheBackground) {
    Display d(pc::Adapter::Vga);
    ASSERT_TRUE(d.openGraphics());
    d.setColor(2);
    d.line(0, 0, 20, 10);
    pc::Image saved;
    d.getImage(5, 0, 17, 12, saved);
    auto before = d.framebuffer();
    d.setFillColor(12);
    d.fillEllipse(11, 6, 4, 4);
    EXPECT_EQ(d.getPixel(11, 6), 12);
    d.putImage(5, 0, saved);
    EXPECT_EQ(d.framebuffer(), before);
    EXPECT_EQ(d.getPixel(-1, 0), 0);  // outside reads as 0
    d.putPixel(700, 3, 5);            // outside writes nothing
}

}  // namespace
