#pragma once
// The graphics screen through libchafa: as Unicode symbols over the 16 colours
// (cells for the terminal front-end's damage tracking), or as one sixel or kitty
// image. TerminalFrontEnd calls it for the graphics modes and puts the display's
// text over it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontends/terminal/GraphicsChoice.hpp"
#include "frontends/terminal/TermScreen.hpp"
#include "pc/Display.hpp"

namespace frontends::terminal {

class Picture {
  public:
    Picture(GraphicsProtocol protocol, SymbolSet symbols);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Pixel rows [y0, y1) of the display as symbols over rows [frameRow, frameRow +
    // rows) of frame, which is as wide as the picture has character cells: the
    // cells of columns [firstCol, firstCol + cols), all to the right when cols < 0.
    // Each cell's symbol comes from its own pixels alone.
    void symbols(const pc::Display& display, int y0, int y1, Frame& frame, int frameRow, int rows,
                 int firstCol = 0, int cols = -1);
    // Pixel rows [y0, y1) of the picture as a sixel or kitty image of cols x rows
    // cells of cellW x cellH pixels, appended to out at the cursor; a kitty image
    // lies under the text.
    void image(const pc::Display& display, const std::vector<std::uint32_t>& rgb, int y0, int y1,
               int cols, int rows, int cellW, int cellH, std::string& out);

  private:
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

}  // namespace frontends::terminal
