// The display's text console: the cells, the cursor and console writes, which
// in graphics mode draw the glyph into the character cell.

#include "pc/Display.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "pc/DisplayShared.hpp"
#include "pc/Fonts.hpp"

namespace pc {

// Only the low four bits count, so a blinking colour such as 17 gives entry 1. The answer comes
// from the standard palette and ignores what setBkColor has put into the display's own.
std::uint32_t Display::defaultRgb(int colour) {
    return standardPalette[static_cast<std::size_t>(colour & 15)];
}

namespace {
template <std::size_t N>
bool lightsNothing(const std::array<std::uint8_t, N>& glyph) {
    return std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t b) { return b == 0; });
}
}  // namespace

bool blankGlyph(std::uint8_t ch, bool tall) {
    // Built on the first call and kept. Blankness is judged from the font's bits, not from the
    // code, and separately for the two fonts, since a code could light pixels in one and none in
    // the other.
    static const auto table = [] {
        std::array<std::array<bool, 256>, 2> t{};
        for (unsigned c = 0; c < 256; ++c) {
            t[0][c] = lightsNothing(font8x8()[c]);
            t[1][c] = lightsNothing(font8x16()[c]);
        }
        return t;
    }();
    return table[tall ? 1 : 0][ch];
}

Display::Display(Adapter adapter) : adapterKind(adapter) {
    palette = standardPalette;
    for (auto& c : cells) c = Cell{' ', 0x07};
}

void Display::setBellHandler(void (*handler)(void*), void* context) {
    bellHandler = handler;
    bellContext = context;
}

// --- text console ---

void Display::setTextMode() {
    // The mode goes first: clrScr() asks graphicsOpen() whether there are pixels to clear, and by
    // then the buffer is empty. attr must also be set before the call, because the blanks take it.
    mode = VideoMode::Text;
    pixels.clear();
    palette = standardPalette;
    attr = 0x07;
    clrScr();
}

void Display::changeAll() {
    change();
    // cellStamp() and rowStamp() return the larger of their own stamp and this one, so every cell
    // counts as changed without its stamp being written.
    wholeChange = changeCount;
    exactCells.fill(false);
}

void Display::clrScr() {
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            cells[index(c, r)] = Cell{' ', attr};
        }
    if (graphicsOpen()) std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
    clearMarks();
    cursorCol = 1;
    cursorRow = 1;
    changeAll();
}

void Display::gotoXY(int col, int row) {
    // The run-time ignores positions outside the window.
    if (col < 1 || col > columns || row < 1 || row > rows) return;
    cursorCol = col;
    cursorRow = row;
}

void Display::clrEol() {
    // Counted up before the loop, so that every cell cleared here gets the same new stamp. The
    // cursor does not move.
    change();
    for (int c = cursorCol; c <= columns; ++c) {
        cells[index(c, cursorRow)] = Cell{' ', attr};
        stamps[markIndex(c, cursorRow)] = changeCount;
        touchCell(markIndex(c, cursorRow));
        if (graphicsOpen()) {
            setMark(c, cursorRow, TextMark{});
            clearCellPixels(c, cursorRow, 0);
        }
    }
    rowStamps[static_cast<std::size_t>(cursorRow - 1)] = changeCount;
    if (graphicsOpen()) {
        const int h = cellHeight();
        // The same stretch in pixels, both corners included: with the cursor at column 11 of row 2
        // on VGA it is (80,16)-(639,31).
        touched((cursorCol - 1) * 8, (cursorRow - 1) * h, width() - 1, cursorRow * h - 1);
    }
}

void Display::textColor(int colour) {
    std::uint8_t fg = static_cast<std::uint8_t>(colour & 0x0F);
    auto blink = static_cast<std::uint8_t>((colour & 0x10) ? 0x80 : 0x00);
    // The background bits stay, while blink is set or cleared by each call: colour 20 on attribute
    // 0x17 gives 0x94, foreground 4, background 1, blinking.
    attr = static_cast<std::uint8_t>((attr & 0x70) | fg | blink);
}

void Display::textBackground(int colour) {
    // 0x8F keeps blink and foreground. Colours above 7 wrap, so that 9 sets background 1 and
    // cannot reach the blink bit.
    attr = static_cast<std::uint8_t>((attr & 0x8F) | ((colour & 7) << 4));
}

void Display::write(std::string_view cp437) {
    for (char ch : cp437) writeChar(static_cast<std::uint8_t>(ch));
}

void Display::writeLn(std::string_view cp437) {
    write(cp437);
    // A text that ends in column 80 has already moved the cursor to the next row, so these two
    // then leave an empty row below it.
    writeChar('\r');
    writeChar('\n');
}

// Keeps the column; only a carriage return or a wrap goes back to column 1. On the last console
// row the picture moves and the cursor stays.
void Display::lineFeed() {
    if (cursorRow == rows)
        scrollUp();
    else
        ++cursorRow;
}

void Display::writeChar(std::uint8_t c) {
    // Four codes act and leave the cells alone; all others, 0 and 27 included, are drawn as
    // glyphs. Backspace erases nothing and stops at column 1.
    switch (c) {
        case 7:
            if (bellHandler) bellHandler(bellContext);
            return;
        case 8:
            if (cursorCol > 1) --cursorCol;
            return;
        case 10:
            lineFeed();
            return;
        case 13:
            cursorCol = 1;
            return;
        default:
            break;
    }
    putCell(cursorCol, cursorRow, c);
    // The wrap comes at once, not with the next character: a character written in column 80 of row
    // 25 scrolls the screen.
    if (++cursorCol > columns) {
        cursorCol = 1;
        lineFeed();
    }
}

void Display::putCell(int col, int row, std::uint8_t ch) {
    // Must come before change(), or rewriting an unchanged panel would still raise the change
    // count.
    if (holdsCell(col, row, ch)) return;
    change();
    cells[index(col, row)] = Cell{ch, attr};
    stamps[markIndex(col, row)] = changeCount;
    rowStamps[static_cast<std::size_t>(row - 1)] = changeCount;
    // In text mode the cell is all there is; render() draws its glyph from the font when the
    // picture is asked for.
    if (!graphicsOpen()) return;
    drawCellGlyph(col, row, ch, clampColour(attr & 0x0F));
    exactCells[index(col, row)] = true;
    setMark(col, row, consoleMark(col, row, ch));
    // Graphics text of a neighbour may reach into this cell.
    checkFontMarksNear(col, row);
}

// Const for the caller, yet it may set the cell's exactCells flag. The whole attribute is
// compared, so a new background or blink bit counts as a change even in graphics mode, where
// neither is drawn.
bool Display::holdsCell(int col, int row, std::uint8_t ch) const {
    const std::size_t i = index(col, row);
    const Cell& cell = cells[i];
    if (cell.attr != attr) return false;
    if (!graphicsOpen()) return cell.ch == ch;
    // Untouched since the same write: a waiting check of its mark finds the glyph
    // showing, as after the write, unless it is drawn in colour 0.
    const int h = cellHeight();
    if (exactCells[i] && cell.ch == ch && ((attr & 0x0F) != 0 || blankGlyph(ch, h == 16)))
        return true;
    // The mark the write leaves (consoleMark): none for a glyph that lights
    // nothing, else the cell's own. A check that waits for the cell finds from the
    // pixels what it would find after the write; without one the cell must hold
    // what the write leaves.
    const TextMark& m = marks[i];
    if (m.ch == 0) {
        if (cell.ch != ch || !blankGlyph(ch, h == 16)) return false;
    } else {
        const int fg = clampColour(attr & 0x0F);
        if (m.ch != ch || !m.console || m.fg != fg) return false;
        // A settled mark must read as it would after the write: on colour 0, and showing unless
        // the glyph itself is in colour 0 and cannot be seen.
        if (!unchecked[i] && (cell.ch != ch || m.shows != (fg != 0) || m.bg != 0)) return false;
    }
    const auto w = static_cast<std::size_t>(width());
    const auto x0 = static_cast<std::size_t>((col - 1) * 8);
    const auto y0 = static_cast<std::size_t>((row - 1) * h);
    if (pixels.size() < (y0 + static_cast<std::size_t>(h)) * w) return false;
    const std::uint64_t fill =
        0x0101010101010101ull * static_cast<std::uint8_t>(clampColour(attr & 0x0F));
    const std::uint8_t* glyph = h == 16 ? font8x16()[ch].data() : font8x8()[ch].data();
    for (std::size_t y = 0; y < static_cast<std::size_t>(h); ++y) {
        std::uint64_t line = 0;
        std::memcpy(&line, &pixels[(y0 + y) * w + x0], sizeof line);
        // All eight pixels are compared, the unlit ones as 0, so a single dot drawn beside the
        // glyph's strokes makes the write go ahead.
        if (line != (glyphMask(glyph[y]) & fill)) return false;
    }
    // Remembered, so that the next identical write can be answered from the flag without reading
    // pixels.
    exactCells[i] = true;
    return true;
}

// Writes pixels only; stamps and the text mark are the caller's to update.
void Display::clearCellPixels(int col, int row, int colour) {
    int h = cellHeight();
    int x0 = (col - 1) * 8;
    int y0 = (row - 1) * h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 8; ++x) plot(x0 + x, y0 + y, colour);
}

std::uint64_t Display::glyphMask(std::uint8_t bits) {
    static constexpr auto masks = [] {
        std::array<std::uint64_t, 256> m{};
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned x = 0; x < 8; ++x)
                if (b & (0x80u >> x)) m[b] |= std::uint64_t{0xFF} << (8 * x);
        return m;
    }();
    static_assert(std::endian::native == std::endian::little, "byte x of a mask is pixel x");
    return masks[bits];
}

void Display::drawCellGlyph(int col, int row, std::uint8_t ch, int fg) {
    int h = cellHeight();
    int x0 = (col - 1) * 8;
    int y0 = (row - 1) * h;
    int colour = clampColour(fg);
    const std::size_t w = static_cast<std::size_t>(width());
    if (pixels.size() < static_cast<std::size_t>(y0 + h) * w) return;
    // Status rows are rewritten in every tracking pass: each glyph row goes out as
    // eight bytes at once, from a mask of its bits.
    const std::uint64_t fill = 0x0101010101010101ull * static_cast<std::uint8_t>(colour);
    const std::uint8_t* glyph = h == 16 ? font8x16()[ch].data() : font8x8()[ch].data();
    for (int y = 0; y < h; ++y) {
        // Unlit bits come out as 0 and are written too, so the old glyph goes without a separate
        // clearing. Column 3, row 2 on VGA starts at offset 16 * 640 + 16 = 10256.
        const std::uint64_t line = glyphMask(glyph[y]) & fill;
        std::memcpy(&pixels[static_cast<std::size_t>(y0 + y) * w + static_cast<std::size_t>(x0)],
                    &line, sizeof line);
    }
}

void Display::scrollUp() {
    // Source and target overlap; a forward move is right here because the target lies before the
    // source.
    std::move(cells.begin() + columns, cells.end(), cells.begin());
    for (int c = 1; c <= columns; ++c) cells[index(c, rows)] = Cell{' ', attr};
    if (graphicsOpen()) {
        auto shift = static_cast<std::size_t>(cellHeight() * width());
        std::move(pixels.begin() + static_cast<std::ptrdiff_t>(shift), pixels.end(),
                  pixels.begin());
        std::fill(pixels.end() - static_cast<std::ptrdiff_t>(shift), pixels.end(), std::uint8_t{0});
        settle();
        const auto last = static_cast<std::ptrdiff_t>(columns * textRows());
        std::move(marks.begin() + columns, marks.begin() + last, marks.begin());
        std::fill(marks.begin() + last - columns, marks.begin() + last, TextMark{});
        std::move(fontMarks.begin() + 1, fontMarks.end(), fontMarks.begin());
        fontMarks.back() = 0;
        // Marks hold pixel positions of the whole screen, so they must follow the picture: on VGA
        // a glyph at y 36 is now at 20.
        for (auto& m : marks)
            if (m.ch != 0) m.y = static_cast<std::int16_t>(m.y - cellHeight());
        // Counted anew rather than moved: each entry covers a block of nine cells, and the blocks
        // at the top and bottom edges have lost or gained a row. Console glyphs stay inside their
        // cell and are not counted.
        fontMarksNear.fill(0);
        for (int r = 1; r <= maxTextRows; ++r)
            for (int c = 1; c <= columns; ++c) {
                const TextMark& m = marks[markIndex(c, r)];
                if (m.ch != 0 && !m.console) countFontMarkNear(c, r, 1);
            }
    }
    changeAll();
}

std::string_view Display::rowText(int row) const {
    settle();
    // The view returned points into a buffer that the next call overwrites, here or through
    // screenContains(); copy the text to keep it. The row must be 1 to 25, as nothing checks it.
    for (int c = 1; c <= columns; ++c)
        rowBuffer[static_cast<std::size_t>(c - 1)] = static_cast<char>(cells[index(c, row)].ch);
    return {rowBuffer.data(), rowBuffer.size()};
}

// Looks at one row at a time, byte for byte, so text that wraps onto the next row is not found. An
// empty text is always found.
bool Display::screenContains(std::string_view cp437) const {
    if (cp437.empty()) return true;
    for (int r = 1; r <= rows; ++r)
        if (rowText(r).find(cp437) != std::string_view::npos) return true;
    return false;
}

bool Display::blank() const {
    settle();
    // Only characters count: a space on a coloured background is still blank. The pixel test below
    // also covers graphics and any picture rows under the console's 25.
    for (const Cell& c : cells)
        if (c.ch != ' ' && c.ch != 0) return false;
    return !graphicsOpen() ||
           std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p == 0; });
}

}  // namespace pc
