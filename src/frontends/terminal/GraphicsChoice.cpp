#include "frontends/terminal/GraphicsChoice.hpp"

#include <algorithm>

namespace frontends::terminal {

namespace {
constexpr int consoleCols = pc::Display::columns;
constexpr int consoleRows = pc::Display::rows;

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

Layout layoutFor(pc::VideoMode mode, GraphicsProtocol protocol, int cols, int rows) {
    Layout l;
    if (cols < consoleCols || rows < consoleRows) return l;
    if (mode == pc::VideoMode::Text) {
        l.kind = Layout::Kind::Text;
        l.width = consoleCols;
        l.height = consoleRows;
        l.x = (cols - consoleCols) / 2;
        l.y = (rows - consoleRows) / 2;
        return l;
    }
    // One terminal cell per character cell of the picture (8x16 pixels on VGA, 8x8
    // on CGA), so that every character stands where the PC shows it, centred with a
    // border in a larger terminal. A pixel picture leaves the last row free, so
    // that an image at the bottom never scrolls the screen.
    const int gridRows = mode == pc::VideoMode::Vga ? 30 : 25;
    const int avail = protocol == GraphicsProtocol::Symbols ? rows : rows - 1;
    l.kind = Layout::Kind::CellMap;
    l.width = consoleCols;
    l.height = std::min(avail, gridRows);
    l.x = (cols - consoleCols) / 2;
    l.y = (avail - l.height) / 2;
    return l;
}

}  // namespace frontends::terminal
