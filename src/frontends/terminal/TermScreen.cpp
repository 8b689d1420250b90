/*
 * Turns frames of cells into escape output, sending as little as the remembered state allows.
 * draw() picks the cells whose look differs from the last frame, and for each one moveTo() and
 * setAttributes() leave out what the terminal already has. That rests on the cursor and attributes
 * kept here matching the terminal, so after other output the caller has to call forget() or
 * forgetAttributes(). drawLine() shares the attributes but writes wherever the cursor stands.
 */
#include "frontends/terminal/TermScreen.hpp"

#include <limits>

#include "base/Cp437.hpp"

namespace frontends::terminal {

TermCell textCell(const pc::Cell& cell) {
    TermCell t;
    char32_t u = base::cp437ToUnicode[cell.ch];
    // Character 0 in a frame means "leave the terminal's cell alone" to draw(), so a code without
    // a Unicode value becomes a blank.
    t.ch = u == 0 ? U' ' : u;
    t.fg = static_cast<std::uint8_t>(cell.attr & 0x0F);
    // Bit 7 is blink, which leaves three bits of background: 0x9E gives foreground 14, background
    // 1, blinking.
    t.bg = static_cast<std::uint8_t>((cell.attr >> 4) & 0x07);
    t.blink = (cell.attr & 0x80) != 0;
    return t;
}

int nearestPcColour(std::uint32_t rgb) {
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (int i = 0; i < 16; ++i) {
        std::uint32_t p = pc::Display::defaultRgb(i);
        long d = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            long a = static_cast<long>((rgb >> shift) & 0xFF);
            long b = static_cast<long>((p >> shift) & 0xFF);
            d += (a - b) * (a - b);
        }
        // Strictly nearer, so the lowest colour number wins a tie.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

namespace {
// Cells that look the same on the terminal: a blank has no foreground to see.
bool sameLook(const TermCell& a, const TermCell& b) {
    if (a.ch != b.ch || a.bg != b.bg) return false;
    return a.ch == U' ' || (a.fg == b.fg && a.blink == b.blink);
}
}  // namespace

void TermScreen::forget() {
    valid = false;
    attrKnown = false;
    // No cell has column -1, so the next moveTo() sends an absolute position.
    cursorX = cursorY = -1;
}

void TermScreen::moveTo(int x, int y, std::string& out) {
    if (x == cursorX && y == cursorY) return;
    // A short step right takes fewer bytes than a full position: from column 10 to 12 it is
    // ESC[2C.
    if (y == cursorY && x > cursorX && x - cursorX <= 3) {
        out += "\x1b[";
        out += std::to_string(x - cursorX);
        out += 'C';
    } else {
        out += "\x1b[";
        out += std::to_string(y + 1);
        out += ';';
        out += std::to_string(x + 1);
        out += 'H';
    }
    cursorX = x;
    cursorY = y;
}

void TermScreen::setAttributes(const TermCell& c, std::string& out) {
    if (attrKnown && attr.fg == c.fg && attr.bg == c.bg && attr.blink == c.blink) return;
    // A blank shows its background only.
    if (attrKnown && c.ch == U' ' && attr.bg == c.bg) return;
    // The leading 0 clears bold and blink left by the cell before. Foreground 12 on background 1
    // gives ESC[0;91;44m, or ESC[0;1;31;44m in BoldBright.
    out += "\x1b[0;";
    const bool bright = (c.fg & 8) != 0;
    if (style == ColourStyle::BoldBright) {
        if (bright) out += "1;";
        out += std::to_string(30 + ansiColour(c.fg));
        out += ';';
        out += std::to_string(40 + ansiColour(c.bg));
    } else {
        out += std::to_string((bright ? 90 : 30) + ansiColour(c.fg));
        out += ';';
        out += std::to_string(((c.bg & 8) ? 100 : 40) + ansiColour(c.bg));
    }
    if (c.blink) out += ";5";
    out += 'm';
    attr = c;
    attrKnown = true;
}

void TermScreen::draw(const Frame& frame, int originX, int originY, std::string& out) {
    const bool whole = !valid || shownX != originX || shownY != originY ||
                       shown.width != frame.width || shown.height != frame.height;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const TermCell& c = frame.at(x, y);
            if (!whole) {
                TermCell& s = shown.at(x, y);
                if (sameLook(s, c)) continue;
                // Stored even for character 0, so that text returning to this cell later counts as
                // a change.
                s = c;
            }
            // A cell of no character leaves what the terminal has there (a picture).
            if (c.ch == 0) continue;
            moveTo(originX + x, originY + y, out);
            setAttributes(c, out);
            base::appendUtf8(out, c.ch);
            // Past the right edge the terminal's cursor waits to wrap; say nothing of it.
            cursorX = originX + x + 1;
            if (x + 1 == frame.width) cursorX = -1;
        }
    // Kept up to date cell by cell above; a cell left of the same look is as good.
    if (whole) shown = frame;
    shownX = originX;
    shownY = originY;
    valid = true;
}

}  // namespace frontends::terminal

namespace frontends::terminal {

void TermScreen::drawLine(const Frame& frame, int y, int width, std::string& out) {
    for (int x = 0; x < width && x < frame.width; ++x) {
        setAttributes(frame.at(x, y), out);
        base::appendUtf8(out, frame.at(x, y).ch);
    }
    cursorX = cursorY = -1;
}

}  // namespace frontends::terminal
