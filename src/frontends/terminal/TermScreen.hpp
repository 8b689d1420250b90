#pragma once
// The terminal's character cells as the terminal front-end last drew them, and
// the escape output that brings the terminal from that state to a new frame by
// redrawing only the cells that differ. TerminalFrontEnd fills frames from the
// virtual display; the text cells and the picture's symbols go through here.

#include <cstdint>
#include <string>
#include <vector>

#include "pc/Display.hpp"

namespace frontends::terminal {

// One terminal cell: a Unicode character over the 16 colours in the PC's order
// (1 blue, 4 red, +8 bright).
struct TermCell {
    char32_t ch = U' ';
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    bool blink = false;
    friend bool operator==(const TermCell&, const TermCell&) = default;
};

// How a terminal takes the bright colours: SGR 90-97/100-107, or bold with 30-37
// and the dark backgrounds only (the Linux console).
enum class ColourStyle { Aixterm, BoldBright };

// ANSI colour number 0..7 of a PC colour's low three bits (blue and red swap).
constexpr int ansiColour(int pcColour) {
    return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2);
}

// The cell of a text-mode console cell: CP437 as Unicode, the attribute's colours.
TermCell textCell(const pc::Cell& cell);

// The PC colour 0..15 whose standard RGB is nearest to rgb (exact for the palette).
int nearestPcColour(std::uint32_t rgb);

// A frame: width x height cells, row-major.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<TermCell> cells;
    void resize(int w, int h) {
        width = w;
        height = h;
        cells.assign(static_cast<std::size_t>(w * h), TermCell{});
    }
    TermCell& at(int x, int y) { return cells[static_cast<std::size_t>(y * width + x)]; }
    const TermCell& at(int x, int y) const {
        return cells[static_cast<std::size_t>(y * width + x)];
    }
};

class TermScreen {
  public:
    explicit TermScreen(ColourStyle colourStyle = ColourStyle::Aixterm) : style(colourStyle) {}

    // Appends to out what draws frame with its top left cell at terminal column
    // originX, row originY (from 0): every cell after forget(), else only the cells
    // that differ from the last frame drawn at the same place. Cells of character 0
    // are left as the terminal has them.
    void draw(const Frame& frame, int originX, int originY, std::string& out);
    // Appends the first width cells of row y of frame where the cursor stands, for
    // text that scrolls with the terminal's own output.
    void drawLine(const Frame& frame, int y, int width, std::string& out);
    // The terminal's contents are unknown (cleared, resized): the next draw is whole.
    void forget();
    // The attributes the terminal was left with are unknown (other output went between).
    void forgetAttributes() { attrKnown = false; }

  private:
    void moveTo(int x, int y, std::string& out);
    void setAttributes(const TermCell& c, std::string& out);

    ColourStyle style;
    Frame shown;
    int shownX = -1;
    int shownY = -1;
    bool valid = false;
    bool attrKnown = false;
    TermCell attr;
    int cursorX = -1;
    int cursorY = -1;
};

}  // namespace frontends::terminal
