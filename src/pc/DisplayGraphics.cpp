// The display's graphics surface: modes, pixels, lines, ellipses, the 8x8
// graphics-font text, saved images, and the picture as the front-ends take it.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "pc/Display.hpp"
#include "pc/DisplayShared.hpp"
#include "pc/Fonts.hpp"

namespace pc {

int Display::width() const {
    return 640;
}  // every mode is 640 pixels wide
int Display::height() const {
    // Together with cellHeight() this gives textRows(): 480 / 16 = 30 on VGA, 200 / 8 = 25 on CGA
    // and 400 / 16 = 25 in text mode.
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
    // With two colours anything but 0 is lit, so 8 becomes 1, where masking alone would not bring
    // it into range. Elsewhere numbers wrap: 16 becomes 0.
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
    // The size follows from the mode just set: 307200 bytes on VGA, 128000 on CGA, one byte a
    // pixel. maxColour() below depends on the mode as well.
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

// The cells are not reset here, nor are the cursor and the attribute, so console text written
// during graphics carries over to the text screen. setTextMode() is the call that also clears.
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
    // No pixel byte changes, but every pixel that uses the entry now looks different, so all cells
    // are stamped.
    changeAll();
}

void Display::putPixel(int x, int y, int colour) {
    if (!graphicsOpen() || x < 0 || y < 0 || x >= width() || y >= height()) return;
    const auto c = static_cast<std::uint8_t>(clampColour(colour));
    std::uint8_t& p = pixels[static_cast<std::size_t>(y * width() + x)];
    // Compared after clamping, so that on CGA colour 7 over a lit pixel is no change.
    if (p == c) return;
    change();
    p = c;
    // The map's dots come by the hundred in a pass: one cell, and the graphics
    // text of its neighbours.
    const int col = x / 8 + 1;
    // The shifts divide by the cell height. On VGA the dot (100, 50) falls in column 13, row 4,
    // which is index 3 * 80 + 12 = 252.
    const int row = (cellHeight() == 16 ? y >> 4 : y >> 3) + 1;
    const std::size_t i = markIndex(col, row);
    stamps[i] = changeCount;
    touchCell(i);
    rowStamps[static_cast<std::size_t>(row - 1)] = changeCount;
    // The dot may have broken the glyph shown in this cell. The check is only queued, and once per
    // cell, however many dots land there.
    if (marks[i].ch != 0) checkMark(col, row);
    checkFontMarksNear(col, row);
}

int Display::getPixel(int x, int y) const {
    // Off the screen, and in text mode where there is no buffer, the answer is 0, the same as for
    // an unlit pixel.
    if (x < 0 || y < 0 || x >= width() || y >= height() || pixels.empty()) return 0;
    return pixels[static_cast<std::size_t>(y * width() + x)];
}

void Display::line(int x1, int y1, int x2, int y2) {
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    // Integer steps with a running error, both end points drawn. From (0,0) to (2,1) err starts at
    // 2 - 1 = 1 and the pixels are (0,0), (1,1) and (2,1).
    int err = dx + dy;
    change();
    // Taken before the loop, which moves x1 and y1 along the line until they reach the other end.
    const int bx0 = std::min(x1, x2), by0 = std::min(y1, y2);
    const int bx1 = std::max(x1, x2), by1 = std::max(y1, y2);
    for (;;) {
        plot(x1, y1, drawColour);
        if (x1 == x2 && y1 == y2) break;
        // Both tests use this one value, although the first changes err; that is what allows a
        // diagonal step, in x and y at once.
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
    // The whole box is reported, not just the cells crossed. A cell stamped without need costs a
    // front-end only a comparison, since ShownPicture looks at the pixels.
    touched(bx0, by0, bx1, by1);
}

void Display::fillEllipse(int cx, int cy, int rx, int ry) {
    if (rx < 0 || ry < 0 || pixels.empty()) return;
    // Scan lines inside (x/rx)^2 + (y/ry)^2 <= 1, each clipped to the screen.
    const int w = width();
    const int ht = height();
    // Walks the visible spans for the test and the fill alike, so both cover exactly the same
    // pixels. f returns false to stop the walk early.
    auto eachSpan = [&](auto f) {
        // Starting at -cy or later keeps cy + y from going negative for a disc that reaches over
        // the top edge.
        for (int y = std::max(-ry, -cy); y <= ry && cy + y < ht; ++y) {
            // A flat ellipse would divide 0 by 0 here; with ry 0 its one row gets the full width.
            const double t = ry == 0 ? 0.0 : static_cast<double>(y) / ry;
            const double half = rx * std::sqrt(std::max(0.0, 1.0 - t * t));
            // Rounded to the nearest pixel: for rx 5, ry 3 and y 2, half is about 3.73, h is 4 and
            // the span 9 pixels wide.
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
    // Also true when no span is visible at all, so a disc wholly off the screen raises no change
    // count.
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
    // Text that is cut off by an edge never counts as held and is drawn again each time. For the
    // rest this guarantees that the eight-byte reads below stay inside the buffer.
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
            // The XOR leaves a nonzero byte wherever a pixel is not in the drawing colour; the
            // mask then drops the pixels the glyph does not light, which outTextXY() would not
            // write either.
            if ((line ^ fill) & glyphMask(g[r])) return false;
        }
        // A blank glyph gets no mark from outTextXY(), so there is none to compare.
        if (blankGlyph(code, false)) continue;
        const int col = (gx + 4) / 8 + 1;
        const int row = (y + 4) / h + 1;
        if (col > columns || row > textRows()) continue;
        // Its own mark; whether the glyph shows there was checked with these pixels.
        const TextMark& m = marks[markIndex(col, row)];
        // The position is compared as well as the character, because a glyph may sit at any offset
        // from the cell that holds its middle.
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
        // Copying eight bytes for a glyph that crosses the right edge would run on into the next
        // pixel row. Such glyphs go pixel by pixel through plot(), which clips.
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
            // Pixels outside the glyph keep their value, so graphics text is transparent, unlike
            // console text, which puts colour 0 behind its glyph.
            line = (line & ~mask) | (fill & mask);
            std::memcpy(row, &line, sizeof line);
        }
        gx += 8;
    }
    // Reports the full box of the text, 8 pixels high and 8 wide for each character, before the
    // new marks are set below.
    touched(x, y, gx - 1, y + 7);
    if (!graphicsOpen()) return;
    // Each character goes to the cell that holds the middle of its glyph.
    const int h = cellHeight();
    for (std::size_t i = 0; i < cp437.size(); ++i) {
        gx = x + 8 * static_cast<int>(i);
        const auto code = static_cast<std::uint8_t>(cp437[i]);
        // Division rounds toward zero, so a middle at -3 would give column 1; the test sends it to
        // 0 instead, and the range check then drops it.
        const int col = (gx + 4) >= 0 ? (gx + 4) / 8 + 1 : 0;
        const int row = (y + 4) >= 0 ? (y + 4) / h + 1 : 0;
        if (!blankGlyph(code, false) && col >= 1 && col <= columns && row >= 1 &&
            row <= textRows()) {
            TextMark m;
            m.ch = code;
            m.fg = static_cast<std::uint8_t>(drawColour);
            m.x = static_cast<std::int16_t>(gx);
            m.y = static_cast<std::int16_t>(y);
            // A cell has room for one mark. On VGA texts at y 0 and y 8 both have their middle in
            // row 1, so the later one replaces the earlier one's mark.
            setMark(col, row, m);
            checkMark(col, row);
        }
    }
}

void Display::outText(std::string_view cp437) {
    outTextXY(penX, penY, cp437);
    // The pen moves on by the full text width even past the right edge; nothing wraps and the
    // height stays.
    penX += 8 * static_cast<int>(cp437.size());
}

std::size_t Display::imageSize(int x1, int y1, int x2, int y2) {
    // Both corners belong to the rectangle and may come in either order: (0,0)-(15,15) is 16 by 16
    // and gives 6 + 256 = 262.
    auto w = static_cast<std::size_t>(std::abs(x2 - x1) + 1);
    auto h = static_cast<std::size_t>(std::abs(y2 - y1) + 1);
    return 6 + w * h;  // header plus one byte a pixel
}

void Display::getImage(int x1, int y1, int x2, int y2, Image& out) const {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    out.width = x2 - x1 + 1;
    out.height = y2 - y1 + 1;
    // Sized and zeroed before anything can return, so even without graphics or wholly off the
    // screen the caller gets an image of the requested size.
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
    // The last test keeps an image whose buffer is smaller than its width and height claim from
    // being read past its end.
    if (xa > xb || ya > yb || pixels.empty() ||
        image.pixels.size() < static_cast<std::size_t>(image.width * image.height))
        return;
    // Doubles as the choice of loop in each(): 15 masks the result, 0 selects the loop that stores
    // 1 for any nonzero result.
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
            // Both pointers start at the first visible pixel: xa - x0 and y - y0 skip what was
            // clipped at the left and the top of the image.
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
        // Putting the same image twice restores the picture, given pixels in the mode's range: 5 ^
        // 3 is 6, and 6 ^ 3 is 5 again.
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
    // Text mode has no pixels, so the picture is made from the cells with the 8x16 font. The
    // cursor is not drawn.
    if (mode == VideoMode::Text) {
        outWidth = 640;
        outHeight = 400;
        out.assign(static_cast<std::size_t>(outWidth * outHeight), 0);
        const auto& font = font8x16();
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
                const Cell& cl = cells[index(c, r)];
                std::uint32_t fg = standardPalette[cl.attr & 0x0F];
                // The mask drops the blink bit, so a blinking cell is drawn steadily: attribute
                // 0x9E gives colour 14 on 1.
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
    // The palette is compared too, since a new one recolours cells whose pixel bytes are still
    // equal. After forget() the sizes differ, which brings a full update.
    const bool all = pixels.size() != px.size() || now != palette;
    cells.assign(static_cast<std::size_t>(gridRows * Display::columns), all);
    // The old stamp is needed for the comparisons below, while the new one must be kept on a full
    // update as well, so that the next call starts from this picture.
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
        // A stamp equal to since was already seen by the last update. Whoever writes pixels must
        // stamp both the cell and its row, or the change is skipped here.
        if (display.rowStamp(r) <= since) continue;
        for (int c = 1; c <= Display::columns; ++c) {
            if (display.cellStamp(c, r) <= since) continue;
            for (int y = (r - 1) * h; y < r * h; ++y) {
                const auto at = static_cast<std::size_t>(y * w + (c - 1) * 8);
                // Eight bytes are one pixel row of the cell. Copying only the rows that differ
                // brings the kept picture up to date, and a cell rewritten with the same pixels
                // stays unflagged.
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
