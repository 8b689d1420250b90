// Build-time generator of the embedded CP437 fonts: reads the 8x16 and 8x8 PSF1
// console fonts (gzip-compressed, with a Unicode table), picks the glyph of each
// CP437 code through its Unicode code point and writes a C++ source with both
// tables. A code one font lacks is taken from the other font, scaled; codes
// neither has get the fallback bitmaps below.
//
// Usage: FontGenerator FONT16.psf.gz FONT8.psf.gz OUT.cpp

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/Cp437.hpp"

namespace {

struct PsfFont {
    int height = 0;
    std::vector<std::uint8_t> glyphs;         // height bytes a glyph
    std::map<char32_t, std::size_t> index;    // code point -> glyph number
    std::map<std::size_t, char32_t> primary;  // glyph number -> first code point listed
};

bool readGzip(const std::string& path, std::vector<std::uint8_t>& out) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return false;
    std::array<std::uint8_t, 4096> buf{};
    int n = 0;
    while ((n = gzread(f, buf.data(), static_cast<unsigned>(buf.size()))) > 0)
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    bool ok = n == 0;
    gzclose(f);
    return ok;
}

bool loadPsf1(const std::string& path, int expectedHeight, PsfFont& font, std::string& error) {
    std::vector<std::uint8_t> data;
    if (!readGzip(path, data)) {
        error = path + ": cannot read";
        return false;
    }
    if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04) {
        error = path + ": not a PSF1 font";
        return false;
    }
    const std::uint8_t mode = data[2];
    font.height = data[3];
    if (font.height != expectedHeight) {
        error = path + ": glyph height " + std::to_string(font.height) + ", expected " +
                std::to_string(expectedHeight);
        return false;
    }
    const std::size_t count = (mode & 0x01) ? 512 : 256;
    const std::size_t glyphBytes = count * static_cast<std::size_t>(font.height);
    if (!(mode & 0x06) || data.size() < 4 + glyphBytes) {
        error = path + ": no Unicode table or truncated glyphs";
        return false;
    }
    font.glyphs.assign(data.begin() + 4,
                       data.begin() + 4 + static_cast<std::ptrdiff_t>(glyphBytes));
    // Unicode table: per glyph, 16-bit little-endian code points ended by 0xFFFF;
    // 0xFFFE starts combining sequences, which are of no use here.
    std::size_t pos = 4 + glyphBytes;
    for (std::size_t g = 0; g < count && pos + 1 < data.size(); ++g) {
        bool inSequence = false;
        while (pos + 1 < data.size()) {
            auto u = static_cast<char32_t>(data[pos] | (data[pos + 1] << 8));
            pos += 2;
            if (u == 0xFFFF) break;
            if (u == 0xFFFE) inSequence = true;
            if (inSequence) continue;
            if (!font.index.count(u)) font.index[u] = g;
            if (!font.primary.count(g)) font.primary[g] = u;
        }
    }
    return true;
}

bool isCp437(char32_t u) {
    return std::find(base::cp437ToUnicode.begin(), base::cp437ToUnicode.end(), u) !=
           base::cp437ToUnicode.end();
}

// The console fonts draw some CP437 characters with the glyph of another one (the
// double-line boxes as single lines, the triangles as arrows); those count as missing.
bool borrowed(const PsfFont& font, char32_t u, std::size_t glyph) {
    auto p = font.primary.find(glyph);
    return p != font.primary.end() && p->second != u && isCp437(p->second);
}

// Uni2-VGA8 draws other characters where its table puts these Greek letters (alpha
// as sharp s, Omega as a box corner, delta as Sigma ...); they come from the 8x16 font.
const std::array<char32_t, 12> misdrawnIn8x8 = {0x03B1, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x03C4,
                                                0x03A6, 0x0398, 0x03A9, 0x03B4, 0x03C6, 0x03B5};

// Our own 8x8 glyphs for codes neither font has; taller fonts repeat each row.
const std::map<char32_t, std::array<std::uint8_t, 8>> fallback8 = {
    {0x2191, {0x18, 0x3C, 0x7E, 0x18, 0x18, 0x18, 0x18, 0x00}},  // up arrow
    {0x2193, {0x18, 0x18, 0x18, 0x18, 0x7E, 0x3C, 0x18, 0x00}},  // down arrow
    {0x2192, {0x00, 0x18, 0x0C, 0xFE, 0x0C, 0x18, 0x00, 0x00}},  // right arrow
    {0x2190, {0x00, 0x30, 0x60, 0xFE, 0x60, 0x30, 0x00, 0x00}},  // left arrow
    {0x2195, {0x18, 0x3C, 0x7E, 0x18, 0x7E, 0x3C, 0x18, 0x00}},  // up-down arrow
    {0x2194, {0x00, 0x24, 0x66, 0xFF, 0x66, 0x24, 0x00, 0x00}},  // left-right arrow
    {0x21A8, {0x18, 0x3C, 0x7E, 0x18, 0x7E, 0x3C, 0x18, 0xFF}},  // up-down arrow with base
    {0x2302, {0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0x00, 0x00}},  // house
    {0x25BA, {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00}},  // right pointer
    {0x25C4, {0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00}},  // left pointer
    {0x25B2, {0x00, 0x10, 0x38, 0x38, 0x7C, 0xFE, 0x00, 0x00}},  // up triangle
    {0x25BC, {0x00, 0xFE, 0x7C, 0x38, 0x38, 0x10, 0x00, 0x00}},  // down triangle
};

// Box drawing: the arms (up, down, left, right) of each character, 1 single, 2 double.
struct Arms {
    int up, down, left, right;
};
const std::map<char32_t, Arms> boxArms = {
    {0x2502, {1, 1, 0, 0}}, {0x2524, {1, 1, 1, 0}}, {0x2561, {1, 1, 2, 0}}, {0x2562, {2, 2, 1, 0}},
    {0x2556, {0, 2, 1, 0}}, {0x2555, {0, 1, 2, 0}}, {0x2563, {2, 2, 2, 0}}, {0x2551, {2, 2, 0, 0}},
    {0x2557, {0, 2, 2, 0}}, {0x255D, {2, 0, 2, 0}}, {0x255C, {2, 0, 1, 0}}, {0x255B, {1, 0, 2, 0}},
    {0x2510, {0, 1, 1, 0}}, {0x2514, {1, 0, 0, 1}}, {0x2534, {1, 0, 1, 1}}, {0x252C, {0, 1, 1, 1}},
    {0x251C, {1, 1, 0, 1}}, {0x2500, {0, 0, 1, 1}}, {0x253C, {1, 1, 1, 1}}, {0x255E, {1, 1, 0, 2}},
    {0x255F, {2, 2, 0, 1}}, {0x255A, {2, 0, 0, 2}}, {0x2554, {0, 2, 0, 2}}, {0x2569, {2, 0, 2, 2}},
    {0x2566, {0, 2, 2, 2}}, {0x2560, {2, 2, 0, 2}}, {0x2550, {0, 0, 2, 2}}, {0x256C, {2, 2, 2, 2}},
    {0x2567, {1, 0, 2, 2}}, {0x2568, {2, 0, 1, 1}}, {0x2564, {0, 1, 2, 2}}, {0x2565, {0, 2, 1, 1}},
    {0x2559, {2, 0, 0, 1}}, {0x2558, {1, 0, 0, 2}}, {0x2552, {0, 1, 0, 2}}, {0x2553, {0, 2, 0, 1}},
    {0x256B, {2, 2, 1, 1}}, {0x256A, {1, 1, 2, 2}}, {0x2518, {1, 0, 1, 0}}, {0x250C, {0, 1, 0, 1}},
};

// Draws a box character in the geometry of the font's own single lines: vertical
// strokes two pixels wide (columns 3-4, doubles 2-3 and 5-6), horizontal strokes
// one pixel high (row ys, doubles ys-2 and ys). Each stroke of a double arm ends
// where it meets the line it turns into, so corners and joints close.
void drawBox(const Arms& a, int ys, std::size_t height, std::vector<std::uint8_t>& rows) {
    rows.assign(height, 0);
    const int h = static_cast<int>(height);
    const int ya = ys - 2;
    auto top = [&](int k) { return k == 2 ? ya : ys; };  // nearest horizontal line from above
    auto bottom = [&](int) { return ys; };
    auto leftCol = [](int k) { return k == 2 ? 2 : 3; };
    auto rightCol = [](int k) { return k == 2 ? 6 : 4; };
    auto vStroke = [&](int x, int y0, int y1) {  // two columns wide
        for (int y = std::max(0, y0); y <= std::min(h - 1, y1); ++y)
            rows[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0xC0 >> x);
    };
    auto hStroke = [&](int y, int x0, int x1) {
        for (int x = std::max(0, x0); x <= std::min(7, x1); ++x)
            rows[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
    };
    const int midY = ys;
    const int midX = 4;
    // Up and down arms.
    for (int dir = 0; dir < 2; ++dir) {
        const int k = dir == 0 ? a.up : a.down;
        const int other = dir == 0 ? a.down : a.up;
        if (k == 0) continue;
        auto span = [&](int x, int end) {
            if (dir == 0)
                vStroke(x, 0, end);
            else
                vStroke(x, end, h - 1);
        };
        // Where a stroke on one side stops: at the horizontal line of that side, through
        // the middle when the vertical goes on, else round the corner to the other side.
        auto stop = [&](int sameSide, int otherSide) {
            if (sameSide > 0) return dir == 0 ? top(sameSide) : bottom(sameSide);
            if (other > 0) return midY;
            if (otherSide > 0) return dir == 0 ? bottom(otherSide) : top(otherSide);
            return midY;
        };
        if (k == 2) {
            span(2, stop(a.left, a.right));
            span(5, stop(a.right, a.left));
        } else {
            int end = midY;
            if (a.left > 0 && a.right > 0)
                end = dir == 0 ? std::min(top(a.left), top(a.right)) : ys;
            else if ((a.left > 0 || a.right > 0) && other == 0)
                end = dir == 0 ? ys : top(std::max(a.left, a.right));
            span(3, end);
        }
    }
    // Left and right arms.
    for (int dir = 0; dir < 2; ++dir) {
        const int k = dir == 0 ? a.left : a.right;
        const int other = dir == 0 ? a.right : a.left;
        if (k == 0) continue;
        auto span = [&](int y, int end) {
            if (dir == 0)
                hStroke(y, 0, end);
            else
                hStroke(y, end, 7);
        };
        auto stop = [&](int sameSide, int otherSide) {
            if (sameSide > 0) return dir == 0 ? leftCol(sameSide) : rightCol(sameSide);
            if (other > 0) return midX;
            if (otherSide > 0) return dir == 0 ? rightCol(otherSide) : leftCol(otherSide);
            return midX;
        };
        if (k == 2) {
            span(ya, stop(a.up, a.down));
            span(ys, stop(a.down, a.up));
        } else {
            int end = midX;
            if (a.up > 0 && a.down > 0)
                end = dir == 0 ? leftCol(std::max(a.up, a.down)) : rightCol(std::max(a.up, a.down));
            else if ((a.up > 0 || a.down > 0) && other == 0)
                end = dir == 0 ? rightCol(std::max(a.up, a.down)) : leftCol(std::max(a.up, a.down));
            span(ys, end);
        }
    }
}

// Row of the font's single horizontal line, from its own glyph of U+2500.
int horizontalRow(const PsfFont& font) {
    auto it = font.index.find(0x2500);
    const auto h = static_cast<std::size_t>(font.height);
    if (it != font.index.end())
        for (std::size_t r = 0; r < h; ++r)
            if (font.glyphs[it->second * h + r] == 0xFF) return static_cast<int>(r);
    return font.height / 2 - 1;
}

// Rows of the glyph for code point u scaled to height rows: doubling rows going
// up, OR-ing neighbouring rows going down so that thin strokes survive.
bool lookUp(const PsfFont& font, char32_t u, std::size_t height, std::vector<std::uint8_t>& rows) {
    auto it = font.index.find(u);
    if (it == font.index.end() || borrowed(font, u, it->second)) return false;
    const auto h = static_cast<std::size_t>(font.height);
    rows.assign(height, 0);
    for (std::size_t r = 0; r < std::max(h, height); ++r)
        rows[r * height / std::max(h, height)] |=
            font.glyphs[it->second * h + r * h / std::max(h, height)];
    return true;
}

// Glyph rows of one CP437 code: from the font itself, else from the other font
// scaled, else our fallback; false when none has it.
bool glyphFor(const PsfFont& font, const PsfFont& other, std::uint8_t code,
              std::vector<std::uint8_t>& rows) {
    const auto h = static_cast<std::size_t>(font.height);
    char32_t u = base::cp437ToUnicode[code];
    if (code == 0 || code == 32 || u == 0x00A0) {  // blank cells
        rows.assign(h, 0);
        return true;
    }
    const bool misdrawn = font.height == 8 && std::find(misdrawnIn8x8.begin(), misdrawnIn8x8.end(),
                                                        u) != misdrawnIn8x8.end();
    if (!misdrawn && lookUp(font, u, h, rows)) return true;
    auto box = boxArms.find(u);
    if (box != boxArms.end()) {
        drawBox(box->second, horizontalRow(font), h, rows);
        return true;
    }
    if (lookUp(other, u, h, rows)) return true;
    auto fb = fallback8.find(u);
    if (fb == fallback8.end()) return false;
    rows.assign(h, 0);
    for (std::size_t r = 0; r < h; ++r) rows[r] = fb->second[r * 8 / h];
    return true;
}

bool writeTable(std::ofstream& out, const PsfFont& font, const PsfFont& other, const char* name,
                std::string& error) {
    out << "const std::array<Glyph" << font.height << ", 256>& " << name << "() {\n"
        << "    static const std::array<Glyph" << font.height << ", 256> glyphs = {{\n";
    std::vector<std::uint8_t> rows;
    for (int code = 0; code < 256; ++code) {
        if (!glyphFor(font, other, static_cast<std::uint8_t>(code), rows)) {
            char buf[64];
            std::snprintf(
                buf, sizeof buf, "no glyph for CP437 code %d (U+%04X)", code,
                static_cast<unsigned>(base::cp437ToUnicode[static_cast<std::size_t>(code)]));
            error = buf;
            return false;
        }
        out << "        {{";
        for (std::size_t r = 0; r < rows.size(); ++r) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "0x%02X", rows[r]);
            out << (r ? ", " : "") << buf;
        }
        out << "}},  // " << code << "\n";
    }
    out << "    }};\n    return glyphs;\n}\n\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FONT16.psf.gz FONT8.psf.gz OUT.cpp\n", argv[0]);
        return 2;
    }
    PsfFont f16, f8;
    std::string error;
    if (!loadPsf1(argv[1], 16, f16, error) || !loadPsf1(argv[2], 8, f8, error)) {
        std::fprintf(stderr, "FontGenerator: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << "// Generated at build time from the console fonts; do not edit.\n"
        << "#include \"pc/Fonts.hpp\"\n\nnamespace pc {\n\n";
    if (!writeTable(out, f16, f8, "font8x16", error) ||
        !writeTable(out, f8, f16, "font8x8", error)) {
        std::fprintf(stderr, "FontGenerator: %s\n", error.c_str());
        return 1;
    }
    out << "}  // namespace pc\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "FontGenerator: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
