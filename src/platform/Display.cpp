/*
 * Keeps a character screen in an array of cells and, while graphics are open, a buffer of one
 * colour index per pixel. Text passes from write through writeChar to putCell, which stores the
 * cell and, in graphics, also paints its glyph into the pixels. The drawing calls work on the
 * pixels alone and leave the cells as they are. Colours stay indexes until render turns cells or
 * pixels into RGB, so a palette change also recolours what is already drawn. Each change of the
 * picture moves changeCount on.
 */
#include "platform/Display.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/Fonts.hpp"

namespace platform {

namespace {
// Colours are 0xRRGGBB and render hands them out unchanged. Entry 6 is brown (AA5500), not the
// dark yellow its bit pattern would give.
constexpr std::array<std::uint32_t, 16> standardPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
}

// The mask accepts any int: 16 gives colour 0 and -1 gives colour 15.
std::uint32_t Display::defaultRgb(int colour) {
    return standardPalette[static_cast<std::size_t>(colour & 15)];
}

Display::Display(Adapter adapter) : adapterKind(adapter) {
    palette = standardPalette;
    // An attribute holds the foreground in bits 0-3, the background in bits 4-6 and blink in bit
    // 7, so 0x07 is light grey on black.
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
    // Must come before clrScr, which fills the cells with the current attribute.
    attr = 0x07;
    clrScr();
}

// The cells take the current attribute, so a background chosen before the call fills the text
// screen. In graphics the pixels go to index 0 whatever the attribute says.
void Display::clrScr() {
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            cells[index(c, r)] = Cell{' ', attr};
        }
    if (graphicsOpen()) std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
    cursorCol = 1;
    cursorRow = 1;
    ++changeCount;
}

void Display::gotoXY(int col, int row) {
    // The run-time ignores positions outside the window.
    if (col < 1 || col > columns || row < 1 || row > rows) return;
    cursorCol = col;
    cursorRow = row;
}

// Clears from the cursor's own column to the end of the row; the cursor stays where it is.
void Display::clrEol() {
    for (int c = cursorCol; c <= columns; ++c) {
        cells[index(c, cursorRow)] = Cell{' ', attr};
        if (graphicsOpen()) clearCellPixels(c, cursorRow, 0);
    }
    ++changeCount;
}

// Adding 16 to a colour asks for blink. With attr 0x17, textColor(20) keeps background 0x10, takes
// foreground 4 and sets 0x80, giving 0x94.
void Display::textColor(int colour) {
    std::uint8_t fg = static_cast<std::uint8_t>(colour & 0x0F);
    auto blink = static_cast<std::uint8_t>((colour & 0x10) ? 0x80 : 0x00);
    attr = static_cast<std::uint8_t>((attr & 0x70) | fg | blink);
}

void Display::textBackground(int colour) {
    // 0x8F keeps blink and foreground. Only three bits are left for the background, so colour 9
    // becomes 1.
    attr = static_cast<std::uint8_t>((attr & 0x8F) | ((colour & 7) << 4));
}

void Display::write(std::string_view cp437) {
    for (char ch : cp437) writeChar(static_cast<std::uint8_t>(ch));
}

// Text that exactly fills the row has already wrapped, so the line feed here then leaves an empty
// row below it.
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

// Only codes 7, 8, 10 and 13 act as controls; every other byte, 0 and 27 included, is shown as a
// glyph. Backspace moves the cursor without erasing, and a line feed keeps the column.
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
    // The wrap happens at once, not at the next character, so writing the bottom right cell
    // scrolls the screen.
    if (++cursorCol > columns) {
        cursorCol = 1;
        lineFeed();
    }
}

void Display::putCell(int col, int row, std::uint8_t ch) {
    cells[index(col, row)] = Cell{ch, attr};
    if (graphicsOpen()) drawCellGlyph(col, row, ch, attr & 0x0F);
    ++changeCount;
}

void Display::clearCellPixels(int col, int row, int colour) {
    int h = cellHeight();
    int x0 = (col - 1) * 8;
    int y0 = (row - 1) * h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 8; ++x) plot(x0 + x, y0 + y, colour);
}

// Overwrites the whole cell: clear glyph bits become index 0, so new text replaces old without
// erasing first. The attribute's background is not used here.
void Display::drawCellGlyph(int col, int row, std::uint8_t ch, int fg) {
    int h = cellHeight();
    int x0 = (col - 1) * 8;
    int y0 = (row - 1) * h;
    int colour = clampColour(fg);
    const std::size_t w = static_cast<std::size_t>(width());
    // The memcpy below writes straight into the buffer with no clipping per pixel, so a cell
    // reaching below the last line, or an empty buffer, has to stop here.
    if (pixels.size() < static_cast<std::size_t>(y0 + h) * w) return;
    // Status rows are rewritten in every tracking pass: each glyph row goes out as
    // eight bytes at once, from a mask of its bits.
    static constexpr auto masks = [] {
        std::array<std::uint64_t, 256> m{};
        // Bit 0x80 is the leftmost pixel and goes to the lowest byte. For example 0xA0 sets pixels
        // 0 and 2, giving the mask 0xFF00FF.
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned x = 0; x < 8; ++x)
                if (b & (0x80u >> x)) m[b] |= std::uint64_t{0xFF} << (8 * x);
        return m;
    }();
    static_assert(std::endian::native == std::endian::little, "byte x of a mask is pixel x");
    // The multiplication copies the colour into all eight bytes: 7 becomes 0x0707070707070707.
    // ANDed with a mask, it leaves 7 under set bits and 0 elsewhere.
    const std::uint64_t fill = 0x0101010101010101ull * static_cast<std::uint8_t>(colour);
    const std::uint8_t* glyph = h == 16 ? font8x16()[ch].data() : font8x8()[ch].data();
    for (int y = 0; y < h; ++y) {
        const std::uint64_t line = masks[glyph[y]] & fill;
        std::memcpy(&pixels[static_cast<std::size_t>(y0 + y) * w + static_cast<std::size_t>(x0)],
                    &line, sizeof line);
    }
}

void Display::scrollUp() {
    // Source and destination overlap. A forward move is right because the destination lies before
    // the source.
    std::move(cells.begin() + columns, cells.end(), cells.begin());
    for (int c = 1; c <= columns; ++c) cells[index(c, rows)] = Cell{' ', attr};
    if (graphicsOpen()) {
        auto shift = static_cast<std::size_t>(cellHeight() * width());
        std::move(pixels.begin() + static_cast<std::ptrdiff_t>(shift), pixels.end(),
                  pixels.begin());
        std::fill(pixels.end() - static_cast<std::ptrdiff_t>(shift), pixels.end(), std::uint8_t{0});
    }
    ++changeCount;
}

// The view points into rowBuffer, which the next call overwrites, so copy the text if it must
// last. It spans the full row with trailing blanks; row must lie in 1..rows.
std::string_view Display::rowText(int row) const {
    for (int c = 1; c <= columns; ++c)
        rowBuffer[static_cast<std::size_t>(c - 1)] = static_cast<char>(cells[index(c, row)].ch);
    return {rowBuffer.data(), rowBuffer.size()};
}

// Rows are searched one at a time, so text that wrapped onto a second row is not found.
bool Display::screenContains(std::string_view cp437) const {
    if (cp437.empty()) return true;
    for (int r = 1; r <= rows; ++r)
        if (rowText(r).find(cp437) != std::string_view::npos) return true;
    return false;
}

// Attributes are ignored: spaces on a coloured background still count as blank.
bool Display::blank() const {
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

// In CGA mode every non-zero colour becomes 1; otherwise the low four bits count, so 16 turns into
// 0.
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
    // The mode has to be set first, since height() depends on it: 640 x 480 gives 307200 bytes in
    // VGA, 640 x 200 gives 128000 in CGA.
    pixels.assign(static_cast<std::size_t>(width() * height()), 0);
    palette = standardPalette;
    if (mode == VideoMode::Cga) palette[1] = 0xFFFFFF;  // 640x200 is black and white
    drawColour = maxColour();
    fillColour = maxColour();
    penX = penY = 0;
    // Console text written over graphics keeps its colour; cells start blank.
    for (auto& c : cells) c = Cell{' ', attr};
    ++changeCount;
    return true;
}

// The cells are left alone, so text written while graphics were open is what the text screen then
// shows.
void Display::closeGraphics() {
    if (!graphicsOpen()) return;
    mode = VideoMode::Text;
    pixels.clear();
    palette = standardPalette;
    ++changeCount;
}

// Only pixels and pen are reset. The cells keep their characters, so rowText still returns them.
void Display::clearDevice() {
    std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
    penX = penY = 0;
    ++changeCount;
}

void Display::setBkColor(int colour) {
    // In 640x200 the CGA colour register selects the foreground; the background stays black.
    palette[mode == VideoMode::Cga ? 1 : 0] =
        standardPalette[static_cast<std::size_t>(colour & 15)];
    ++changeCount;
}

void Display::putPixel(int x, int y, int colour) {
    plot(x, y, clampColour(colour));
    ++changeCount;
}

// Points off the screen read as 0 instead of failing; getImage and putImage rely on this at the
// edges.
int Display::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height() || pixels.empty()) return 0;
    return pixels[static_cast<std::size_t>(y * width() + x)];
}

// Bresenham's algorithm for all directions, with dy held negative so that one error term serves
// both axes. Both end points are drawn. From (0,0) to (3,1) it plots (0,0), (1,0), (2,1) and
// (3,1).
void Display::line(int x1, int y1, int x2, int y2) {
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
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
    ++changeCount;
}

void Display::fillEllipse(int cx, int cy, int rx, int ry) {
    if (rx < 0 || ry < 0) return;
    // Scan lines inside (x/rx)^2 + (y/ry)^2 <= 1.
    for (int y = -ry; y <= ry; ++y) {
        double t = ry == 0 ? 0.0 : static_cast<double>(y) / ry;
        double half = rx * std::sqrt(std::max(0.0, 1.0 - t * t));
        // Half the row's width, rounded. With rx = ry = 2 the rows are 1, 5, 5, 5 and 1 pixels
        // wide.
        int h = static_cast<int>(half + 0.5);
        for (int x = -h; x <= h; ++x) plot(cx + x, cy + y, fillColour);
    }
    ++changeCount;
}

// Plots only the set bits, so the picture shows through between the strokes, unlike console text.
// Control codes are drawn as glyphs and the pen does not move.
void Display::outTextXY(int x, int y, std::string_view cp437) {
    const auto& font = font8x8();
    for (char ch : cp437) {
        const auto& g = font[static_cast<std::uint8_t>(ch)];
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (g[static_cast<std::size_t>(r)] & (0x80 >> c)) plot(x + c, y + r, drawColour);
        x += 8;
    }
    ++changeCount;
}

void Display::outText(std::string_view cp437) {
    outTextXY(penX, penY, cp437);
    penX += 8 * static_cast<int>(cp437.size());
}

// Both corners are included: (0,0) to (9,4) is 10 x 5 pixels, so 56 bytes.
std::size_t Display::imageSize(int x1, int y1, int x2, int y2) {
    auto w = static_cast<std::size_t>(std::abs(x2 - x1) + 1);
    auto h = static_cast<std::size_t>(std::abs(y2 - y1) + 1);
    return 6 + w * h;  // header plus one byte a pixel
}

// The corners may come in any order. Parts outside the screen are stored as 0.
void Display::getImage(int x1, int y1, int x2, int y2, Image& out) const {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    out.width = x2 - x1 + 1;
    out.height = y2 - y1 + 1;
    out.pixels.resize(static_cast<std::size_t>(out.width * out.height));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels[static_cast<std::size_t>(y * out.width + x)] =
                static_cast<std::uint8_t>(getPixel(x1 + x, y1 + y));
}

void Display::putImage(int x0, int y0, const Image& image, PutOp op) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            int src = image.pixels[static_cast<std::size_t>(y * image.width + x)];
            int dst = getPixel(x0 + x, y0 + y);
            int v = src;
            switch (op) {
                case PutOp::Copy:
                    v = src;
                    break;
                case PutOp::Xor:
                    // Putting the same image twice at the same place with Xor restores what was
                    // there.
                    v = src ^ dst;
                    break;
                case PutOp::Or:
                    v = src | dst;
                    break;
                case PutOp::And:
                    v = src & dst;
                    break;
                case PutOp::Not:
                    v = ~src;
                    break;
            }
            // Brings the result back into the colour range: in a sixteen-colour mode Not turns 5
            // into ~5, and the low four bits make that 10.
            plot(x0 + x, y0 + y, clampColour(v));
        }
    ++changeCount;
}

// Text mode is drawn from the cells on each call, always with the 8x16 font and the standard
// palette. The blink bit is masked off, so attribute 0x94 shows as red on blue, steadily.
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
    // Changes made by setBkColor take effect here, for old pixels too.
    for (std::size_t i = 0; i < pixels.size(); ++i) out[i] = palette[pixels[i] & 15];
}

}  // namespace platform
