#pragma once
// The virtual display: an 80x25 colour text console and the VGA (640x480x16) or
// CGA (640x200x2) graphics surface. Console writes land in the text cells, or in
// graphics mode draw the glyph into the character cell; a shadow grid of the last
// character and attribute written to each cell is kept in every mode. A write
// that would leave every pixel, cell and text mark as it is changes nothing, not
// even the change count: the tracking cycle writes its panel, key bar and fixed
// map items again in every pass, mostly with what is already there. The console
// is in Display.cpp, the graphics in DisplayGraphics.cpp and the text marks the
// front-ends read in DisplayMarks.cpp.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pc {

enum class Adapter { Vga, Cga, Ega, Hercules, None };
enum class VideoMode { Text, Vga, Cga };
enum class PutOp { Copy, Xor, Or, And, Not };

// A saved rectangle of the graphics surface.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;  // blink bit 7, background bits 4-6, foreground bits 0-3
    bool operator==(const Cell&) const = default;
};

// A character that shows on the graphics screen in a cell of its character grid:
// console text, or graphics-font text placed in the cell its glyph's middle lies
// in. ch 0: none. fg and bg are colour numbers of the picture (bg: the colour the
// glyph stands on).
struct ShownChar {
    std::uint8_t ch = 0;
    std::uint8_t fg = 0;
    std::uint8_t bg = 0;
};

class Display {
  public:
    static constexpr int columns = 80;
    static constexpr int rows = 25;
    // Character rows of the graphics screen: 30 of 16 pixels on VGA.
    static constexpr int maxTextRows = 30;

    explicit Display(Adapter adapter = Adapter::Vga);

    // --- text console (columns and rows from 1) ---
    void setTextMode();  // 80x25 colour; closes graphics
    void clrScr();
    void gotoXY(int col, int row);
    int whereX() const { return cursorCol; }
    int whereY() const { return cursorRow; }
    void clrEol();
    void textColor(int colour);       // 0..15, +16 blinks
    void textBackground(int colour);  // 0..7
    void write(std::string_view cp437);
    void writeLn(std::string_view cp437 = {});
    void writeChar(std::uint8_t c);
    // Bell characters written to the console ring through this hook.
    void setBellHandler(void (*handler)(void*), void* context);

    // --- graphics surface ---
    Adapter adapter() const { return adapterKind; }
    bool openGraphics();   // for the adapter; false for adapters without a supported mode
    void closeGraphics();  // back to text mode
    bool graphicsOpen() const { return mode != VideoMode::Text; }
    VideoMode videoMode() const { return mode; }
    int width() const;
    int height() const;
    int maxColour() const { return mode == VideoMode::Cga ? 1 : 15; }
    int cellHeight() const { return mode == VideoMode::Cga ? 8 : 16; }
    // Character rows of the picture: 30 on VGA, else 25.
    int textRows() const { return height() / cellHeight(); }

    void clearDevice();
    void setColor(int colour) { drawColour = clampColour(colour); }
    int getColor() const { return drawColour; }
    void setBkColor(int colour);  // palette entry 0 takes the colour's RGB (CGA: entry 1)
    void setFillColor(int colour) { fillColour = clampColour(colour); }
    void putPixel(int x, int y, int colour);
    int getPixel(int x, int y) const;
    void line(int x1, int y1, int x2, int y2);
    void fillEllipse(int x, int y, int rx, int ry);  // solid fill in the fill colour
    void moveTo(int x, int y) {
        penX = x;
        penY = y;
    }
    int getX() const { return penX; }
    int getY() const { return penY; }
    void outTextXY(int x, int y, std::string_view cp437);  // 8x8 font, glyph pixels only
    void outText(std::string_view cp437);                  // at the pen, which moves on
    static std::size_t imageSize(int x1, int y1, int x2, int y2);
    void getImage(int x1, int y1, int x2, int y2, Image& out) const;
    void putImage(int x, int y, const Image& image, PutOp op = PutOp::Copy);

    // --- inspection (front-ends, tests, dumps) ---
    const Cell& cell(int col, int row) const {
        settle();
        return cells[index(col, row)];
    }
    // Row as CP437 bytes, 80 characters.
    std::string_view rowText(int row) const;
    bool screenContains(std::string_view cp437) const;
    // No character but blanks in any cell and, in graphics mode, no lit pixel.
    bool blank() const;
    const std::vector<std::uint8_t>& framebuffer() const { return pixels; }
    // 0xRRGGBB of palette entry i.
    std::uint32_t paletteRgb(int i) const { return palette[static_cast<std::size_t>(i & 15)]; }
    // The whole picture as 0xRRGGBB: 640x400 in text mode, else width x height.
    void render(std::vector<std::uint32_t>& out, int& outWidth, int& outHeight) const;
    // Bumped by every change, so a front-end can skip unchanged frames.
    std::uint64_t changes() const { return changeCount; }
    // The character shown in cell (col, row) of the picture's character grid (row
    // up to textRows()); in text mode the console cell's.
    ShownChar shownChar(int col, int row) const;
    // Damage: the change count of the last write to a cell (col, row from 1) or to
    // any cell of a row; what a front-end painted at change count n needs the cells
    // stamped after n. A change of mode or palette stamps everything.
    std::uint64_t cellStamp(int col, int row) const {
        return std::max(stamps[markIndex(col, row)], wholeChange);
    }
    std::uint64_t rowStamp(int row) const {
        return std::max(rowStamps[static_cast<std::size_t>(row - 1)], wholeChange);
    }

    static std::uint32_t defaultRgb(int colour);

  private:
    int clampColour(int c) const;
    static std::size_t index(int col, int row) {
        return static_cast<std::size_t>((row - 1) * columns + (col - 1));
    }
    void putCell(int col, int row, std::uint8_t ch);
    void drawCellGlyph(int col, int row, std::uint8_t ch, int fg);
    // The cell already holds what putCell(col, row, ch) would leave: character,
    // attribute, text mark and pixels.
    bool holdsCell(int col, int row, std::uint8_t ch) const;
    // The picture already shows the graphics-font text at (x, y) in the drawing
    // colour, with its text marks.
    bool holdsText(int x, int y, std::string_view cp437) const;
    // The eight pixels of a glyph row as bytes of 0xFF where a bit is set.
    static std::uint64_t glyphMask(std::uint8_t bits);
    void clearCellPixels(int col, int row, int colour);
    void scrollUp();
    void lineFeed();
    void plot(int x, int y, int colour) {
        if (x >= 0 && y >= 0 && x < width() && y < height())
            pixels[static_cast<std::size_t>(y * width() + x)] = static_cast<std::uint8_t>(colour);
    }

    // The text the display drew on the graphics screen, one per cell of its
    // character grid, kept in step with the picture: a graphics write over a cell
    // checks again whether the glyph still shows there.
    struct TextMark {
        std::uint8_t ch = 0;  // 0: none
        std::uint8_t fg = 0;
        std::uint8_t bg = 0;
        bool console = false;  // a console cell's, with its glyph over colour 0
        bool shows = false;
        std::int16_t x = 0;  // the glyph's top left pixel
        std::int16_t y = 0;
        friend bool operator==(const TextMark&, const TextMark&) = default;
    };
    // The mark putCell leaves in its cell.
    TextMark consoleMark(int col, int row, std::uint8_t ch) const;
    static std::size_t markIndex(int col, int row) {
        return static_cast<std::size_t>((row - 1) * columns + (col - 1));
    }
    // A new change: the stamp that the cells it writes get.
    void change() { ++changeCount; }
    void changeAll();
    // Pixels (x0,y0)-(x1,y1) were written: stamp their cells and check the text there.
    void touched(int x0, int y0, int x1, int y1);
    // Checks wait for the first look at the text, so that a pass that draws and
    // redraws costs nothing until a front-end or a script reads the screen.
    void checkMark(int col, int row) {
        const std::size_t i = markIndex(col, row);
        if (unchecked[i]) return;
        unchecked[i] = true;
        toCheck.push_back(static_cast<std::uint16_t>(i));
    }
    void settle() const;
    // One waiting check done now; it stays queued, and settle() comes to the same.
    void settleMark(std::size_t i) const;
    void setMark(int col, int row, const TextMark& m);
    // Checks the graphics-font marks of a cell and its eight neighbours, whose
    // glyphs may reach into it.
    void checkFontMarksNear(int col, int row) {
        const std::size_t i = markIndex(col, row);
        if (fontMarksNear[i] == 0 || fontMarksQueuedAt[i] == fontQueueRound) return;
        checkFontMarksAround(col, row);
        fontMarksQueuedAt[i] = fontQueueRound;
    }
    void checkFontMarksAround(int col, int row);
    void clearMarks();
    bool glyphShows(TextMark& m) const;

    Adapter adapterKind;
    VideoMode mode = VideoMode::Text;
    mutable std::array<Cell, columns * rows> cells{};
    mutable std::array<char, columns> rowBuffer{};
    int cursorCol = 1;
    int cursorRow = 1;
    std::uint8_t attr = 0x07;
    std::vector<std::uint8_t> pixels;
    std::array<std::uint32_t, 16> palette{};
    int drawColour = 15;
    int fillColour = 15;
    int penX = 0;
    int penY = 0;
    std::uint64_t changeCount = 0;
    mutable std::array<TextMark, columns * maxTextRows> marks{};
    mutable std::array<bool, columns * maxTextRows> unchecked{};
    // Marks of graphics-font text in each row, whose glyphs may reach a neighbour,
    // and in each cell's block of nine: a dot or a console glyph far from any
    // graphics text checks nothing.
    std::array<std::uint16_t, maxTextRows> fontMarks{};
    std::array<std::uint8_t, columns * maxTextRows> fontMarksNear{};
    void countFontMarkNear(int col, int row, int delta);
    mutable std::vector<std::uint16_t> toCheck;
    // The cells whose neighbours' graphics text is all queued in toCheck (marked
    // with the round): the dots of a line or an ellipse come many to a cell, and
    // the rest need no look. A new round when the queue is settled or a mark
    // changes.
    mutable std::uint32_t fontQueueRound = 1;
    mutable std::array<std::uint32_t, columns * maxTextRows> fontMarksQueuedAt{};
    void newFontQueueRound() const {
        if (++fontQueueRound == 0) {
            fontMarksQueuedAt.fill(0);
            fontQueueRound = 1;
        }
    }
    std::array<std::uint64_t, columns * maxTextRows> stamps{};
    // Console cells whose pixels and mark are exactly what putCell leaves for
    // their character and attribute, nothing having touched them since: one flag
    // each, so that a panel rewritten with what it shows reads little memory.
    mutable std::array<bool, columns * rows> exactCells{};
    void touchCell(std::size_t i) {
        if (i < exactCells.size()) exactCells[i] = false;
    }
    std::array<std::uint64_t, maxTextRows> rowStamps{};
    std::uint64_t wholeChange = 0;
    void (*bellHandler)(void*) = nullptr;
    void* bellContext = nullptr;
};

// What a front-end last showed of the graphics picture, brought up to date from
// the cells the display stamped since: only stamped cells are compared, so a pass
// that rewrites its panel with the same text shows nothing new.
class ShownPicture {
  public:
    // cells gets one flag per character cell of the picture (80 a row, textRows()
    // rows): set where its pixels differ from the last update. A new picture size
    // or palette sets every cell. False when no cell changed.
    bool update(const Display& display, std::vector<bool>& cells);
    void forget() { pixels.clear(); }
    const std::vector<std::uint8_t>& shown() const { return pixels; }

  private:
    std::vector<std::uint8_t> pixels;
    std::array<std::uint32_t, 16> palette{};
    std::uint64_t stamp = 0;
};

}  // namespace pc
