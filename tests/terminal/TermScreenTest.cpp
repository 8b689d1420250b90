/*
 * Checks step by step how a PC text screen becomes terminal output: a cell to a Unicode character
 * and colours, colours to escape sequences, a frame to the differences from the last one, and
 * finally a whole Display through FramePainter and lastScreenText. TermScreen and FramePainter
 * remember what they have sent, so the string expected from a later draw depends on the draws
 * before it. Clearing out between draws leaves only the bytes of the next one to compare.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Cp437.hpp"
#include "frontends/terminal/TermScreen.hpp"
#include "frontends/terminal/TerminalFrontEnd.hpp"
#include "pc/Display.hpp"

namespace {

using namespace frontends::terminal;
using pc::Cell;
using pc::Display;

// The second byte of cell is the PC attribute: the low four bits are the foreground, the next
// three the background and the top bit blink. So 0x79 is 9 on 7, and 0x8C is 12 on 0 with blink.
// The background therefore stays within 0 to 7 here.
struct CellCase {
    std::string name;
    Cell cell;
    std::string utf8;  // what the terminal shows
    int fg;
    int bg;
    bool blink;
};
void PrintTo(const CellCase& c, std::ostream* os) {
    *os << c.name;
}

class TextCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(TextCells, ShowCp437AsUnicodeInThePcColours) {
    const CellCase& c = GetParam();
    TermCell t = textCell(c.cell);
    std::string shown;
    // The code point is encoded as UTF-8 so that a row of the table can hold the character as it
    // reads on the screen.
    base::appendUtf8(shown, t.ch);
    EXPECT_EQ(shown, c.utf8);
    EXPECT_EQ(t.fg, c.fg);
    EXPECT_EQ(t.bg, c.bg);
    EXPECT_EQ(t.blink, c.blink);
}

// Codes 24 and 25 are control codes in ASCII but arrows in code page 437, and code 0 has to become
// a space because a NUL sent to a terminal fills no cell.
INSTANTIATE_TEST_SUITE_P(
    Cp437, TextCells,
    ::testing::Values(CellCase{"Letter", {'K', 0x0E}, "K", 14, 0, false},
                      CellCase{"LowerAUmlaut", {0x84, 0x07}, "ä", 7, 0, false},
                      CellCase{"LowerOUmlaut", {0x94, 0x07}, "ö", 7, 0, false},
                      CellCase{"LowerARing", {0x86, 0x07}, "å", 7, 0, false},
                      CellCase{"UpperARing", {0x8F, 0x07}, "Å", 7, 0, false},
                      CellCase{"ArrowUp", {24, 0x0C}, "↑", 12, 0, false},
                      CellCase{"ArrowDown", {25, 0x0C}, "↓", 12, 0, false},
                      CellCase{"BoxHorizontal", {0xC4, 0x0B}, "─", 11, 0, false},
                      CellCase{"BoxDoubleCorner", {0xC9, 0x0B}, "╔", 11, 0, false},
                      CellCase{"Degree", {0xF8, 0x0F}, "°", 15, 0, false},
                      CellCase{"NulIsBlank", {0, 0x07}, " ", 7, 0, false},
                      CellCase{"WhiteOnBlue", {'*', 0x1F}, "*", 15, 1, false},
                      CellCase{"BlueOnLightGrey", {'*', 0x79}, "*", 9, 7, false},
                      CellCase{"Blinking", {'!', 0x8C}, "!", 12, 0, true}),
    [](const ::testing::TestParamInfo<CellCase>& p) { return p.param.name; });

// The sgr text is what stands between Esc [ and the closing m. It starts with 0, a reset, so that
// bold or blink from an earlier cell cannot linger.
struct ColourCase {
    std::string name;
    int fg;
    int bg;
    bool blink;
    ColourStyle style;
    std::string sgr;
};
void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.name;
}

class Colours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(Colours, MapToTheAnsiColours) {
    const ColourCase& c = GetParam();
    Frame f;
    f.resize(1, 1);
    f.at(0, 0) =
        TermCell{U'x', static_cast<std::uint8_t>(c.fg), static_cast<std::uint8_t>(c.bg), c.blink};
    // A new TermScreen has no earlier frame to compare with, so the cell is sent in full:
    // position, attributes, character.
    TermScreen screen(c.style);
    std::string out;
    screen.draw(f, 0, 0, out);
    EXPECT_EQ(out, "\x1b[1;1H\x1b[" + c.sgr + "mx");
}

// The PC has blue in bit 0 and red in bit 2, ANSI the reverse, so 1 becomes 34 and 4 becomes 31.
// Aixterm has separate codes for bright colours: 9 is 94, or 104 as a background. BoldBright adds
// bold for a bright foreground, making 14 into 1;33, and drops the bright bit of a background, so
// 9 is sent as 44.
INSTANTIATE_TEST_SUITE_P(
    Pc16, Colours,
    ::testing::Values(
        ColourCase{"Black", 0, 0, false, ColourStyle::Aixterm, "0;30;40"},
        ColourCase{"Blue", 1, 0, false, ColourStyle::Aixterm, "0;34;40"},
        ColourCase{"Green", 2, 0, false, ColourStyle::Aixterm, "0;32;40"},
        ColourCase{"Cyan", 3, 0, false, ColourStyle::Aixterm, "0;36;40"},
        ColourCase{"Red", 4, 0, false, ColourStyle::Aixterm, "0;31;40"},
        ColourCase{"Magenta", 5, 0, false, ColourStyle::Aixterm, "0;35;40"},
        ColourCase{"Brown", 6, 0, false, ColourStyle::Aixterm, "0;33;40"},
        ColourCase{"LightGrey", 7, 0, false, ColourStyle::Aixterm, "0;37;40"},
        ColourCase{"DarkGrey", 8, 0, false, ColourStyle::Aixterm, "0;90;40"},
        ColourCase{"LightBlue", 9, 0, false, ColourStyle::Aixterm, "0;94;40"},
        ColourCase{"LightRed", 12, 0, false, ColourStyle::Aixterm, "0;91;40"},
        ColourCase{"Yellow", 14, 0, false, ColourStyle::Aixterm, "0;93;40"},
        ColourCase{"White", 15, 0, false, ColourStyle::Aixterm, "0;97;40"},
        ColourCase{"BlueBackground", 15, 1, false, ColourStyle::Aixterm, "0;97;44"},
        ColourCase{"BrownBackground", 0, 6, false, ColourStyle::Aixterm, "0;30;43"},
        ColourCase{"BrightBackground", 0, 9, false, ColourStyle::Aixterm, "0;30;104"},
        ColourCase{"Blink", 12, 0, true, ColourStyle::Aixterm, "0;91;40;5"},
        ColourCase{"ConsoleYellow", 14, 0, false, ColourStyle::BoldBright, "0;1;33;40"},
        ColourCase{"ConsoleBrown", 6, 1, false, ColourStyle::BoldBright, "0;33;44"},
        ColourCase{"ConsoleBrightBackground", 0, 9, false, ColourStyle::BoldBright, "0;30;44"},
        ColourCase{"ConsoleBlink", 9, 0, true, ColourStyle::BoldBright, "0;1;34;40;5"}),
    [](const ::testing::TestParamInfo<ColourCase>& p) { return p.param.name; });

// Each palette entry must lead back to its own number, which also requires the 16 default colours
// to differ from one another.
TEST(Colours, PaletteRgbFindsItsPcColour) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(nearestPcColour(Display::defaultRgb(i)), i);
    EXPECT_EQ(nearestPcColour(0x0000A0), 1);  // near blue
}

// The damage tracking: only cells that differ from the last frame are sent.
class Damage : public ::testing::Test {
  protected:
    // The letters repeat every 26 columns, so neighbouring cells differ and column index 10 holds
    // k. All cells share the colours 14 on 1, so a changed letter needs no new attributes.
    Damage() {
        frame.resize(80, 25);
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 80; ++x)
                frame.at(x, y) = TermCell{U'a' + static_cast<char32_t>(x % 26), 14, 1, false};
    }
    Frame frame;
    // It has to keep its own copy of what was sent: the tests change frame in place, and a mere
    // reference to it would show no difference.
    TermScreen screen;
    std::string out;
};

TEST_F(Damage, SameFrameTwiceSendsNothing) {
    screen.draw(frame, 0, 0, out);
    // The frame has 80 x 25 = 2000 cells of one byte each, so a larger size means that all the
    // letters went out, with escape sequences besides.
    EXPECT_GT(out.size(), 2000u);
    out.clear();
    screen.draw(frame, 0, 0, out);
    EXPECT_EQ(out, "");
}

TEST_F(Damage, OneChangedCellSendsOneCell) {
    screen.draw(frame, 0, 0, out);
    out.clear();
    // Frame indexes are column, row from 0, while the terminal counts row, column from 1: (9, 4)
    // is 5;10.
    frame.at(9, 4).ch = U'ä';
    screen.draw(frame, 0, 0, out);
    // Cursor to row 5 column 10, then the character in the attributes already set.
    EXPECT_EQ(out, "\x1b[5;10Hä");
    out.clear();
    // Only the colour changes, but a terminal cannot recolour a cell by itself, so its letter k is
    // sent again.
    frame.at(10, 4).fg = 12;
    screen.draw(frame, 0, 0, out);
    // The cursor stands right after the last cell sent: no move.
    EXPECT_EQ(out, "\x1b[0;91;44mk");
}

// Column indexes 3, 4 and 6 change and 5 does not. The first needs a full position, the second
// follows on directly, and the untouched cell is passed with a move of one to the right.
TEST_F(Damage, NearbyCellsOnARowMoveTheCursorShortly) {
    screen.draw(frame, 0, 0, out);
    out.clear();
    frame.at(3, 0).ch = U'#';
    frame.at(4, 0).ch = U'#';
    frame.at(6, 0).ch = U'#';
    screen.draw(frame, 0, 0, out);
    EXPECT_EQ(out, "\x1b[1;4H##\x1b[1C#");
}

TEST_F(Damage, ForgottenOrMovedScreenIsDrawnWhole) {
    screen.draw(frame, 0, 0, out);
    const std::size_t whole = out.size();
    out.clear();
    screen.forget();
    screen.draw(frame, 0, 0, out);
    // Equal sizes show that the remembered attributes are dropped as well; if they were kept, the
    // colour sequence would be missing from the second draw.
    EXPECT_EQ(out.size(), whole);
    out.clear();
    // The offset counts from 0, so 2, 1 puts the first cell at row 2, column 3. The frame is
    // unchanged, yet every cell lands in a new place.
    screen.draw(frame, 2, 1, out);  // the terminal grew: centred elsewhere
    EXPECT_TRUE(out.rfind("\x1b[2;3H", 0) == 0) << out.substr(0, 10);
    EXPECT_GT(out.size(), 2000u);
}

// The console through the painter as the front-end uses it.
TEST(TextPainter, SendsTheConsoleOnceThenOnlyWhatChanged) {
    Display d;
    d.setTextMode();
    d.gotoXY(33, 1);
    d.textColor(15);
    d.textBackground(1);
    d.write(" * ORBIKON * ");
    FramePainter painter(GraphicsProtocol::Symbols, SymbolSet::Quadrants, ColourStyle::Aixterm);
    std::string out;
    painter.paint(d, 80, 25, 0, 0, out);
    EXPECT_NE(out.find("\x1b[0;97;44m * ORBIKON * "), std::string::npos);
    out.clear();
    painter.paint(d, 80, 25, 0, 0, out);
    EXPECT_EQ(out, "");
    d.gotoXY(79, 25);
    // Adding 16 to the colour asks for blink: 14 + 16 is sent as 93 with a closing 5.
    d.textColor(14 + 16);
    d.textBackground(0);
    d.writeChar(0x94);
    painter.paint(d, 80, 25, 0, 0, out);
    EXPECT_EQ(out, "\x1b[25;79H\x1b[0;93;40;5mö");
}

TEST(TextPainter, CentresTheConsoleAndNoticesATooSmallTerminal) {
    Display d;
    d.setTextMode();
    d.write("A");
    FramePainter painter(GraphicsProtocol::Symbols, SymbolSet::Quadrants, ColourStyle::Aixterm);
    std::string out;
    // The terminal has 20 columns and 10 rows to spare. Half of each goes before the console, so
    // its first cell is at row 6, column 11.
    painter.paint(d, 100, 35, 0, 0, out);
    EXPECT_NE(out.find("\x1b[6;11H\x1b[0;37;40mA"), std::string::npos);
    out.clear();
    painter.paint(d, 79, 25, 0, 0, out);
    EXPECT_EQ(out, "\x1b[0m\x1b[H\x1b[2JThe screen needs 80x25; this terminal is 79x25.");
    out.clear();
    painter.paint(d, 79, 25, 0, 0, out);
    EXPECT_EQ(out, "");  // said once
    // The notice has wiped the terminal, so the console must be sent again although the Display
    // has not changed.
    painter.paint(d, 80, 25, 0, 0, out);
    EXPECT_NE(out.find("\x1b[1;1H\x1b[0;37;40mA"), std::string::npos);
}

TEST(LastScreen, StopScreenTextInItsColoursAndBlankScreenNothing) {
    Display d;
    d.setTextMode();
    EXPECT_EQ(lastScreenText(d, ColourStyle::Aixterm), "");
    d.gotoXY(3, 2);
    d.textColor(12);
    d.write("Tiedosto puuttuu");
    // The two blanks before column 3 keep the default 7 on 0, and the text then switches to 12,
    // sent as 91. After the last letter come only a reset and a line end; the blank cells and rows
    // beyond it are left out.
    EXPECT_EQ(lastScreenText(d, ColourStyle::Aixterm),
              "\x1b[0m\r\n"
              "\x1b[0;37;40m  \x1b[0;91;40mTiedosto puuttuu\x1b[0m\r\n");
}

}  // namespace
