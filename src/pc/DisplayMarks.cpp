// The text marks of the graphics picture: which character shows in each cell of
// its character grid, checked against the pixels when the text is first read,
// and the cells a write stamps for the front-ends.

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/Display.hpp"
#include "pc/DisplayShared.hpp"
#include "pc/Fonts.hpp"

namespace pc {

void Display::clearMarks() {
    marks.fill(TextMark{});
    fontMarks.fill(0);
    fontMarksNear.fill(0);
    unchecked.fill(false);
    toCheck.clear();
    newFontQueueRound();
}

Display::TextMark Display::consoleMark(int col, int row, std::uint8_t ch) const {
    // The cell is opaque: its own glyph shows unless it is blank or drawn in colour 0.
    const int h = cellHeight();
    TextMark m;
    if (blankGlyph(ch, h == 16)) return m;
    const int fg = clampColour(attr & 0x0F);
    m.ch = ch;
    m.fg = static_cast<std::uint8_t>(fg);
    m.console = true;
    m.shows = fg != 0;
    m.x = static_cast<std::int16_t>((col - 1) * 8);
    m.y = static_cast<std::int16_t>((row - 1) * h);
    return m;
}

void Display::setMark(int col, int row, const TextMark& m) {
    newFontQueueRound();
    TextMark& old = marks[markIndex(col, row)];
    if (old.console && !m.console && row <= rows) cells[index(col, row)].ch = ' ';
    auto& fonts = fontMarks[static_cast<std::size_t>(row - 1)];
    const bool wasFont = old.ch != 0 && !old.console;
    const bool isFont = m.ch != 0 && !m.console;
    if (wasFont) --fonts;
    if (isFont) ++fonts;
    if (wasFont != isFont) countFontMarkNear(col, row, isFont ? 1 : -1);
    old = m;
}

void Display::countFontMarkNear(int col, int row, int delta) {
    for (int r = std::max(1, row - 1); r <= std::min(maxTextRows, row + 1); ++r)
        for (int c = std::max(1, col - 1); c <= std::min(columns, col + 1); ++c) {
            auto& n = fontMarksNear[markIndex(c, r)];
            n = static_cast<std::uint8_t>(n + delta);
        }
}

void Display::checkFontMarksAround(int col, int row) {
    const int gridRows = mode == VideoMode::Vga ? 30 : rows;
    for (int r = std::max(1, row - 1); r <= std::min(gridRows, row + 1); ++r)
        for (int c = std::max(1, col - 1); c <= std::min(columns, col + 1); ++c) {
            const TextMark& n = marks[markIndex(c, r)];
            if (n.ch != 0 && !n.console) checkMark(c, r);
        }
}

bool Display::glyphShows(TextMark& m) const {
    const bool tall = m.console && cellHeight() == 16;
    const std::uint8_t* glyph = tall ? font8x16()[m.ch].data() : font8x8()[m.ch].data();
    const int h = tall ? 16 : 8;
    const int w = width();
    const int ht = height();
    if (m.console && m.y + h <= ht) {
        // A console cell: its eight pixels of a row at once, the bytes equal to the
        // text colour found as zero bytes of the row xor the colour. It stands on
        // colour 0.
        constexpr std::uint64_t high = 0x8080808080808080ull;
        // Bits only at the top of bytes: their count without a popcount instruction.
        auto count = [](std::uint64_t bits) {
            return static_cast<int>(((bits >> 7) * 0x0101010101010101ull) >> 56);
        };
        constexpr std::uint64_t low = 0x7F7F7F7F7F7F7F7Full;
        const std::uint64_t fgBytes = 0x0101010101010101ull * m.fg;
        int lit = 0;
        int litFg = 0;
        int unlitFg = 0;
        for (int r = 0; r < h; ++r) {
            std::uint64_t line = 0;
            std::memcpy(&line, &pixels[static_cast<std::size_t>((m.y + r) * w + m.x)], 8);
            const std::uint64_t x = line ^ fgBytes;
            const std::uint64_t isFg = ~(((x & low) + low) | x | low);
            const std::uint64_t mask = glyphMask(glyph[r]) & high;
            lit += count(mask);
            litFg += count(isFg & mask);
            unlitFg += count(isFg & ~mask & high);
        }
        m.bg = 0;
        m.shows = lit > 0 && litFg * 4 >= lit * 3 && unlitFg * 2 <= h * 8 - lit;
        return m.shows;
    }
    int lit = 0;
    int litFg = 0;
    int unlit = 0;
    int unlitFg = 0;
    std::array<int, 16> others{};
    for (int r = 0; r < h; ++r) {
        const int y = m.y + r;
        if (y < 0 || y >= ht) continue;
        for (int c = 0; c < 8; ++c) {
            const int x = m.x + c;
            if (x < 0 || x >= w) continue;
            const int p = pixels[static_cast<std::size_t>(y * w + x)];
            if (glyph[r] & (0x80 >> c)) {
                ++lit;
                if (p == m.fg) ++litFg;
            } else {
                ++unlit;
                if (p == m.fg)
                    ++unlitFg;
                else
                    ++others[static_cast<std::size_t>(p & 15)];
            }
        }
    }
    // A dot drawn over a glyph leaves it readable; a glyph mostly gone, or in the
    // colour of what it stands on, is not there to read.
    m.shows = lit > 0 && litFg * 4 >= lit * 3 && unlitFg * 2 <= unlit;
    m.bg =
        static_cast<std::uint8_t>(std::max_element(others.begin(), others.end()) - others.begin());
    return m.shows;
}

void Display::settle() const {
    newFontQueueRound();
    for (const std::uint16_t i : toCheck) {
        unchecked[i] = false;
        settleMark(i);
    }
    toCheck.clear();
}

void Display::settleMark(std::size_t i) const {
    TextMark& m = marks[i];
    if (m.ch == 0) return;
    glyphShows(m);
    if (m.console && i < cells.size()) cells[i].ch = m.shows ? m.ch : ' ';
}

void Display::touched(int x0, int y0, int x1, int y1) {
    if (!graphicsOpen()) return;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width() - 1);
    y1 = std::min(y1, height() - 1);
    if (x0 > x1 || y0 > y1) return;
    const int h = cellHeight();
    const int c0 = x0 / 8 + 1;
    const int c1 = x1 / 8 + 1;
    const int r0 = y0 / h + 1;
    const int r1 = y1 / h + 1;
    for (int r = r0; r <= r1; ++r) {
        rowStamps[static_cast<std::size_t>(r - 1)] = changeCount;
        for (int c = c0; c <= c1; ++c) {
            stamps[markIndex(c, r)] = changeCount;
            touchCell(markIndex(c, r));
        }
    }
    // A mark's glyph may reach one cell beyond its own.
    const int gridRows = textRows();
    for (int r = std::max(1, r0 - 1); r <= std::min(gridRows, r1 + 1); ++r) {
        const bool rowInside = r >= r0 && r <= r1;
        if (!rowInside && fontMarks[static_cast<std::size_t>(r - 1)] == 0) continue;
        for (int c = std::max(1, c0 - 1); c <= std::min(columns, c1 + 1); ++c) {
            const TextMark& m = marks[markIndex(c, r)];
            if (m.ch == 0) continue;
            const bool inside = rowInside && c >= c0 && c <= c1;
            if (inside || !m.console) checkMark(c, r);
        }
    }
}

ShownChar Display::shownChar(int col, int row) const {
    settle();
    if (!graphicsOpen()) {
        if (row > rows) return {};
        const Cell& c = cells[index(col, row)];
        if (c.ch == ' ' || c.ch == 0 || c.ch == 255) return {};
        return {c.ch, static_cast<std::uint8_t>(c.attr & 0x0F),
                static_cast<std::uint8_t>((c.attr >> 4) & 0x07)};
    }
    const TextMark& m = marks[markIndex(col, row)];
    if (m.ch == 0 || !m.shows) return {};
    return {m.ch, m.fg, m.bg};
}

}  // namespace pc
