#include "pc/Display.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "pc/Fonts.hpp"

namespace pc {

namespace {
constexpr std::array<std::uint32_t, 16> standardPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
}

std::uint32_t Display::defaultRgb(int colour) {
    return standardPalette[static_cast<std::size_t>(colour & 15)];
}

namespace {
// Glyphs that light no pixel leave nothing to read.
template <std::size_t N>
bool lightsNothing(const std::array<std::uint8_t, N>& glyph) {
    return std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t b) { return b == 0; });
}
bool blankGlyph(std::uint8_t ch, bool tall) {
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
}  // namespace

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
    mode = VideoMode::Text;
    pixels.clear();
    palette = standardPalette;
    attr = 0x07;
    clrScr();
}

void Display::changeAll() {
    change();
    wholeChange = changeCount;
    exactCells.fill(false);
}

void Display::clearMarks() {
    marks.fill(TextMark{});
    fontMarks.fill(0);
    fontMarksNear.fill(0);
    unchecked.fill(false);
    toCheck.clear();
    newFontQueueRound();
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
        touched((cursorCol - 1) * 8, (cursorRow - 1) * h, width() - 1, cursorRow * h - 1);
    }
}

void Display::textColor(int colour) {
    std::uint8_t fg = static_cast<std::uint8_t>(colour & 0x0F);
    auto blink = static_cast<std::uint8_t>((colour & 0x10) ? 0x80 : 0x00);
    attr = static_cast<std::uint8_t>((attr & 0x70) | fg | blink);
}

void Display::textBackground(int colour) {
    attr = static_cast<std::uint8_t>((attr & 0x8F) | ((colour & 7) << 4));
}

void Display::write(std::string_view cp437) {
    for (char ch : cp437) writeChar(static_cast<std::uint8_t>(ch));
}

void Display::writeLn(std::string_view cp437) {
    write(cp437);
    writeChar('\r');
    writeChar('\n');
}

void Display::lineFeed() {
    if (cursorRow == rows)
        scrollUp();
    else
        ++cursorRow;
}

void Display::writeChar(std::uint8_t c) {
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
    if (++cursorCol > columns) {
        cursorCol = 1;
        lineFeed();
    }
}

void Display::putCell(int col, int row, std::uint8_t ch) {
    if (holdsCell(col, row, ch)) return;
    change();
    cells[index(col, row)] = Cell{ch, attr};
    stamps[markIndex(col, row)] = changeCount;
    rowStamps[static_cast<std::size_t>(row - 1)] = changeCount;
    if (!graphicsOpen()) return;
    drawCellGlyph(col, row, ch, clampColour(attr & 0x0F));
    exactCells[index(col, row)] = true;
    setMark(col, row, consoleMark(col, row, ch));
    // Graphics text of a neighbour may reach into this cell.
    checkFontMarksNear(col, row);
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
        if (line != (glyphMask(glyph[y]) & fill)) return false;
    }
    exactCells[i] = true;
    return true;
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
        const std::uint64_t line = glyphMask(glyph[y]) & fill;
        std::memcpy(&pixels[static_cast<std::size_t>(y0 + y) * w + static_cast<std::size_t>(x0)],
                    &line, sizeof line);
    }
}

void Display::scrollUp() {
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
        for (auto& m : marks)
            if (m.ch != 0) m.y = static_cast<std::int16_t>(m.y - cellHeight());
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
    for (int c = 1; c <= columns; ++c)
        rowBuffer[static_cast<std::size_t>(c - 1)] = static_cast<char>(cells[index(c, row)].ch);
    return {rowBuffer.data(), rowBuffer.size()};
}

bool Display::screenContains(std::string_view cp437) const {
    if (cp437.empty()) return true;
    for (int r = 1; r <= rows; ++r)
        if (rowText(r).find(cp437) != std::string_view::npos) return true;
    return false;
}

bool Display::blank() const {
    settle();
    for (const Cell& c : cells)
        if (c.ch != ' ' && c.ch != 0) return false;
    return !graphicsOpen() ||
           std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p == 0; });
}

// --- graphics ---

int Display::width() const {
    return 640;
}  // every mode is 640 pixels wide
int Display::height() const {
    switch (mode) {
        case VideoMode::Vga:
            return 480;
        case VideoMode::Cga:
            return 200;
        default:
            return 400;
    }
}

int Display::clampColour(int c) const {
    if (mode == VideoMode::Cga) return c != 0 ? 1 : 0;
    return c & 15;
}

bool Display::openGraphics() {
    if (adapterKind == Adapter::Vga)
        mode = VideoMode::Vga;
    else if (adapterKind == Adapter::Cga)
        mode = VideoMode::Cga;
    else
        return false;
    pixels.assign(static_cast<std::size_t>(width() * height()), 0);
    palette = standardPalette;
    if (mode == VideoMode::Cga) palette[1] = 0xFFFFFF;  // 640x200 is black and white
    drawColour = maxColour();
    fillColour = maxColour();
    penX = penY = 0;
    // Console text written over graphics keeps its colour; cells start blank.
    for (auto& c : cells) c = Cell{' ', attr};
    clearMarks();
    changeAll();
    return true;
}

void Display::closeGraphics() {
    if (!graphicsOpen()) return;
    mode = VideoMode::Text;
    pixels.clear();
    palette = standardPalette;
    clearMarks();
    changeAll();
}

void Display::clearDevice() {
    std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
    penX = penY = 0;
    // The console text over the picture goes with it.
    if (graphicsOpen())
        for (auto& c : cells) c.ch = ' ';
    clearMarks();
    changeAll();
}

void Display::setBkColor(int colour) {
    // In 640x200 the CGA colour register selects the foreground; the background stays black.
    palette[mode == VideoMode::Cga ? 1 : 0] =
        standardPalette[static_cast<std::size_t>(colour & 15)];
    changeAll();
}

void Display::putPixel(int x, int y, int colour) {
    if (!graphicsOpen() || x < 0 || y < 0 || x >= width() || y >= height()) return;
    const auto c = static_cast<std::uint8_t>(clampColour(colour));
    std::uint8_t& p = pixels[static_cast<std::size_t>(y * width() + x)];
    if (p == c) return;
    change();
    p = c;
    // The map's dots come by the hundred in a pass: one cell, and the graphics
    // text of its neighbours.
    const int col = x / 8 + 1;
    const int row = (cellHeight() == 16 ? y >> 4 : y >> 3) + 1;
    const std::size_t i = markIndex(col, row);
    stamps[i] = changeCount;
    touchCell(i);
    rowStamps[static_cast<std::size_t>(row - 1)] = changeCount;
    if (marks[i].ch != 0) checkMark(col, row);
    checkFontMarksNear(col, row);
}

int Display::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height() || pixels.empty()) return 0;
    return pixels[static_cast<std::size_t>(y * width() + x)];
}

void Display::line(int x1, int y1, int x2, int y2) {
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    change();
    const int bx0 = std::min(x1, x2), by0 = std::min(y1, y2);
    const int bx1 = std::max(x1, x2), by1 = std::max(y1, y2);
    for (;;) {
        plot(x1, y1, drawColour);
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
    touched(bx0, by0, bx1, by1);
}

void Display::fillEllipse(int cx, int cy, int rx, int ry) {
    if (rx < 0 || ry < 0 || pixels.empty()) return;
    // Scan lines inside (x/rx)^2 + (y/ry)^2 <= 1, each clipped to the screen.
    const int w = width();
    const int ht = height();
    auto eachSpan = [&](auto f) {
        for (int y = std::max(-ry, -cy); y <= ry && cy + y < ht; ++y) {
            const double t = ry == 0 ? 0.0 : static_cast<double>(y) / ry;
            const double half = rx * std::sqrt(std::max(0.0, 1.0 - t * t));
            const int h = static_cast<int>(half + 0.5);
            const int x0 = std::max(cx - h, 0);
            const int x1 = std::min(cx + h, w - 1);
            if (x0 <= x1 && !f(&pixels[static_cast<std::size_t>((cy + y) * w + x0)],
                               static_cast<std::size_t>(x1 - x0 + 1)))
                return false;
        }
        return true;
    };
    const auto colour = static_cast<std::uint8_t>(fillColour);
    // The station's disc is drawn again in every pass, mostly over itself.
    const bool filled = eachSpan([colour](const std::uint8_t* p, std::size_t n) {
        return std::all_of(p, p + n, [colour](std::uint8_t v) { return v == colour; });
    });
    if (filled) return;
    change();
    eachSpan([colour](std::uint8_t* p, std::size_t n) {
        std::fill(p, p + n, colour);
        return true;
    });
    touched(cx - rx, cy - ry, cx + rx, cy + ry);
}

bool Display::holdsText(int x, int y, std::string_view cp437) const {
    const int n = static_cast<int>(cp437.size());
    if (!graphicsOpen() || x < 0 || y < 0 || x + 8 * n > width() || y + 8 > height()) return false;
    const auto& font = font8x8();
    const auto w = static_cast<std::size_t>(width());
    const int h = cellHeight();
    const std::uint64_t fill = 0x0101010101010101ull * static_cast<std::uint8_t>(drawColour);
    for (int i = 0; i < n; ++i) {
        const int gx = x + 8 * i;
        const auto code = static_cast<std::uint8_t>(cp437[static_cast<std::size_t>(i)]);
        const auto& g = font[code];
        for (std::size_t r = 0; r < 8; ++r) {
            if (g[r] == 0) continue;
            std::uint64_t line = 0;
            std::memcpy(
                &line,
                &pixels[(static_cast<std::size_t>(y) + r) * w + static_cast<std::size_t>(gx)],
                sizeof line);
            if ((line ^ fill) & glyphMask(g[r])) return false;
        }
        if (blankGlyph(code, false)) continue;
        const int col = (gx + 4) / 8 + 1;
        const int row = (y + 4) / h + 1;
        if (col > columns || row > textRows()) continue;
        // Its own mark; whether the glyph shows there was checked with these pixels.
        const TextMark& m = marks[markIndex(col, row)];
        if (m.ch != code || m.console || m.fg != drawColour || m.x != gx || m.y != y) return false;
    }
    return true;
}

void Display::outTextXY(int x, int y, std::string_view cp437) {
    if (cp437.empty() || holdsText(x, y, cp437)) return;
    change();
    const auto& font = font8x8();
    int gx = x;
    const auto colour = static_cast<std::uint8_t>(drawColour);
    const std::uint64_t fill = 0x0101010101010101ull * colour;
    const int w = width();
    for (char ch : cp437) {
        const auto& g = font[static_cast<std::uint8_t>(ch)];
        const bool inside =
            gx >= 0 && y >= 0 && gx + 8 <= w && y + 8 <= height() && !pixels.empty();
        for (int r = 0; r < 8; ++r) {
            const std::uint8_t bits = g[static_cast<std::size_t>(r)];
            if (bits == 0) continue;
            if (!inside) {
                for (int c = 0; c < 8; ++c)
                    if (bits & (0x80 >> c)) plot(gx + c, y + r, colour);
                continue;
            }
            // The glyph's pixels of the row at once; the others are left as they are.
            std::uint8_t* row = &pixels[static_cast<std::size_t>((y + r) * w + gx)];
            const std::uint64_t mask = glyphMask(bits);
            std::uint64_t line = 0;
            std::memcpy(&line, row, sizeof line);
            line = (line & ~mask) | (fill & mask);
            std::memcpy(row, &line, sizeof line);
        }
        gx += 8;
    }
    touched(x, y, gx - 1, y + 7);
    if (!graphicsOpen()) return;
    // Each character goes to the cell that holds the middle of its glyph.
    const int h = cellHeight();
    for (std::size_t i = 0; i < cp437.size(); ++i) {
        gx = x + 8 * static_cast<int>(i);
        const auto code = static_cast<std::uint8_t>(cp437[i]);
        const int col = (gx + 4) >= 0 ? (gx + 4) / 8 + 1 : 0;
        const int row = (y + 4) >= 0 ? (y + 4) / h + 1 : 0;
        if (!blankGlyph(code, false) && col >= 1 && col <= columns && row >= 1 &&
            row <= textRows()) {
            TextMark m;
            m.ch = code;
            m.fg = static_cast<std::uint8_t>(drawColour);
            m.x = static_cast<std::int16_t>(gx);
            m.y = static_cast<std::int16_t>(y);
            setMark(col, row, m);
            checkMark(col, row);
        }
    }
}

void Display::outText(std::string_view cp437) {
    outTextXY(penX, penY, cp437);
    penX += 8 * static_cast<int>(cp437.size());
}

std::size_t Display::imageSize(int x1, int y1, int x2, int y2) {
    auto w = static_cast<std::size_t>(std::abs(x2 - x1) + 1);
    auto h = static_cast<std::size_t>(std::abs(y2 - y1) + 1);
    return 6 + w * h;  // header plus one byte a pixel
}

void Display::getImage(int x1, int y1, int x2, int y2, Image& out) const {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    out.width = x2 - x1 + 1;
    out.height = y2 - y1 + 1;
    out.pixels.assign(static_cast<std::size_t>(out.width * out.height), 0);
    if (pixels.empty()) return;
    // Off-screen pixels read as 0; the rest is copied a row at a time.
    const int xa = std::max(x1, 0);
    const int xb = std::min(x2, width() - 1);
    if (xa > xb) return;
    for (int y = std::max(y1, 0); y <= std::min(y2, height() - 1); ++y)
        std::memcpy(&out.pixels[static_cast<std::size_t>((y - y1) * out.width + (xa - x1))],
                    &pixels[static_cast<std::size_t>(y * width() + xa)],
                    static_cast<std::size_t>(xb - xa + 1));
}

void Display::putImage(int x0, int y0, const Image& image, PutOp op) {
    const int xa = std::max(x0, 0);
    const int xb = std::min(x0 + image.width - 1, width() - 1);
    const int ya = std::max(y0, 0);
    const int yb = std::min(y0 + image.height - 1, height() - 1);
    if (xa > xb || ya > yb || pixels.empty() ||
        image.pixels.size() < static_cast<std::size_t>(image.width * image.height))
        return;
    const std::uint8_t keep = mode == VideoMode::Cga ? 0 : 15;
    const auto n = static_cast<std::size_t>(xb - xa + 1);
    // A background put back over itself changes nothing (the pixels of the
    // screen are always in the mode's range, so equal bytes are the same colours).
    if (op == PutOp::Copy) {
        bool same = true;
        for (int y = ya; y <= yb && same; ++y)
            same = std::memcmp(
                       &pixels[static_cast<std::size_t>(y * width() + xa)],
                       &image.pixels[static_cast<std::size_t>((y - y0) * image.width + (xa - x0))],
                       n) == 0;
        if (same) return;
    }
    change();
    // One pass a row, each operation a loop of its own; the mode's colour range is
    // kept as clampColour keeps it.
    auto each = [&](auto f) {
        for (int y = ya; y <= yb; ++y) {
            const std::uint8_t* src =
                &image.pixels[static_cast<std::size_t>((y - y0) * image.width + (xa - x0))];
            std::uint8_t* dst = &pixels[static_cast<std::size_t>(y * width() + xa)];
            if (keep)
                for (std::size_t i = 0; i < n; ++i)
                    dst[i] = static_cast<std::uint8_t>(f(src[i], dst[i]) & keep);
            else
                for (std::size_t i = 0; i < n; ++i)
                    dst[i] = static_cast<std::uint8_t>(f(src[i], dst[i]) != 0);
        }
    };
    switch (op) {
        case PutOp::Copy:
            each([](unsigned s, unsigned) { return s; });
            break;
        case PutOp::Xor:
            each([](unsigned s, unsigned d) { return s ^ d; });
            break;
        case PutOp::Or:
            each([](unsigned s, unsigned d) { return s | d; });
            break;
        case PutOp::And:
            each([](unsigned s, unsigned d) { return s & d; });
            break;
        case PutOp::Not:
            each([](unsigned s, unsigned) { return ~s; });
            break;
    }
    touched(xa, ya, xb, yb);
}

void Display::render(std::vector<std::uint32_t>& out, int& outWidth, int& outHeight) const {
    if (mode == VideoMode::Text) {
        outWidth = 640;
        outHeight = 400;
        out.assign(static_cast<std::size_t>(outWidth * outHeight), 0);
        const auto& font = font8x16();
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
                const Cell& cl = cells[index(c, r)];
                std::uint32_t fg = standardPalette[cl.attr & 0x0F];
                std::uint32_t bg = standardPalette[(cl.attr >> 4) & 0x07];
                for (int y = 0; y < 16; ++y) {
                    std::uint8_t bits = font[cl.ch][static_cast<std::size_t>(y)];
                    for (int x = 0; x < 8; ++x)
                        out[static_cast<std::size_t>(((r - 1) * 16 + y) * outWidth + (c - 1) * 8 +
                                                     x)] = (bits & (0x80 >> x)) ? fg : bg;
                }
            }
        return;
    }
    outWidth = width();
    outHeight = height();
    out.resize(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) out[i] = palette[pixels[i] & 15];
}

bool ShownPicture::update(const Display& display, std::vector<bool>& cells) {
    const auto& px = display.framebuffer();
    std::array<std::uint32_t, 16> now{};
    for (int i = 0; i < 16; ++i) now[static_cast<std::size_t>(i)] = display.paletteRgb(i);
    const int gridRows = display.textRows();
    const bool all = pixels.size() != px.size() || now != palette;
    cells.assign(static_cast<std::size_t>(gridRows * Display::columns), all);
    const std::uint64_t since = stamp;
    stamp = display.changes();
    if (all) {
        pixels = px;
        palette = now;
        return true;
    }
    const int w = display.width();
    const int h = display.cellHeight();
    bool any = false;
    for (int r = 1; r <= gridRows; ++r) {
        if (display.rowStamp(r) <= since) continue;
        for (int c = 1; c <= Display::columns; ++c) {
            if (display.cellStamp(c, r) <= since) continue;
            for (int y = (r - 1) * h; y < r * h; ++y) {
                const auto at = static_cast<std::size_t>(y * w + (c - 1) * 8);
                if (std::memcmp(&px[at], &pixels[at], 8) == 0) continue;
                std::memcpy(&pixels[at], &px[at], 8);
                cells[static_cast<std::size_t>((r - 1) * Display::columns + c - 1)] = true;
                any = true;
            }
        }
    }
    return any;
}

}  // namespace pc
