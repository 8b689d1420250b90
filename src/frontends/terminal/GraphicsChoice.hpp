#pragma once
// How the terminal front-end shows the graphics screen: real pixels (sixel or
// kitty's graphics protocol) or Unicode symbols over the 16 colours, chosen from
// the terminal's answers to its queries and $TERM, or forced by the operator; and
// where the picture lies on the terminal for each mode and size.

#include <optional>
#include <string>
#include <string_view>

#include "pc/Display.hpp"

namespace frontends::terminal {

enum class GraphicsProtocol { Symbols, Sixel, Kitty };

// "symbols", "sixel", "kitty"; empty for anything else.
std::optional<GraphicsProtocol> protocolNamed(std::string_view name);

// What the terminal said to the queries TerminalFrontEnd sends at start (kitty's
// graphics query, then the primary device attributes).
struct TerminalAnswers {
    bool answered = false;  // the device attributes came back
    bool sixel = false;     // attribute 4 among them
    bool kitty = false;     // the graphics query was answered OK
};
TerminalAnswers parseAnswers(std::string_view bytes);
// True once bytes hold the device attributes reply, which every terminal sends last.
bool answersComplete(std::string_view bytes);

// The terminal facts the choice looks at besides the answers.
struct TerminalKind {
    std::string term;          // $TERM
    std::string termProgram;   // $TERM_PROGRAM
    bool kittyWindow = false;  // $KITTY_WINDOW_ID set
};

GraphicsProtocol chooseProtocol(const TerminalKind& kind, const TerminalAnswers& answers);
// Sextant symbols only where the terminal is known to draw them; the Linux
// console's font has the half blocks only.
enum class SymbolSet { HalfBlocks, Quadrants, Sextants };
SymbolSet chooseSymbols(const TerminalKind& kind);
bool isLinuxConsole(std::string_view term);

// Where a frame of the display goes on a terminal of cols x rows cells.
struct Layout {
    enum class Kind {
        TooSmall,  // below 80x25: a one-line notice instead
        Text,      // the 80x25 console as cells
        CellMap,   // the picture, one terminal cell for each character cell, text as text
    };
    Kind kind = Kind::TooSmall;
    int x = 0;  // top left cell, from 0
    int y = 0;
    int width = 0;   // cells
    int height = 0;  // cells; the character rows below the last fold into it
};

Layout layoutFor(pc::VideoMode mode, GraphicsProtocol protocol, int cols, int rows);

}  // namespace frontends::terminal
