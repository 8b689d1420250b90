#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pc/Display.hpp"

// The text the display drew on the graphics screen, as front-ends read it: which
// character shows in which cell of the picture's character grid after each kind
// of write, and the console's shadow grid kept in step.

namespace {

using pc::Display;
using pc::Image;
using pc::PutOp;

// Characters of row r, columns c0..c1, as the text layer has them ('.' for none).
std::string layer(const Display& d, int r, int c0, int c1) {
    std::string s;
    for (int c = c0; c <= c1; ++c) {
        const auto ch = d.shownChar(c, r).ch;
        s += ch == 0 ? '.' : static_cast<char>(ch);
    }
    return s;
}

struct LayerCase {
    const char* name;
    std::function<void(Display&)> draw;
    int row;
    int c0;
    int c1;
    const char* text;     // the text layer there afterwards
    const char* console;  // the console's shadow there (rowText), or nullptr when off the console
};
void PrintTo(const LayerCase& c, std::ostream* os) {
    *os << c.name;
}

// A VGA map screen: sea of colour 0, a land block of colour 2 over x 200..300,
// y 200..260.
Display mapScreen() {
    Display d;
    d.openGraphics();
    d.setColor(2);
    for (int y = 200; y <= 260; ++y) d.line(200, y, 300, y);
    d.textColor(14);
    return d;
}

class TextLayer : public ::testing::TestWithParam<LayerCase> {};

TEST_P(TextLayer, ShowsWhatThePictureShows) {
    Display d = mapScreen();
    GetParam().draw(d);
    const auto& c = GetParam();
    EXPECT_EQ(layer(d, c.row, c.c0, c.c1), c.text);
    if (c.console) {
        std::string shadow(d.rowText(c.row).substr(static_cast<std::size_t>(c.c0 - 1),
                                                   static_cast<std::size_t>(c.c1 - c.c0 + 1)));
        EXPECT_EQ(shadow, c.console);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, TextLayer,
    ::testing::Values(LayerCase{"ConsoleText",
                                [](Display& d) {
                                    d.gotoXY(6, 14);
                                    d.write("1. 0.42");
                                },
                                14, 5, 13, ".1..0.42.", " 1. 0.42 "},
                      // The key bar's graphics font at a pixel position: each character in the
                      // cell of its glyph's middle; blanks leave nothing.
                      LayerCase{"GraphicsFont",
                                [](Display& d) {
                                    d.setColor(12);
                                    d.moveTo(70, 372);
                                    d.outText("  F5=SAT");
                                },
                                24, 10, 18, "..F5=SAT.", "         "},
                      // Graphics text below the console's 25 rows, where the F9 hint lies on VGA.
                      LayerCase{"BelowTheConsole",
                                [](Display& d) {
                                    d.setColor(12);
                                    d.outTextXY(30, 440, "F9=SEUR");
                                },
                                28, 4, 12, ".F9=SEUR.", nullptr},
                      // Putting a map strip back wipes the pass box written over it.
                      LayerCase{"StripPutBack",
                                [](Display& d) {
                                    Image strip;
                                    d.getImage(30, 208, 220, 244, strip);
                                    d.gotoXY(6, 14);
                                    d.write("1. 0.42");
                                    d.putImage(30, 208, strip);
                                },
                                14, 5, 13, ".........", "         "},
                      // A mark drawn over text and its background put back: the text returns.
                      LayerCase{"MarkOverTextAndBack",
                                [](Display& d) {
                                    d.gotoXY(5, 23);
                                    d.write(" 1X AO-7 ");
                                    Image under;
                                    d.getImage(51, 351, 69, 369, under);
                                    d.setFillColor(15);
                                    d.fillEllipse(60, 360, 9, 9);
                                    EXPECT_EQ(layer(d, 23, 6, 10), "1...O");
                                    EXPECT_EQ(d.rowText(23).substr(5, 5), "1   O");
                                    d.putImage(51, 351, under);
                                },
                                23, 6, 10, "1X.AO", "1X AO"},
                      // One toggled dot on a glyph leaves it readable.
                      LayerCase{"DotOverText",
                                [](Display& d) {
                                    d.gotoXY(1, 3);
                                    d.write("El");
                                    d.putPixel(2, 38, 2);
                                },
                                3, 1, 2, "El", "El"},
                      // Graphics text in the colour of the land it stands on is not there to read.
                      LayerCase{"TextInTheColourBeneath",
                                [](Display& d) {
                                    d.setColor(2);
                                    d.outTextXY(216, 216, "AB");
                                },
                                14, 28, 29, "..", "  "},
                      // The satellite's label on its white disc: black over white.
                      LayerCase{"LabelOnTheMark",
                                [](Display& d) {
                                    d.setFillColor(15);
                                    d.fillEllipse(100, 100, 6, 6);
                                    d.setColor(0);
                                    d.outTextXY(97, 97, "1");
                                },
                                7, 13, 13, "1", " "},
                      LayerCase{"ClearDeviceWipesAll",
                                [](Display& d) {
                                    d.gotoXY(1, 2);
                                    d.write("Etaisyys");
                                    d.outTextXY(0, 40, "XY");
                                    d.clearDevice();
                                },
                                2, 1, 8, "........", "        "},
                      LayerCase{"ClearToEndOfLine",
                                [](Display& d) {
                                    d.gotoXY(1, 2);
                                    d.write("Etaisyys");
                                    d.gotoXY(4, 2);
                                    d.clrEol();
                                },
                                2, 1, 8, "Eta.....", "Eta     "}),
    [](const ::testing::TestParamInfo<LayerCase>& p) { return std::string(p.param.name); });

TEST(TextLayer, LabelColoursComeFromThePicture) {
    Display d = mapScreen();
    d.setColor(12);
    d.outTextXY(216, 216, "A");  // over land
    const auto a = d.shownChar(28, 14);
    EXPECT_EQ(a.fg, 12);
    EXPECT_EQ(a.bg, 2);
    d.gotoXY(1, 1);
    d.write("B");  // console text stands on colour 0
    EXPECT_EQ(d.shownChar(1, 1).fg, 14);
    EXPECT_EQ(d.shownChar(1, 1).bg, 0);
}

// The damage a front-end reads: the cells a write touched, and only those.
TEST(Damage, StampsTheCellsAWriteTouches) {
    Display d = mapScreen();
    const auto before = d.changes();
    d.putPixel(100, 100, 15);  // cell 13,7
    EXPECT_GT(d.cellStamp(13, 7), before);
    EXPECT_GT(d.rowStamp(7), before);
    EXPECT_LE(d.cellStamp(14, 7), before);
    EXPECT_LE(d.rowStamp(8), before);
    const auto mid = d.changes();
    d.gotoXY(3, 2);
    d.write("x");
    EXPECT_GT(d.cellStamp(3, 2), mid);
    EXPECT_LE(d.cellStamp(13, 7), mid);
    d.setBkColor(1);  // the palette: everything
    EXPECT_GT(d.cellStamp(80, 30), mid);
}

TEST(PutImage, ClipsAtTheEdgesAndKeepsTheModesColours) {
    Display d;
    d.openGraphics();
    Image img{3, 2, {1, 2, 3, 4, 5, 0x1F}};
    d.putImage(638, 478, img);  // one column and one row beyond the edges
    EXPECT_EQ(d.getPixel(638, 478), 1);
    EXPECT_EQ(d.getPixel(639, 479), 5);
    d.putImage(-1, -1, img, PutOp::Xor);
    EXPECT_EQ(d.getPixel(0, 0), 5);
    EXPECT_EQ(d.getPixel(1, 0), 15);  // 0x1F within 16 colours
    Image back;
    d.getImage(637, 477, 639, 479, back);
    EXPECT_EQ(back.pixels, (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 2, 0, 4, 5}));
    Display cga(pc::Adapter::Cga);
    cga.openGraphics();
    cga.putImage(0, 0, img);
    EXPECT_EQ(cga.getPixel(2, 0), 1);
}

}  // namespace
