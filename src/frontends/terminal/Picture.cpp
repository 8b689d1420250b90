/*
 * Draws display pixels for a terminal through chafa in two ways: symbols reduces a band to
 * coloured blocks and stores characters and colour numbers in a Frame, while image encodes a band
 * as sixel or kitty data and appends it to a string. The symbol map and terminal info are made
 * once in the constructor; each call makes and releases its own canvas and configuration. Both
 * methods refill the shared rgba buffer, so two calls on one Picture must not overlap.
 */
#include "frontends/terminal/Picture.hpp"

#include <chafa.h>

#include <algorithm>
#include <string_view>

namespace frontends::terminal {

struct Picture::Chafa {
    ChafaSymbolMap* symbols = nullptr;
    ChafaTermInfo* termInfo = nullptr;
    ~Chafa() {
        if (symbols) chafa_symbol_map_unref(symbols);
        if (termInfo) chafa_term_info_unref(termInfo);
    }
};

namespace {

ChafaSymbolTags tagsFor(SymbolSet set) {
    int tags = CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID | CHAFA_SYMBOL_TAG_HALF;
    if (set != SymbolSet::HalfBlocks) tags |= CHAFA_SYMBOL_TAG_QUAD;
    if (set == SymbolSet::Sextants) tags |= CHAFA_SYMBOL_TAG_SEXTANT;
    return static_cast<ChafaSymbolTags>(tags);
}

// RGBA of rows [y0, y1) of the picture.
void toRgba(const std::vector<std::uint32_t>& rgb, int width, int y0, int y1,
            std::vector<std::uint8_t>& out) {
    out.resize(static_cast<std::size_t>(width * (y1 - y0) * 4));
    std::size_t o = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < width; ++x) {
            // The source is indexed by the picture's own rows, while out starts at row y0. Pixels
            // are 0xRRGGBB, so 0x55FF00 becomes the bytes 85, 255, 0, 255.
            std::uint32_t p = rgb[static_cast<std::size_t>(y * width + x)];
            out[o++] = static_cast<std::uint8_t>(p >> 16);
            out[o++] = static_cast<std::uint8_t>(p >> 8);
            out[o++] = static_cast<std::uint8_t>(p);
            out[o++] = 255;
        }
}

// The caller must unref the result. Dithering is off because it would speckle flat colours.
ChafaCanvasConfig* newConfig(int cols, int rows) {
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, cols, rows);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    // The picture is made of 16 flat colours: keep each cell's colours exact.
    chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
    return config;
}

}  // namespace

// blocksX and blocksY say how finely a symbol divides a cell: 1 by 2 for half blocks, 2 by 2 for
// quadrants, 2 by 3 for sextants.
Picture::Picture(GraphicsProtocol p, SymbolSet set)
    : protocol(p),
      blocksX(set == SymbolSet::HalfBlocks ? 1 : 2),
      blocksY(set == SymbolSet::Sextants ? 3 : 2),
      chafa(std::make_unique<Chafa>()) {
    // The bands drawn are a few rows: a pool of threads started for each costs
    // far more than it saves.
    chafa_set_n_threads(1);
    chafa->symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(chafa->symbols, tagsFor(set));
    chafa->termInfo = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
}

Picture::~Picture() = default;

// Takes the commonest colour unless it fills at least three quarters of the block; then the
// commonest other colour wins, so that thin lines on a plain ground survive the reduction. Ties go
// to the lower number, and empty counts give 0.
int blockColour(const std::array<int, 16>& counts) {
    int total = 0;
    int main = 0;
    for (int i = 0; i < 16; ++i) {
        total += counts[static_cast<std::size_t>(i)];
        if (counts[static_cast<std::size_t>(i)] > counts[static_cast<std::size_t>(main)]) main = i;
    }
    // Of 8 pixels, 5 against 3 gives 20 < 24 and the main colour stands; 6 against 2 gives 24,
    // which is not below 24, so the minority colour is taken.
    if (counts[static_cast<std::size_t>(main)] * 4 < total * 3) return main;
    int feature = -1;
    for (int i = 0; i < 16; ++i)
        if (i != main && counts[static_cast<std::size_t>(i)] > 0 &&
            (feature < 0 ||
             counts[static_cast<std::size_t>(i)] > counts[static_cast<std::size_t>(feature)]))
            feature = i;
    // No other colour was present, so the block is uniform.
    return feature < 0 ? main : feature;
}

// Pixel rows from y0 up to but not including y1 fill the given number of cell rows from frameRow
// on; a negative cols means everything from firstCol to the right edge.
void Picture::symbols(const pc::Display& display, int y0, int y1, Frame& frame, int frameRow,
                      int rows, int firstCol, int cols) {
    // Reduce the picture to the symbols' sub-cells first, each block to one colour,
    // and hand chafa the blocks at its own 8x8 working size of a cell, so that it
    // picks each cell's symbol and colours from exact blocks without resampling.
    const int across = cols < 0 ? frame.width - firstCol : cols;
    const int w = display.width();
    const auto& px = display.framebuffer();
    // Source columns are worked out on the full width, so that redrawing a few columns samples the
    // same pixels as redrawing all. With 640 pixels, 80 cells and 2 blocks a cell, cell 10 starts
    // at block 20 and pixel 80 whatever firstCol is.
    const int blocksAcross = frame.width * blocksX;  // of the whole width
    const int gx = across * blocksX;
    const int gy = rows * blocksY;
    const int srcH = y1 - y0;
    const int outW = across * 8;
    const int outH = rows * 8;
    rgba.resize(static_cast<std::size_t>(outW * outH * 4));
    for (int by = 0; by < gy; ++by) {
        const int ya = y0 + by * srcH / gy;
        // Neighbouring blocks share their bounds, so no row is missed: 16 rows in 3 blocks split
        // at 0, 5, 10 and 16. The max gives a block at least one row when there are more blocks
        // than rows.
        const int yb = std::max(ya + 1, y0 + (by + 1) * srcH / gy);
        const int cellRow = by / blocksY;
        const int sub = by % blocksY;
        const int oya = cellRow * 8 + sub * 8 / blocksY;
        const int oyb = cellRow * 8 + (sub + 1) * 8 / blocksY;
        for (int bx = 0; bx < gx; ++bx) {
            const int b = firstCol * blocksX + bx;
            const int xa = b * w / blocksAcross;
            const int xb = std::max(xa + 1, (b + 1) * w / blocksAcross);
            std::array<int, 16> counts{};
            for (int y = ya; y < yb; ++y)
                for (int x = xa; x < xb; ++x)
                    ++counts[px[static_cast<std::size_t>(y * w + x)] & 15];
            const std::uint32_t p = display.paletteRgb(blockColour(counts));
            // Counted from bx, not b, since the canvas begins at firstCol.
            const int oxa = bx * 8 / blocksX;
            const int oxb = (bx + 1) * 8 / blocksX;
            for (int oy = oya; oy < oyb; ++oy)
                for (int ox = oxa; ox < oxb; ++ox) {
                    std::uint8_t* q = &rgba[static_cast<std::size_t>((oy * outW + ox) * 4)];
                    q[0] = static_cast<std::uint8_t>(p >> 16);
                    q[1] = static_cast<std::uint8_t>(p >> 8);
                    q[2] = static_cast<std::uint8_t>(p);
                    q[3] = 255;
                }
        }
    }
    ChafaCanvasConfig* config = newConfig(across, rows);
    // Truecolor makes chafa return RGB values, which nearestPcColour turns back into colour
    // numbers for the cells.
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_symbol_map(config, chafa->symbols);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), outW, outH,
                                 outW * 4);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < across; ++x) {
            int fg = 0;
            int bg = 0;
            chafa_canvas_get_raw_colors_at(canvas, x, y, &fg, &bg);
            TermCell& c = frame.at(firstCol + x, frameRow + y);
            c.ch = chafa_canvas_get_char_at(canvas, x, y);
            c.fg = static_cast<std::uint8_t>(nearestPcColour(static_cast<std::uint32_t>(fg)));
            // A negative background means transparent in chafa and becomes colour 0.
            c.bg = static_cast<std::uint8_t>(
                bg < 0 ? 0 : nearestPcColour(static_cast<std::uint32_t>(bg)));
            c.blink = false;
        }
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
}

void Picture::image(const pc::Display& display, const std::vector<std::uint32_t>& rgb, int y0,
                    int y1, int cols, int rows, int cellW, int cellH, std::string& out) {
    toRgba(rgb, display.width(), y0, y1, rgba);
    ChafaCanvasConfig* config = newConfig(cols, rows);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_pixel_mode(config, protocol == GraphicsProtocol::Kitty
                                                   ? CHAFA_PIXEL_MODE_KITTY
                                                   : CHAFA_PIXEL_MODE_SIXELS);
    // The cell size fixes the area to fill: 80 by 2 cells of 8 by 16 pixels cover 640 by 32.
    chafa_canvas_config_set_cell_geometry(config, cellW, cellH);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(),
                                 display.width(), y1 - y0, display.width() * 4);
    GString* s = chafa_canvas_print(canvas, chafa->termInfo);
    // This is a view into the GString, so it must be appended before g_string_free.
    std::string_view printed(s->str, s->len);
    // Kitty draws an image over the text unless it is given a place beneath it.
    constexpr std::string_view transmit = "\x1b_Ga=T,";
    // Output with another beginning is passed on unchanged; otherwise z=-1 is slipped in right
    // after a=T.
    if (protocol == GraphicsProtocol::Kitty && printed.starts_with(transmit)) {
        out += transmit;
        out += "z=-1,";
        printed.remove_prefix(transmit.size());
    }
    out.append(printed);
    g_string_free(s, TRUE);
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
}

}  // namespace frontends::terminal
