#include <gtest/gtest.h>

#include <string>

#include "platform/Cp437.hpp"
#include "platform/Display.hpp"
#include "platform/terminal/GraphicsChoice.hpp"
#include "platform/terminal/Picture.hpp"
#include "platform/terminal/TerminalFrontEnd.hpp"

namespace {

using namespace platform::terminal;
using platform::Adapter;
using platform::Display;
using platform::VideoMode;
using namespace platform::literals;

TEST(TerminalAnswers, ReadSixelAndKittyFromTheReplies) {
    auto xterm = parseAnswers("\x1b[?63;1;2;4;6;9;15;22c");
    EXPECT_TRUE(xterm.answered);
    EXPECT_TRUE(xterm.sixel);
    EXPECT_FALSE(xterm.kitty);
    auto kitty = parseAnswers("\x1b_Gi=31;OK\x1b\\\x1b[?62;c");
    EXPECT_TRUE(kitty.kitty);
    EXPECT_FALSE(kitty.sixel);
    auto refused = parseAnswers("\x1b_Gi=31;ENOENT:no such\x1b\\\x1b[?62;22c");
    EXPECT_FALSE(refused.kitty);
    auto tmux = parseAnswers("\x1b[?1;2c");  // 1;2, not 4, though "4" is a digit of "14"
    EXPECT_FALSE(tmux.sixel);
    EXPECT_FALSE(parseAnswers("\x1b[?64;14c").sixel);
    EXPECT_FALSE(parseAnswers("").answered);
    EXPECT_FALSE(answersComplete("\x1b_Gi=31;OK\x1b\\"));
    EXPECT_TRUE(answersComplete("\x1b_Gi=31;OK\x1b\\\x1b[?62c"));
}

struct ChoiceCase {
    std::string name;
    TerminalKind kind;
    TerminalAnswers answers;
    GraphicsProtocol protocol;
    SymbolSet symbols;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class Choice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, FollowsTheAnswersThenTheName) {
    EXPECT_EQ(chooseProtocol(GetParam().kind, GetParam().answers), GetParam().protocol);
    EXPECT_EQ(chooseSymbols(GetParam().kind), GetParam().symbols);
}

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
                             return p.param.name;
                         });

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
    if (l.kind == Layout::Kind::TooSmall) return;
    EXPECT_EQ(l.x, c.x);
    EXPECT_EQ(l.y, c.y);
    EXPECT_EQ(l.width, c.width);
    EXPECT_EQ(l.height, c.height);
}

constexpr auto S = GraphicsProtocol::Symbols;
constexpr auto P = GraphicsProtocol::Sixel;
using K = Layout::Kind;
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
        for (int y = 64; y < 128; ++y) d.line(80, y, 239, y);  // character rows 5-8, columns 11-30
        d.gotoXY(41, 3);
        d.textColor(14);
        d.write("Näkyvissä"_cp);
    }
    Display d;
    FramePainter painter{GraphicsProtocol::Symbols, SymbolSet::Quadrants, ColourStyle::Aixterm};
    std::string out;
};

TEST_F(VgaPicture, TextOverTheMapStaysText) {
    painter.paint(d, 80, 25, 0, 0, out);
    EXPECT_NE(out.find("\x1b[3;1H"), std::string::npos);
    EXPECT_NE(out.find("\x1b[0;93;40mNäkyvissä"), std::string::npos) << out;
}

TEST_F(VgaPicture, CellsOfTheGraphicsAreSymbolsInTheirColours) {
    Picture picture(GraphicsProtocol::Symbols, SymbolSet::Quadrants);
    Frame frame;
    frame.resize(80, 30);
    picture.symbols(d, 0, 480, frame, 0, 30);
    // Whole land cells: green, as a block or as a space on green.
    const TermCell& land = frame.at(15, 5);
    EXPECT_TRUE((land.ch == U'█' && land.fg == 2) || (land.ch == U' ' && land.bg == 2))
        << static_cast<int>(land.ch) << " " << int(land.fg) << " " << int(land.bg);
    const TermCell& sea = frame.at(60, 20);
    EXPECT_TRUE((sea.ch == U' ' && sea.bg == 0) || (sea.ch == U'█' && sea.fg == 0));
    // A half cell: land in the upper half of character row 9.
    d.setColor(4);
    for (int y = 128; y < 136; ++y) d.line(400, y, 407, y);
    picture.symbols(d, 128, 144, frame, 8, 1);
    EXPECT_EQ(frame.at(50, 8).ch, U'▀');
    EXPECT_EQ(frame.at(50, 8).fg, 4);
    EXPECT_EQ(frame.at(50, 8).bg, 0);
}

TEST_F(VgaPicture, TextMadeOverByTheMapIsPicture) {
    d.setColor(12);
    d.line(320, 40, 400, 40);  // a line through the text's cells leaves it readable
    painter.paint(d, 80, 25, 0, 0, out);
    EXPECT_NE(out.find("Näkyvissä"), std::string::npos);
    out.clear();
    d.setColor(2);
    for (int y = 32; y < 48; ++y) d.line(320, y, 400, y);  // land over it
    painter.paint(d, 80, 25, 0, 0, out);
    EXPECT_EQ(out.find('k'), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[3;41H"), std::string::npos) << out;
}

// The map screen's graphics-font text reads as text: the key bar on row 24, and
// the F9 hint from row 28 folded into the last row of an 80x25 terminal.
TEST_F(VgaPicture, GraphicsFontTextIsText) {
    d.setColor(12);
    d.moveTo(70, 372);
    d.outText("      F5=SAT        F6=SATPARIT");
    d.outTextXY(30, 440, "F9=SEURANTATAULUKOT .LOC");
    painter.paint(d, 80, 25, 0, 0, out);
    const auto bar = out.find("F5=SAT");
    ASSERT_NE(bar, std::string::npos) << out;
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
    EXPECT_GT(out.find("F9=SEURANTATAULUKOT"), out.find("\x1b[28;1H"));
    EXPECT_LT(out.find("F9=SEURANTATAULUKOT"), out.find("\x1b[29;1H"));
}

TEST_F(VgaPicture, RedrawsOnlyWhatChanged) {
    painter.paint(d, 80, 25, 0, 0, out);
    EXPECT_GT(out.size(), 2000u);
    out.clear();
    painter.paint(d, 80, 25, 0, 0, out);
    EXPECT_EQ(out, "");
    // A mark of a few pixels in one cell: that cell only.
    d.putPixel(500, 300, 15);
    d.putPixel(501, 300, 15);
    painter.paint(d, 80, 25, 0, 0, out);
    EXPECT_EQ(out.rfind("\x1b[19;63H", 0), 0u) << testing::PrintToString(out);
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
    EXPECT_NE(out.find("\x1b[16;41H"), std::string::npos);
    EXPECT_NE(out.find("\x1b[45;41H"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[46;"), std::string::npos);
    EXPECT_GT(out.find("Näkyvissä"), out.find("\x1b[18;41H"));
    EXPECT_LT(out.find("Näkyvissä"), out.find("\x1b[19;41H"));
    out.clear();
    painter.paint(d, 160, 60, 0, 0, out);
    EXPECT_EQ(out, "");
}

TEST_F(VgaPicture, PixelModesSendImagesOfWhatChanged) {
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
    EXPECT_EQ(out.rfind("\x1b[19;1H\x1bP", 0), 0u) << testing::PrintToString(out.substr(0, 12));
    EXPECT_NE(out.find("\"1;1;640;48#"), std::string::npos);  // 640 x 48 pixels
    EXPECT_GT(out.find("Näkyvissä"), out.find("\x1b\\"));
    EXPECT_LT(out.size() * 5, whole);
    out.clear();
    FramePainter kitty(GraphicsProtocol::Kitty, SymbolSet::Quadrants, ColourStyle::Aixterm);
    kitty.paint(d, 80, 25, 8, 16, out);
    EXPECT_NE(out.find("\x1b_G"), std::string::npos);
    EXPECT_NE(out.find("a=d,d=A"), std::string::npos);          // the last picture goes first
    EXPECT_NE(out.find("\x1b_Ga=T,z=-1,"), std::string::npos);  // beneath the text
    EXPECT_NE(out.find("Näkyvissä"), std::string::npos);
}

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
    std::array<int, 16> counts{};
    for (auto [colour, n] : GetParam().pixels) counts[static_cast<std::size_t>(colour)] = n;
    EXPECT_EQ(blockColour(counts), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, Blocks,
    ::testing::Values(BlockCase{"Sea", {{0, 32}}, 0}, BlockCase{"DotOnSea", {{0, 30}, {15, 2}}, 15},
                      BlockCase{"HoleInLand", {{2, 28}, {0, 4}}, 0},
                      BlockCase{"Coast", {{2, 20}, {0, 12}}, 2},
                      BlockCase{"LineAndDotOnLand", {{2, 26}, {11, 4}, {15, 2}}, 11}),
    [](const ::testing::TestParamInfo<BlockCase>& p) { return p.param.name; });

TEST_F(VgaPicture, OnePixelLinesStayOnTheMap) {
    d.setColor(11);
    d.line(160, 200, 479, 200);  // across character row 13, columns 21-60
    d.putPixel(600, 300, 12);    // one dot
    Picture picture(GraphicsProtocol::Symbols, SymbolSet::Sextants);
    Frame frame;
    frame.resize(80, 30);
    picture.symbols(d, 0, 480, frame, 0, 30);
    for (int x = 20; x < 60; ++x) {
        const TermCell& c = frame.at(x, 12);
        EXPECT_NE(c.ch, U' ') << x;
        EXPECT_EQ(c.fg, 11) << x;
    }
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
    EXPECT_NE(out.find("\x1b[0;1;37;40mF9=SEURANTATAULUKOT"), std::string::npos);
}

}  // namespace
