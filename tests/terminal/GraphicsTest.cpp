#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "base/Cp437.hpp"
#include "frontends/terminal/GraphicsChoice.hpp"
#include "frontends/terminal/Picture.hpp"
#include "frontends/terminal/TerminalFrontEnd.hpp"
#include "pc/Display.hpp"

namespace {

using namespace frontends::terminal;
using pc::Adapter;
using pc::Display;
using pc::VideoMode;
using namespace base::literals;

// Sixel support is the parameter 4 in the attributes reply, which starts with Esc [ ? and ends in
// c. Kitty support is an OK in a separate reply that starts with Esc _G. The two are read
// independently, and either may be absent.
TEST(TerminalAnswers, ReadSixelAndKittyFromTheReplies) {
    auto xterm = parseAnswers("\x1b[?63;1;2;4;6;9;15;22c");
    EXPECT_TRUE(xterm.answered);
    EXPECT_TRUE(xterm.sixel);
    EXPECT_FALSE(xterm.kitty);
    auto kitty = parseAnswers("\x1b_Gi=31;OK\x1b\\\x1b[?62;c");
    EXPECT_TRUE(kitty.kitty);
    EXPECT_FALSE(kitty.sixel);
    // The terminal knows the graphics query but refuses it: a kitty reply with an error text in
    // place of OK must not count as support.
    auto refused = parseAnswers("\x1b_Gi=31;ENOENT:no such\x1b\\\x1b[?62;22c");
    EXPECT_FALSE(refused.kitty);
    auto tmux = parseAnswers("\x1b[?1;2c");  // 1;2, not 4, though "4" is a digit of "14"
    EXPECT_FALSE(tmux.sixel);
    // Parameters are compared as whole numbers: 14 contains the digit 4 but is not the parameter
    // 4.
    EXPECT_FALSE(parseAnswers("\x1b[?64;14c").sixel);
    EXPECT_FALSE(parseAnswers("").answered);
    // The attributes reply marks the end of the answers. A kitty reply alone leaves them
    // incomplete, since the attributes are still to come.
    EXPECT_FALSE(answersComplete("\x1b_Gi=31;OK\x1b\\"));
    EXPECT_TRUE(answersComplete("\x1b_Gi=31;OK\x1b\\\x1b[?62c"));
}

// One terminal and what must be chosen for it. The rows below fill the members by position, so a
// change in the order of members changes what each row means.
struct ChoiceCase {
    std::string name;
    TerminalKind kind;
    TerminalAnswers answers;
    GraphicsProtocol protocol;
    SymbolSet symbols;
};
// GoogleTest finds this by argument-dependent lookup and shows the name in its messages; without
// it the struct would be printed as raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class Choice : public ::testing::TestWithParam<ChoiceCase> {};

// The protocol depends on both the kind of terminal and its answers, while the symbol set is
// chosen from the kind alone.
TEST_P(Choice, FollowsTheAnswersThenTheName) {
    EXPECT_EQ(chooseProtocol(GetParam().kind, GetParam().answers), GetParam().protocol);
    EXPECT_EQ(chooseSymbols(GetParam().kind), GetParam().symbols);
}

// Pairs of rows pin down the order of precedence. KittySilent and KittyNameButNoAnswer have the
// same name: with no answer at all the name is enough for kitty graphics, but a terminal that
// answered without confirming them gets symbols. WezTerm reports both sixel and kitty, and kitty
// wins. The same xterm name leads to sixel or to symbols depending on the reply.
INSTANTIATE_TEST_SUITE_P(Terminals, Choice,
                         ::testing::Values(ChoiceCase{"XtermWithSixel",
                                                      {"xterm-256color", "", false},
                                                      {true, true, false},
                                                      GraphicsProtocol::Sixel,
                                                      SymbolSet::Quadrants},
                                           ChoiceCase{"Vte",
                                                      {"xterm-256color", "", false},
                                                      {true, false, false},
                                                      GraphicsProtocol::Symbols,
                                                      SymbolSet::Quadrants},
                                           ChoiceCase{"Kitty",
                                                      {"xterm-kitty", "", true},
                                                      {true, false, true},
                                                      GraphicsProtocol::Kitty,
                                                      SymbolSet::Sextants},
                                           ChoiceCase{"KittySilent",
                                                      {"xterm-kitty", "", false},
                                                      {false, false, false},
                                                      GraphicsProtocol::Kitty,
                                                      SymbolSet::Sextants},
                                           ChoiceCase{"KittyNameButNoAnswer",
                                                      {"xterm-kitty", "", false},
                                                      {true, false, false},
                                                      GraphicsProtocol::Symbols,
                                                      SymbolSet::Sextants},
                                           ChoiceCase{"WezTerm",
                                                      {"xterm-256color", "WezTerm", false},
                                                      {true, true, true},
                                                      GraphicsProtocol::Kitty,
                                                      SymbolSet::Sextants},
                                           ChoiceCase{"Tmux",
                                                      {"tmux-256color", "tmux", false},
                                                      {true, false, false},
                                                      GraphicsProtocol::Symbols,
                                                      SymbolSet::Quadrants},
                                           ChoiceCase{"LinuxConsole",
                                                      {"linux", "", false},
                                                      {false, false, false},
                                                      GraphicsProtocol::Symbols,
                                                      SymbolSet::HalfBlocks}),
                         [](const ::testing::TestParamInfo<ChoiceCase>& p) {
                             // The name becomes part of the test's name, so it must be unique
                             // within the suite and hold only letters, digits and underscores.
                             return p.param.name;
                         });

// A terminal size and the rectangle expected in it, counted in character cells from zero. For
// TooSmall the rectangle has no meaning and the rows give zeros.
struct LayoutCase {
    std::string name;
    VideoMode mode;
    GraphicsProtocol protocol;
    int cols, rows;
    Layout::Kind kind;
    int x, y, width, height;
};
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, PlaceThePicture) {
    const LayoutCase& c = GetParam();
    Layout l = layoutFor(c.mode, c.protocol, c.cols, c.rows);
    EXPECT_EQ(l.kind, c.kind);
    // There is no picture to place, so the rectangle is left unchecked.
    if (l.kind == Layout::Kind::TooSmall) return;
    EXPECT_EQ(l.x, c.x);
    EXPECT_EQ(l.y, c.y);
    EXPECT_EQ(l.width, c.width);
    EXPECT_EQ(l.height, c.height);
}

constexpr auto S = GraphicsProtocol::Symbols;
constexpr auto P = GraphicsProtocol::Sixel;
using K = Layout::Kind;
// Centring halves the spare cells and rounds down: text on 120x40 starts at (120-80)/2 = 20 and
// (40-25)/2 = 7. In a VGA layout the height shrinks to the rows available, as with 27 rows in
// VgaWideShort, but 80 columns of text or 25 rows of it are not cut. Sixel gives up a row before
// centring: with 40 rows, SixelVgaLarger has 39 to use, and (39-30)/2 = 4, where halving from 40
// would give 5.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Layouts,
    ::testing::Values(
        LayoutCase{"TextExact", VideoMode::Text, S, 80, 25, K::Text, 0, 0, 80, 25},
        LayoutCase{"TextCentred", VideoMode::Text, P, 120, 40, K::Text, 20, 7, 80, 25},
        LayoutCase{"TextNarrow", VideoMode::Text, S, 79, 40, K::TooSmall, 0, 0, 0, 0},
        LayoutCase{"TextShort", VideoMode::Text, S, 132, 24, K::TooSmall, 0, 0, 0, 0},
        // VGA: 80x30 character cells; at 80x25 the rows below fold into the last.
        LayoutCase{"VgaConsoleSize", VideoMode::Vga, S, 80, 25, K::CellMap, 0, 0, 80, 25},
        LayoutCase{"VgaWhole", VideoMode::Vga, S, 80, 30, K::CellMap, 0, 0, 80, 30},
        LayoutCase{"VgaWideShort", VideoMode::Vga, S, 200, 27, K::CellMap, 60, 0, 80, 27},
        // Larger: the same cells, centred with a border.
        LayoutCase{"VgaLarger", VideoMode::Vga, S, 160, 50, K::CellMap, 40, 10, 80, 30},
        LayoutCase{"VgaTall", VideoMode::Vga, S, 120, 60, K::CellMap, 20, 15, 80, 30},
        LayoutCase{"CgaConsoleSize", VideoMode::Cga, S, 80, 25, K::CellMap, 0, 0, 80, 25},
        LayoutCase{"CgaLarger", VideoMode::Cga, S, 160, 50, K::CellMap, 40, 12, 80, 25},
        LayoutCase{"CgaTooSmall", VideoMode::Cga, S, 80, 20, K::TooSmall, 0, 0, 0, 0},
        // Pixels: the last row stays free.
        LayoutCase{"SixelVga", VideoMode::Vga, P, 80, 25, K::CellMap, 0, 0, 80, 24},
        LayoutCase{"SixelVgaLarger", VideoMode::Vga, P, 100, 40, K::CellMap, 10, 4, 80, 30},
        LayoutCase{"SixelCga", VideoMode::Cga, P, 80, 25, K::CellMap, 0, 0, 80, 24}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return p.param.name; });

// A VGA screen: a land block, and console text over the sea.
class VgaPicture : public ::testing::Test {
  protected:
    VgaPicture() : d(Adapter::Vga) {
        d.openGraphics();
        d.setColor(2);
        // A character cell is 8 by 16 pixels, so y from 64 to 127 covers rows 4 to 7 counted from
        // zero, and x from 80 to 239 covers columns 10 to 29.
        for (int y = 64; y < 128; ++y) d.line(80, y, 239, y);  // character rows 5-8, columns 11-30
        // Console positions count from one, column first. The nine letters therefore cover pixels
        // 320 to 391 across and 32 to 47 down, which the tests below use to draw over them.
        d.gotoXY(41, 3);
        d.textColor(14);
        d.write("Näkyvissä"_cp);
    }
    Display d;
    // Kept for the whole test, so that a second paint is measured against what the first one sent.
    FramePainter painter{GraphicsProtocol::Symbols, SymbolSet::Quadrants, ColourStyle::Aixterm};
    // Cleared before a later paint is checked on its own, unless the paint before left it empty.
    std::string out;
};

TEST_F(VgaPicture, TextOverTheMapStaysText) {
    // The arguments after the display are the terminal's columns and rows, then the width and
    // height of a cell in pixels. Symbols need no cell size, so it is zero here; the sixel and
    // kitty paints pass 8 and 16.
    painter.paint(d, 80, 25, 0, 0, out);
    EXPECT_NE(out.find("\x1b[3;1H"), std::string::npos);
    // Colour 14 is bright red plus green in the PC's order, where red is 4 and green 2. In the
    // terminal's order red is 1 and green 2, so it becomes 90 + 3 = 93. The leading 0 resets
    // earlier attributes, and the word must follow in one piece.
    EXPECT_NE(out.find("\x1b[0;93;40mNäkyvissä"), std::string::npos) << out;
}

TEST_F(VgaPicture, CellsOfTheGraphicsAreSymbolsInTheirColours) {
    Picture picture(GraphicsProtocol::Symbols, SymbolSet::Quadrants);
    Frame frame;
    frame.resize(80, 30);
    // Takes pixel rows 0 up to but not including 480 and fills 30 frame rows from row 0: 480 / 16
    // = 30. The pixel range and the row range have to agree.
    picture.symbols(d, 0, 480, frame, 0, 30);
    // Whole land cells: green, as a block or as a space on green.
    const TermCell& land = frame.at(15, 5);
    // A cell of one colour can be sent in two ways that look the same, and the test accepts both.
    EXPECT_TRUE((land.ch == U'█' && land.fg == 2) || (land.ch == U' ' && land.bg == 2))
        << static_cast<int>(land.ch) << " " << int(land.fg) << " " << int(land.bg);
    // Column 60, row 20 lies outside both the land and the text, so it still shows the background.
    const TermCell& sea = frame.at(60, 20);
    EXPECT_TRUE((sea.ch == U' ' && sea.bg == 0) || (sea.ch == U'█' && sea.fg == 0));
    // A half cell: land in the upper half of character row 9.
    d.setColor(4);
    // x from 400 to 407 is column 50, and y from 128 to 135 is the upper 8 of the 16 pixel lines
    // of row 8 counted from zero.
    for (int y = 128; y < 136; ++y) d.line(400, y, 407, y);
    // Only that one character row is converted again: pixels 128 to 143 go into frame row 8.
    picture.symbols(d, 128, 144, frame, 8, 1);
    EXPECT_EQ(frame.at(50, 8).ch, U'▀');
    EXPECT_EQ(frame.at(50, 8).fg, 4);
    EXPECT_EQ(frame.at(50, 8).bg, 0);
}

// A few columns drawn alone get the very symbols the whole rows give them, in
// every symbol set: what a cell shows comes from its own pixels.
TEST(Symbols, OfAFewColumnsAreThoseOfTheWholeRows) {
    Display d(Adapter::Vga);
    d.openGraphics();
    // An uneven pattern in which neighbouring cells differ, so that a symbol taken from the wrong
    // pixels is likely to show. At x = 10, y = 20 the sum is 70 + 260 + 40 = 370; 370 % 97 = 79,
    // and 79 % 16 gives colour 15. The 96 lines make six character rows.
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 640; ++x) d.putPixel(x, y, (x * 7 + y * 13 + x * y / 5) % 97 % 16);
    for (auto set : {SymbolSet::HalfBlocks, SymbolSet::Quadrants, SymbolSet::Sextants}) {
        Picture picture(GraphicsProtocol::Symbols, set);
        Frame whole;
        whole.resize(80, 6);
        picture.symbols(d, 0, 96, whole, 0, 6);
        Frame part = whole;
        // The copy serves for its size. The question marks replace its contents so that cells the
        // next call leaves alone can be told from those it fills.
        for (auto& c : part.cells) c = TermCell{U'?', 1, 1, false};
        picture.symbols(d, 16, 64, part, 1, 3, 13, 7);
        for (int y = 1; y < 4; ++y)
            for (int x = 13; x < 20; ++x)
                EXPECT_EQ(part.at(x, y), whole.at(x, y)) << "column " << x << ", row " << y;
        // Column 12 is just left of the range and column 20 the first one past it, as 13 + 7 = 20;
        // both must keep their mark.
        EXPECT_EQ(part.at(12, 1).ch, U'?');
        EXPECT_EQ(part.at(20, 3).ch, U'?');
    }
}

// Text written on the console is sent as letters until enough of its pixels have been drawn over,
// and from then on its cells are treated as picture.
TEST_F(VgaPicture, TextMadeOverByTheMapIsPicture) {
    d.setColor(12);
    d.line(320, 40, 400, 40);  // a line through the text's cells leaves it readable
    painter.paint(d, 80, 25, 0, 0, out);
    EXPECT_NE(out.find("Näkyvissä"), std::string::npos);
    out.clear();
    d.setColor(2);
    // All 16 pixel lines of character row 3 are covered, across the full width of the word.
    for (int y = 32; y < 48; ++y) d.line(320, y, 400, y);  // land over it
    painter.paint(d, 80, 25, 0, 0, out);
    // The letter k can stand for the whole word, because the cursor moves and colour codes the
    // painter sends do not contain it.
    EXPECT_EQ(out.find('k'), std::string::npos) << out;
    // The cells that held the word must be sent again, from column 320 / 8 + 1 = 41.
    EXPECT_NE(out.find("\x1b[3;41H"), std::string::npos) << out;
}

// The map screen's graphics-font text reads as text: the key bar on row 24, and
// the F9 hint from row 28 folded into the last row of an 80x25 terminal.
TEST_F(VgaPicture, GraphicsFontTextIsText) {
    d.setColor(12);
    // 372 / 16 = 23 counted from zero, so this is row 24. The text starts at x = 70, which is not
    // a multiple of 8, and still has to be recognised.
    d.moveTo(70, 372);
    d.outText("      F5=SAT        F6=SATPARIT");
    // 440 / 16 is 27 and a half, so the hint starts within row 28, one of the rows that fold into
    // row 25 on this terminal.
    d.outTextXY(30, 440, "F9=SEURANTATAULUKOT .LOC");
    painter.paint(d, 80, 25, 0, 0, out);
    const auto bar = out.find("F5=SAT");
    ASSERT_NE(bar, std::string::npos) << out;
    // Rows are sent from the top, so a text that comes after the move to row 24 and before the
    // move to row 25 is on row 24.
    EXPECT_GT(bar, out.find("\x1b[24;1H"));
    EXPECT_LT(bar, out.find("\x1b[25;1H"));
    EXPECT_NE(out.find("F6=SATPARIT"), std::string::npos);
    EXPECT_GT(out.find("F9=SEURANTATAULUKOT"), out.find("\x1b[25;1H"));
    EXPECT_NE(out.find(".LOC"), std::string::npos);
    // Drawn again the same in the next pass: nothing to send.
    out.clear();
    d.moveTo(70, 372);
    d.outText("      F5=SAT        F6=SATPARIT");
    painter.paint(d, 80, 25, 0, 0, out);
    EXPECT_EQ(out, "");
    // At 80x30 the hint has its own row.
    painter.paint(d, 80, 30, 0, 0, out);
    // The same display painted for a larger terminal is sent again under the new layout, in which
    // nothing has to be folded.
    EXPECT_GT(out.find("F9=SEURANTATAULUKOT"), out.find("\x1b[28;1H"));
    EXPECT_LT(out.find("F9=SEURANTATAULUKOT"), out.find("\x1b[29;1H"));
}

TEST_F(VgaPicture, RedrawsOnlyWhatChanged) {
    painter.paint(d, 80, 25, 0, 0, out);
    // 80 x 25 is 2000 cells of at least one byte each, and the cursor moves and colours come on
    // top.
    EXPECT_GT(out.size(), 2000u);
    out.clear();
    painter.paint(d, 80, 25, 0, 0, out);
    EXPECT_EQ(out, "");
    // A mark of a few pixels in one cell: that cell only.
    d.putPixel(500, 300, 15);
    d.putPixel(501, 300, 15);
    painter.paint(d, 80, 25, 0, 0, out);
    // A search from the end that is limited to position 0 tests whether the output begins with
    // this move. PrintToString makes the escape characters readable in a failure.
    EXPECT_EQ(out.rfind("\x1b[19;63H", 0), 0u) << testing::PrintToString(out);
    // The move takes 8 bytes; a colour change and one symbol fit in the rest, but a redrawn row
    // would not.
    EXPECT_LT(out.size(), 30u) << out;
    // Written again the same: nothing.
    out.clear();
    d.gotoXY(41, 3);
    d.write("Näkyvissä"_cp);
    painter.paint(d, 80, 25, 0, 0, out);
    EXPECT_EQ(out, "");
    // The sea turned blue: every cell.
    d.setBkColor(1);
    painter.paint(d, 80, 25, 0, 0, out);
    EXPECT_GT(out.size(), 2000u);
}

TEST_F(VgaPicture, LargerTerminalsCentreThePictureWithItsText) {
    painter.paint(d, 160, 60, 0, 0, out);
    // 80x30 cells from column 41, row 16.
    EXPECT_EQ(out.find("\x1b[15;"), std::string::npos);
    // The margins are (160-80)/2 = 40 columns and (60-30)/2 = 15 rows, so the picture covers
    // terminal rows 16 to 45. Rows 15 and 46 must not be addressed at all.
    EXPECT_NE(out.find("\x1b[16;41H"), std::string::npos);
    EXPECT_NE(out.find("\x1b[45;41H"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[46;"), std::string::npos);
    // Row 3 of the picture is row 15 + 3 = 18 of the terminal.
    EXPECT_GT(out.find("Näkyvissä"), out.find("\x1b[18;41H"));
    EXPECT_LT(out.find("Näkyvissä"), out.find("\x1b[19;41H"));
    out.clear();
    painter.paint(d, 160, 60, 0, 0, out);
    EXPECT_EQ(out, "");
}

TEST_F(VgaPicture, PixelModesSendImagesOfWhatChanged) {
    // Separate painters are used here because the fixture's own one draws with symbols.
    FramePainter sixel(GraphicsProtocol::Sixel, SymbolSet::Quadrants, ColourStyle::Aixterm);
    sixel.paint(d, 80, 25, 8, 16, out);
    const std::size_t whole = out.size();
    EXPECT_NE(out.find("\x1bP"), std::string::npos);  // a sixel string
    EXPECT_NE(out.find("\x1b\\"), std::string::npos);
    out.clear();
    sixel.paint(d, 80, 25, 8, 16, out);
    EXPECT_EQ(out, "");
    // A change in one character row: the band of terminal rows over it only.
    // Pixel row 300 is character row 19; with cells of 16 pixels a band of whole
    // six-pixel strips is 3 rows. The text goes over the picture again.
    d.putPixel(300, 300, 15);
    sixel.paint(d, 80, 25, 8, 16, out);
    // The band starts where a character row and a six-pixel strip begin together, which is every
    // 48 pixels. Pixel 300 falls in the band from 288 to 335, and 288 / 16 = 18 makes its first
    // row 19.
    EXPECT_EQ(out.rfind("\x1b[19;1H\x1bP", 0), 0u) << testing::PrintToString(out.substr(0, 12));
    // The raster header gives the pixel aspect 1:1, then the size: 80 x 8 = 640 wide and 3 x 16 =
    // 48 high.
    EXPECT_NE(out.find("\"1;1;640;48#"), std::string::npos);  // 640 x 48 pixels
    EXPECT_GT(out.find("Näkyvissä"), out.find("\x1b\\"));
    // The band is 3 of the picture's 24 rows, so the update should stay well under a fifth of the
    // first paint.
    EXPECT_LT(out.size() * 5, whole);
    out.clear();
    FramePainter kitty(GraphicsProtocol::Kitty, SymbolSet::Quadrants, ColourStyle::Aixterm);
    kitty.paint(d, 80, 25, 8, 16, out);
    EXPECT_NE(out.find("\x1b_G"), std::string::npos);
    EXPECT_NE(out.find("a=d,d=A"), std::string::npos);          // the last picture goes first
    // In the kitty protocol a negative z puts the image under the text, so letters written to the
    // same cells stay visible.
    EXPECT_NE(out.find("\x1b_Ga=T,z=-1,"), std::string::npos);  // beneath the text
    EXPECT_NE(out.find("Näkyvissä"), std::string::npos);
}

// The pixels of one block by colour, and the single colour that has to stand for them. The counts
// of each case add up to 32, the size of a quarter of an 8 by 16 cell.
struct BlockCase {
    std::string name;
    std::vector<std::pair<int, int>> pixels;  // colour, count
    int shown;
};
void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

class Blocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(Blocks, KeepThinFeatures) {
    // Starts at zero, so colours a case does not list count as absent.
    std::array<int, 16> counts{};
    for (auto [colour, n] : GetParam().pixels) counts[static_cast<std::size_t>(colour)] = n;
    EXPECT_EQ(blockColour(counts), GetParam().shown);
}

// A small minority wins over the majority, so thin lines and dots survive: 2 pixels of 15 beat 30
// of 0. This holds for the background colour too, as in HoleInLand. A larger minority loses, as 12
// against 20 does in Coast. Between two small minorities the larger one is shown: 4 pixels of 11
// against 2 of 15. The cases leave open where between 4 and 12 pixels the change comes.
INSTANTIATE_TEST_SUITE_P(
    Colours, Blocks,
    ::testing::Values(BlockCase{"Sea", {{0, 32}}, 0}, BlockCase{"DotOnSea", {{0, 30}, {15, 2}}, 15},
                      BlockCase{"HoleInLand", {{2, 28}, {0, 4}}, 0},
                      BlockCase{"Coast", {{2, 20}, {0, 12}}, 2},
                      BlockCase{"LineAndDotOnLand", {{2, 26}, {11, 4}, {15, 2}}, 11}),
    [](const ::testing::TestParamInfo<BlockCase>& p) { return p.param.name; });

TEST_F(VgaPicture, OnePixelLinesStayOnTheMap) {
    d.setColor(11);
    // 200 / 16 = 12 counted from zero, and x from 160 to 479 gives columns 20 to 59, the range of
    // the loop below.
    d.line(160, 200, 479, 200);  // across character row 13, columns 21-60
    d.putPixel(600, 300, 12);    // one dot
    Picture picture(GraphicsProtocol::Symbols, SymbolSet::Sextants);
    Frame frame;
    frame.resize(80, 30);
    picture.symbols(d, 0, 480, frame, 0, 30);
    for (int x = 20; x < 60; ++x) {
        const TermCell& c = frame.at(x, 12);
        // The line is one pixel line of 16, yet each cell along it must show a symbol with the
        // line's colour as its foreground.
        EXPECT_NE(c.ch, U' ') << x;
        EXPECT_EQ(c.fg, 11) << x;
    }
    // The same for one pixel among the 128 of a cell: 600 / 8 = 75 and 300 / 16 = 18.
    EXPECT_NE(frame.at(75, 18).ch, U' ');
    EXPECT_EQ(frame.at(75, 18).fg, 12);
}

TEST(CgaPicture, CellsAreEightByEight) {
    Display d(Adapter::Cga);
    d.openGraphics();
    d.gotoXY(10, 25);
    d.textColor(1);
    d.write("F9=SEURANTATAULUKOT");
    FramePainter painter(GraphicsProtocol::Symbols, SymbolSet::HalfBlocks, ColourStyle::BoldBright);
    std::string out;
    painter.paint(d, 80, 25, 0, 0, out);
    // White text (CGA's colour 1 is white) over black, on the Linux console's bold white.
    EXPECT_NE(out.find("\x1b[25;1H"), std::string::npos);
    // In this style a bright colour is sent as bold plus a code from 30 to 37, here 1;37, where
    // the other style uses the codes from 90.
    EXPECT_NE(out.find("\x1b[0;1;37;40mF9=SEURANTATAULUKOT"), std::string::npos);
}

}  // namespace

namespace {

// What a terminal shows after the painter's output: the cursor moves, the
// colours and the characters it sends, each cell as it looks (a blank's
// foreground does not show).
class ShownTerminal {
  public:
    // Cells start as empty strings, which look() cannot return. A cell that one painter sends and
    // the other leaves out therefore counts as a difference.
    ShownTerminal(int cols, int rows) : cells(static_cast<std::size_t>(cols * rows)), width(cols) {}
    // The cursor and the colours carry over from one call to the next, so a series of partial
    // updates adds up as it would on a real terminal. Sequences other than Esc [ are not
    // understood, which suits the output of the symbol mode but not that of the pixel modes.
    void apply(const std::string& out) {
        for (std::size_t i = 0; i < out.size();) {
            if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
                std::size_t end = i + 2;
                // The first letter ends the sequence, and what lies between it and the bracket is
                // the parameters.
                while (end < out.size() && !std::isalpha(static_cast<unsigned char>(out[end])))
                    ++end;
                control(out.substr(i + 2, end - i - 2), out[end]);
                i = end + 1;
                continue;
            }
            // UTF-8
            const auto b = static_cast<unsigned char>(out[i]);
            // The first byte tells the length of the character. For ä, C3 A4, n is 2: C3 & 1F = 3,
            // then 3 << 6 with the low six bits of A4 gives E4.
            const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            char32_t ch = n == 1 ? b : b & (0x3F >> (n - 1));
            for (int k = 1; k < n; ++k)
                ch = (ch << 6) |
                     (static_cast<unsigned char>(out[i + static_cast<std::size_t>(k)]) & 0x3F);
            i += static_cast<std::size_t>(n);
            // Characters past the right edge are dropped and do not wrap onto the next row, though
            // the cursor still counts them.
            if (x < width && y * width + x < static_cast<int>(cells.size()))
                cells[static_cast<std::size_t>(y * width + x)] = look(ch);
            ++x;
        }
    }

  private:
    void control(const std::string& params, char op) {
        std::vector<int> p;
        std::stringstream s(params);
        // An empty parameter counts as 0. The others must be plain numbers, because stoi throws on
        // anything that does not start as one.
        for (std::string v; std::getline(s, v, ';');) p.push_back(v.empty() ? 0 : std::stoi(v));
        if (op == 'H') {
            // The terminal counts rows and columns from one and the model from zero; a bare H goes
            // to the top left corner.
            y = p.size() > 0 ? p[0] - 1 : 0;
            x = p.size() > 1 ? p[1] - 1 : 0;
        } else if (op == 'C') {
            // Moves over cells without changing them, which is how the painter steps past what is
            // already right. A cell wrongly skipped keeps its old look and fails the comparison.
            x += p.empty() ? 1 : p[0];
        } else if (op == 'J') {
            // Clears the whole screen to blanks on the current background, whatever the parameter,
            // and leaves the cursor where it is.
            std::fill(cells.begin(), cells.end(), look(U' '));
        } else if (op == 'm') {
            // Codes apply from left to right, so in 0;93;40 the reset comes first and the two
            // colours stay. They are kept as sent, with 0 for the default.
            for (int v : p) {
                if (v == 0) fg = bg = bold = blink = 0;
                if (v == 1) bold = 1;
                if (v == 5) blink = 1;
                if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg = v;
                if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) bg = v;
            }
        }
    }
    // Builds a text that is equal for two cells just when they look alike to this model. An N in
    // 93 on 40 gives 78/40/93/00, and a blank on 40 gives 32/40 whatever its foreground.
    std::string look(char32_t ch) const {
        std::string a = std::to_string(static_cast<std::uint32_t>(ch)) + "/" + std::to_string(bg);
        if (ch != U' ')
            a += "/" + std::to_string(fg) + "/" + std::to_string(bold) + std::to_string(blink);
        return a;
    }

  public:
    // Public so that the test can compare cell by cell, row after row.
    std::vector<std::string> cells;

  private:
    int width;
    int x = 0;
    int y = 0;
    int fg = 0;
    int bg = 0;
    int bold = 0;
    int blink = 0;
};

struct DamageCase {
    std::string name;
    int cols;
    int rows;
};
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}
class FromDamage : public ::testing::TestWithParam<DamageCase> {};

// Painting from the cells written since the last frame leaves the terminal as a
// whole paint of the same screen does, step after step of the writes the map
// screen makes: console text, graphics-font text and lines near and over them,
// the rows that fold into the last, a palette change and a mode change.
TEST_P(FromDamage, EndsAsAWholePaintDoes) {
    const auto [name, cols, rows] = GetParam();
    Display d(Adapter::Vga);
    d.setTextMode();
    // This painter and its terminal live through all the steps, so an error left by one update
    // stays visible in the later comparisons.
    FramePainter painter(GraphicsProtocol::Symbols, SymbolSet::Quadrants, ColourStyle::Aixterm);
    ShownTerminal shown(cols, rows);
    // Paints twice: once with the lasting painter, whose output is added to the shown terminal,
    // and once with a new painter onto a new terminal, which gives the expected screen. A failed
    // ASSERT leaves only this lambda, so the steps after it still run and report too.
    auto step = [&](const std::string& what) {
        std::string out;
        painter.paint(d, cols, rows, 0, 0, out);
        shown.apply(out);
        FramePainter whole(GraphicsProtocol::Symbols, SymbolSet::Quadrants, ColourStyle::Aixterm);
        ShownTerminal expected(cols, rows);
        out.clear();
        whole.paint(d, cols, rows, 0, 0, out);
        expected.apply(out);
        for (std::size_t i = 0; i < expected.cells.size(); ++i)
            ASSERT_EQ(shown.cells[i], expected.cells[i])
                << what << ": cell " << i % static_cast<std::size_t>(cols) + 1 << ", row "
                << i / static_cast<std::size_t>(cols) + 1;
    };
    d.gotoXY(30, 10);
    d.textColor(14);
    d.write("Valinta ?");
    step("console");
    d.gotoXY(30, 10);
    // The letter stays the same and only its attribute changes, so comparing characters alone
    // would miss it.
    d.textColor(12 + 16);
    d.write("V");
    step("console colour");
    d.openGraphics();
    d.setBkColor(1);
    d.setColor(2);
    for (int y = 64; y < 128; ++y) d.line(80, y, 239, y);
    d.gotoXY(1, 2);
    d.textColor(14);
    d.write("Etaisyys maapallosta   755 km");
    d.setColor(12);
    d.moveTo(70, 372);
    d.outText("F5=SAT  F6=SATPARIT");
    d.outTextXY(30, 440, "F9=SEURANTATAULUKOT .LOC");
    // 452 / 16 is just over 28, so this is row 29, one below the hint. At 80x25 both rows end up
    // in the last one; at 80x30 each has its own.
    d.outTextXY(500, 452, "ULKONA");
    d.setColor(14);
    d.outTextXY(196, 156, ".");  // its cell is column 26, row 11; its top, row 10
    step("map screen");
    for (int pass = 0; pass < 6; ++pass) {
        d.gotoXY(23, 2);
        // Overwrites three cells in the middle of the line and leaves its other text alone.
        d.write(std::to_string(700 + pass * 11));
        d.setColor(15);
        d.line(300 + pass * 20, 10, 340 + pass * 20, 60);    // through the text of row 2
        d.line(300 + pass * 20, 420, 340 + pass * 20, 470);  // in the folded rows
        d.putPixel(35 + pass, 445, 4);                       // beside the hint's glyphs
        // Even passes paint a bar in colour 10 and odd ones paint the same area with colour 0, so
        // the hint's cells change in both directions.
        d.setColor(pass % 2 ? 0 : 10);
        for (int y = 436; y < 444; ++y) d.line(28, y, 60, y);  // over the hint, then away
        // The dot hidden by writes to the row above its cell only, then shown again.
        d.setColor(pass % 2 ? 0 : 14);
        // These pixel lines are exactly character row 10, and x from 192 to 215 is columns 25 to
        // 27.
        for (int y = 144; y < 160; ++y) d.line(192, y, 215, y);
        // Moves one cell to the right with each pass, so the new text lands on different parts of
        // the key bar.
        d.moveTo(70 + pass * 8, 372);
        d.outText("F7");
        step("pass " + std::to_string(pass));
    }
    d.gotoXY(1, 2);
    d.clrEol();
    step("cleared line");
    // As in the redraw test, no pixel changes, only the look of colour 0.
    d.setBkColor(3);
    step("palette");
    // The text screen has 25 rows and the VGA map 30, so the picture may move as well as change:
    // at 120x40 the top margin goes from 5 rows back to 7.
    d.setTextMode();
    d.gotoXY(1, 1);
    d.write("ORBIKON");
    step("text mode again");
}

// The three sizes cover rows that fold, an exact fit, and a border around the picture.
INSTANTIATE_TEST_SUITE_P(Sizes, FromDamage,
                         ::testing::Values(DamageCase{"folded_80x25", 80, 25},
                                           DamageCase{"whole_80x30", 80, 30},
                                           DamageCase{"centred_120x40", 120, 40}),
                         [](const ::testing::TestParamInfo<DamageCase>& p) {
                             return p.param.name;
                         });

}  // namespace
