#pragma once
// The graphics screen through libchafa: as Unicode symbols over the 16 colours
// (cells for the terminal front-end's damage tracking), or as one sixel or kitty
// image. TerminalFrontEnd calls it for the graphics modes.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Display.hpp"
#include "platform/terminal/GraphicsChoice.hpp"
#include "platform/terminal/TermScreen.hpp"

namespace platform::terminal {

class Picture {
  public:
    Picture(GraphicsProtocol protocol, SymbolSet symbols);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // One terminal cell per character cell: rows [firstRow, firstRow + count) of
    // frame (80 wide, from row 0) are drawn from the display's character rows of
    // the same numbers. A character still standing in its cell as the console drew
    // it stays text; everything else becomes symbols.
    void cellMap(const Display& display, Frame& frame, int firstRow, int count);
    // The whole picture as symbols over frame's width x height cells.
    void scaled(const Display& display, Frame& frame);
    // Pixel rows [y0, y1) of the picture as a sixel or kitty image of cols x rows
    // cells of cellW x cellH pixels, appended to out at the cursor.
    void image(const Display& display, const std::vector<std::uint32_t>& rgb, int y0, int y1,
               int cols, int rows, int cellW, int cellH, std::string& out);

  private:
    // Pixel rows [y0, y1) of the display as symbols over rows [frameRow, frameRow +
    // rows) of frame.
    void symbols(const Display& display, int y0, int y1, Frame& frame, int frameRow, int rows);

    GraphicsProtocol protocol;
    int blocksX = 2;  // sub-cells of the symbols across and down a cell
    int blocksY = 2;
    struct Chafa;
    std::unique_ptr<Chafa> chafa;
    std::vector<std::uint8_t> rgba;
};

// The colour a block of pixels shows as one sub-cell of a symbol: its main
// colour, unless that leaves out a thin feature (a map line, a dot, a mark) in
// at most a quarter of the block; then the feature's colour, so that one-pixel
// lines and dots stay on the map. counts: pixels of each colour.
int blockColour(const std::array<int, 16>& counts);

// True when the cell (col,row from 1) of the graphics screen holds exactly the
// glyph of its shadow character in one colour over colour 0; that colour in fg.
bool cellShowsText(const Display& display, int col, int row, int& fg);

}  // namespace platform::terminal
