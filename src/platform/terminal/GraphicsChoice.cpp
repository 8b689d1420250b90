#include "platform/terminal/GraphicsChoice.hpp"

#include <algorithm>

namespace platform::terminal {

namespace {
constexpr int consoleCols = Display::columns;
constexpr int consoleRows = Display::rows;

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}
}  // namespace

std::optional<GraphicsProtocol> protocolNamed(std::string_view name) {
    if (name == "symbols") return GraphicsProtocol::Symbols;
    if (name == "sixel") return GraphicsProtocol::Sixel;
    if (name == "kitty") return GraphicsProtocol::Kitty;
    return std::nullopt;
}

bool answersComplete(std::string_view bytes) {
    const auto start = bytes.find("\x1b[?");
    return start != std::string_view::npos && bytes.find('c', start) != std::string_view::npos;
}

TerminalAnswers parseAnswers(std::string_view bytes) {
    TerminalAnswers a;
    // Kitty: ESC _ G i=31 ; OK ESC backslash.
    const auto apc = bytes.find("\x1b_G");
    if (apc != std::string_view::npos) {
        const auto end = bytes.find("\x1b\\", apc);
        const auto body = bytes.substr(apc, end == std::string_view::npos ? bytes.npos : end - apc);
        a.kitty = body.find(";OK") != std::string_view::npos;
    }
    // Device attributes: ESC [ ? 62 ; 4 ; 22 c.
    const auto start = bytes.find("\x1b[?");
    if (start == std::string_view::npos) return a;
    const auto end = bytes.find('c', start);
    if (end == std::string_view::npos) return a;
    a.answered = true;
    std::string_view list = bytes.substr(start + 3, end - start - 3);
    while (!list.empty()) {
        const auto semi = list.find(';');
        const auto item = list.substr(0, semi);
        if (item == "4") a.sixel = true;
        if (semi == std::string_view::npos) break;
        list.remove_prefix(semi + 1);
    }
    return a;
}

bool isLinuxConsole(std::string_view term) {
    return startsWith(term, "linux");
}

GraphicsProtocol chooseProtocol(const TerminalKind& kind, const TerminalAnswers& answers) {
    if (isLinuxConsole(kind.term)) return GraphicsProtocol::Symbols;
    if (answers.kitty) return GraphicsProtocol::Kitty;
    if (answers.sixel) return GraphicsProtocol::Sixel;
    // Without answers (a slow link, a terminal that keeps quiet) only the names speak.
    if (!answers.answered && (kind.term == "xterm-kitty" || kind.kittyWindow))
        return GraphicsProtocol::Kitty;
    return GraphicsProtocol::Symbols;
}

SymbolSet chooseSymbols(const TerminalKind& kind) {
    if (isLinuxConsole(kind.term)) return SymbolSet::HalfBlocks;
    if (kind.term == "xterm-kitty" || kind.kittyWindow || startsWith(kind.term, "foot") ||
        kind.termProgram == "WezTerm")
        return SymbolSet::Sextants;
    return SymbolSet::Quadrants;
}

Layout layoutFor(VideoMode mode, GraphicsProtocol protocol, int cols, int rows, int cellPixelWidth,
                 int cellPixelHeight) {
    Layout l;
    if (cols < consoleCols || rows < consoleRows) return l;
    if (mode == VideoMode::Text) {
        l.kind = Layout::Kind::Text;
        l.width = consoleCols;
        l.height = consoleRows;
        l.x = (cols - consoleCols) / 2;
        l.y = (rows - consoleRows) / 2;
        return l;
    }
    // The picture's shape in square pixels: VGA 4:3, CGA's 200 tall lines as 400.
    const int picW = 640;
    const int picH = mode == VideoMode::Vga ? 480 : 400;
    if (protocol == GraphicsProtocol::Symbols) {
        // Character cells of 8 by 16 square pixels.
        const int picCols = picW / 8;
        const int picRows = picH / 16;
        if (cols <= picCols || rows <= picRows) {
            // No room beyond one terminal cell per character cell: keep the cells,
            // and the text in them, and show as many rows of the picture as fit.
            l.kind = Layout::Kind::CellMap;
            l.width = picCols;
            l.height = std::min(rows, picRows);
            l.x = (cols - picCols) / 2;
            l.y = (rows - l.height) / 2;
            return l;
        }
        l.kind = Layout::Kind::Scaled;
        // Largest picture of picCols:picRows that fits.
        if (cols * picRows <= rows * picCols) {
            l.width = cols;
            l.height = cols * picRows / picCols;
        } else {
            l.height = rows;
            l.width = rows * picCols / picRows;
        }
        l.x = (cols - l.width) / 2;
        l.y = (rows - l.height) / 2;
        return l;
    }
    // Pixels: the cell size decides the shape; the last row stays free so that a
    // picture at the bottom never scrolls the screen.
    const int cw = cellPixelWidth > 0 ? cellPixelWidth : 8;
    const int ch = cellPixelHeight > 0 ? cellPixelHeight : 16;
    const int availRows = rows - 1;
    const long areaW = static_cast<long>(cols) * cw;
    const long areaH = static_cast<long>(availRows) * ch;
    long w = areaW;
    long h = areaW * picH / picW;
    if (h > areaH) {
        h = areaH;
        w = areaH * picW / picH;
    }
    l.kind = Layout::Kind::Scaled;
    l.width = std::max(1, static_cast<int>(w / cw));
    l.height = std::max(1, static_cast<int>(h / ch));
    l.x = (cols - l.width) / 2;
    l.y = (availRows - l.height) / 2;
    return l;
}

}  // namespace platform::terminal
