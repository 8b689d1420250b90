#pragma once
// The terminal front-end: the virtual PC in a terminal or over SSH. The text
// console as UTF-8 cells in the 16 ANSI colours, the graphics screen through
// libchafa (symbols, sixel or kitty), keys through libtermkey; only what changed
// is sent, at most a fixed number of frames a second. main() hands its opener to
// shell/Program.cpp, which opens it for --terminal, and on a terminal when no
// window opens.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontends/terminal/GraphicsChoice.hpp"
#include "frontends/terminal/KeyDecoder.hpp"
#include "frontends/terminal/Picture.hpp"
#include "frontends/terminal/TermScreen.hpp"
#include "frontends/terminal/TerminalSession.hpp"
#include "pc/FrontEnd.hpp"

namespace pc {
class Display;
class Speaker;
}  // namespace pc

namespace frontends::terminal {

struct TerminalSettings {
    std::optional<GraphicsProtocol> protocol;  // empty: chosen from the terminal
    bool tonesAsBell = false;                  // ring the bell as each tone starts
};

// Draws frames of the virtual display as terminal output, apart from the
// terminal itself so that tests and the benchmark can read what it sends.
class FramePainter {
  public:
    FramePainter(GraphicsProtocol protocol, SymbolSet symbols, ColourStyle style);

    // Appends what brings a terminal of cols x rows (cells of cellW x cellH
    // pixels, 0 when unknown) from the last painted frame to the display's.
    void paint(const pc::Display& display, int cols, int rows, int cellW, int cellH,
               std::string& out);
    // The terminal was cleared or resized: the next paint is whole.
    void forget();
    GraphicsProtocol protocol() const { return proto; }

  private:
    bool layoutChanged(const pc::Display& display, const Layout& l) const;
    // Clears the terminal for a new layout (with the notice of one too small).
    void startLayout(const pc::Display& display, const Layout& l, int cols, int rows,
                     std::string& out);
    // The cells of frame whose look may have changed since the last paint, from the
    // cells the display stamped since then.
    void markDamage(const pc::Display& display, const Layout& l);
    void paintConsole(const pc::Display& display);
    void paintPicture(const pc::Display& display, const Layout& l, int cellW, int cellH,
                      std::string& out);
    // Rows [first, last] of the terminal grid whose picture changed since the last
    // paint, from the cells the display stamped since then; false when none did.
    bool changedRows(const pc::Display& display, const Layout& l, int& first, int& last);
    void drawSymbols(const pc::Display& display, const Layout& l, int first, int last);
    // The text of the last row with the words of the rows folded into it.
    static void foldRows(const pc::Display& display, const Layout& l,
                         std::array<pc::ShownChar, pc::Display::columns>& folded);
    // The damaged cells of frame: the display's text, and where it has none the
    // picture's symbols, or nothing over a pixel picture (transparent).
    void composeText(const pc::Display& display, const Layout& l, bool transparent);
    void sendImage(const pc::Display& display, const Layout& l, bool all, int first, int last,
                   int cellW, int cellH, std::string& out);

    GraphicsProtocol proto;
    TermScreen screen;
    Picture picture;
    Layout shownLayout;
    pc::VideoMode shownMode = pc::VideoMode::Text;
    bool layoutValid = false;
    Frame frame;                        // what the terminal shows, kept from paint to paint
    std::vector<std::uint8_t> damaged;  // cells of frame to compose again
    bool allDamaged = true;
    // The picture's symbols, under the text of frame.
    Frame symbolFrame;
    pc::ShownPicture shownPicture;
    std::uint64_t shownStamp = 0;  // the display's change count at the last paint
    std::vector<bool> changedCells;
    std::vector<bool> rowChanged;  // terminal rows whose picture changed
    std::vector<std::uint32_t> rgb;
};

class TerminalFrontEnd final : public pc::FrontEnd {
  public:
    // On the terminal of inFd and outFd (the process's standard input and output);
    // empty with the reason in error when they are not a terminal.
    static std::unique_ptr<TerminalFrontEnd> open(const TerminalSettings& settings,
                                                  std::string& error, int inFd = 0, int outFd = 1);
    ~TerminalFrontEnd() override;
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    void pump(pc::Machine& machine, pc::Pump why) override;
    void delay(pc::Machine& machine, int ms) override;
    void waitForKey(pc::Machine& machine, int ms) override;
    // A program that stopped by itself leaves its last text screen in the
    // terminal, as on the PC, so that a stop's message stays readable after the
    // terminal is given back; a cleared screen (F10) leaves nothing.
    void ended(pc::Machine& machine) override;

    static constexpr std::chrono::milliseconds frameInterval{50};  // 20 frames a second
    // Pixel pictures are large: a changing one is sent at most this often.
    static constexpr std::chrono::milliseconds imageInterval{250};

  private:
    // A delay's one wait; with endedByKey a key reaching the queue ends it.
    void wait(pc::Machine& machine, int ms, bool endedByKey);
    using Clock = std::chrono::steady_clock;
    TerminalFrontEnd(std::unique_ptr<TerminalSession> session, std::unique_ptr<KeyDecoder> keys,
                     GraphicsProtocol protocol, SymbolSet symbols, ColourStyle style,
                     bool tonesAsBell);

    // Shows what is due, then waits up to maxWaitMs for a key (less when a deadline
    // of its own comes first).
    void service(pc::Machine& machine, int maxWaitMs);
    void readInput(pc::Machine& machine, int waitMs);
    void present(pc::Machine& machine);
    // Frames come at most this often.
    std::chrono::milliseconds presentInterval(const pc::Display& display) const;
    // Until the front-end has work of its own within a wait of waitMs: a key
    // sequence's wait ends, or a frame held back by the frame interval is due.
    int msToNextDeadline(const pc::Machine& machine, Clock::time_point now, int waitMs) const;
    void followSpeaker(const pc::Speaker& speaker);
    [[noreturn]] void endBy(int code);

    std::unique_ptr<TerminalSession> session;
    std::unique_ptr<KeyDecoder> keys;
    FramePainter painter;
    ColourStyle style;
    bool tonesAsBell;
    int cols = 80;
    int rows = 25;
    int cellW = 0;
    int cellH = 0;
    std::uint64_t shownChanges = 0;
    bool shownAny = false;
    bool sizeChanged = true;
    Clock::time_point lastPresent{};
    Clock::time_point lastService{};
    Clock::time_point pendingSince{};
    std::uint64_t bellsSeen = 0;
    std::size_t tonesSeen = 0;
    std::string out;
    bool endedByTerminal = false;  // a signal or a hang-up ended the run
};

// The text screen's rows down to the last one that is not blank, as UTF-8 in its
// colours, each ending with a line end; empty for a blank screen.
std::string lastScreenText(const pc::Display& display, ColourStyle style);

}  // namespace frontends::terminal
