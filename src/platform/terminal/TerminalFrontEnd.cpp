/*
 * Shows the emulated screen in a terminal and turns the terminal's bytes into keystrokes. open()
 * checks TERM, takes the terminal and settles how graphics are drawn. From then on pump() and
 * delay() both work through service(), which follows the speaker, presents the picture and reads
 * input, in that order. FramePainter and the bell only append to the string out, which present()
 * writes in one piece. A vanished terminal or an end request leaves by the exception in endBy(),
 * and ended() then knows not to write any more.
 */
#include "platform/terminal/TerminalFrontEnd.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <numeric>

#include "platform/Machine.hpp"

namespace platform::terminal {

namespace {

// Poll and clock-read pumps look at the terminal at most this often, so that a
// tracking loop spends its time tracking.
constexpr auto serviceInterval = std::chrono::milliseconds(4);
constexpr int idleWaitMs = 100;
// The time for the whole answer, not for each read.
constexpr int answerWaitMs = 300;
constexpr const char* clearScreen = "\x1b[0m\x1b[H\x1b[2J";
constexpr const char* kittyDeleteAll = "\x1b_Ga=d,d=A\x1b\\";

// Unset and empty variables both come back as an empty string, so callers need only one test.
std::string envText(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Kitty's graphics query, then the device attributes that every terminal answers.
TerminalAnswers askTerminal(TerminalSession& session) {
    // The order matters: answersComplete() waits only for the device attributes, and a terminal
    // answers in turn, so a kitty answer is already in the string by then.
    session.write("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c");
    std::string answer;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerWaitMs);
    while (!answersComplete(answer)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        pollfd p{session.in(), POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check, which ends the loop
        // once less than a whole millisecond is left.
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(session.in(), buffer, sizeof buffer);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    // A partial answer counts too: a kitty OK without the attributes still sets kitty, while
    // answered stays false.
    return parseAnswers(answer);
}

}  // namespace

// --- FramePainter ---

FramePainter::FramePainter(GraphicsProtocol protocol, SymbolSet symbols, ColourStyle style)
    : proto(protocol), screen(style), picture(protocol, symbols) {}

// Makes the next paint() clear the terminal and draw everything again, whatever it believes is on
// show.
void FramePainter::forget() {
    layoutValid = false;
    screen.forget();
}

// Appends to out whatever brings the terminal from the last painted picture to the present one,
// and nothing if the graphics pixels and palette are unchanged. It relies on its remembered state
// matching the terminal, so whoever disturbs the terminal must call forget() first.
void FramePainter::paint(const Display& display, int cols, int rows, int cellW, int cellH,
                         std::string& out) {
    const Layout l = layoutFor(display.videoMode(), proto, cols, rows, cellW, cellH);
    const bool relayout = !layoutValid || l.kind != shownLayout.kind || l.x != shownLayout.x ||
                          l.y != shownLayout.y || l.width != shownLayout.width ||
                          l.height != shownLayout.height || display.videoMode() != shownMode;
    if (relayout) {
        if (proto == GraphicsProtocol::Kitty) out += kittyDeleteAll;
        out += clearScreen;
        screen.forget();
        // With no remembered pixels, all below becomes true and each row is drawn again on the
        // cleared screen.
        shownPixels.clear();
        shownLayout = l;
        shownMode = display.videoMode();
        layoutValid = true;
        if (l.kind == Layout::Kind::TooSmall) {
            std::string notice = "The screen needs 80x25; this terminal is " +
                                 std::to_string(cols) + "x" + std::to_string(rows) + ".";
            // Cut to the terminal's width so that it does not wrap; a width of zero leaves
            // nothing.
            if (static_cast<int>(notice.size()) > cols)
                notice.resize(static_cast<std::size_t>(std::max(cols, 0)));
            out += notice;
            screen.forgetAttributes();
        }
    }

    // The notice is written on a relayout only. Going from 70x20 to 60x20 gives the same layout,
    // so its numbers are renewed only because present() calls forget() after a resize.
    if (l.kind == Layout::Kind::TooSmall) return;
    if (l.kind == Layout::Kind::Text) {
        if (frame.width != Display::columns || frame.height != Display::rows)
            frame.resize(Display::columns, Display::rows);
        for (int r = 1; r <= Display::rows; ++r)
            for (int c = 1; c <= Display::columns; ++c)
                frame.at(c - 1, r - 1) = textCell(display.cell(c, r));
        screen.draw(frame, l.x, l.y, out);
        return;
    }

    // Graphics: find the character rows whose pixels changed since the last paint.
    const auto& px = display.framebuffer();
    std::array<std::uint32_t, 16> palette{};
    for (int i = 0; i < 16; ++i) palette[static_cast<std::size_t>(i)] = display.paletteRgb(i);
    // The framebuffer holds colour numbers, so a palette change alters the picture without
    // altering a single pixel value.
    const bool all = shownPixels.size() != px.size() || palette != shownPalette;
    const int w = display.width();
    const int h = display.cellHeight();
    const int charRows = display.height() / h;
    // The changed rows are kept as one span: changes in rows 3 and 9 also redraw rows 4 to 8.
    int first = -1;
    int last = -1;
    for (int r = 0; r < charRows; ++r) {
        const auto begin = static_cast<std::ptrdiff_t>(r * h * w);
        const auto end = begin + h * w;
        if (all || !std::equal(px.begin() + begin, px.begin() + end, shownPixels.begin() + begin)) {
            if (first < 0) first = r;
            last = r;
        }
    }
    if (first < 0) return;
    shownPixels = px;
    shownPalette = palette;

    if (l.kind == Layout::Kind::CellMap) {
        if (frame.width != l.width || frame.height != l.height) frame.resize(l.width, l.height);
        // The layout may hold fewer rows than the picture. With 25 rows and changes in rows 20 to
        // 28, count is 24 - 20 + 1 = 5; changes wholly below the edge draw nothing.
        if (first < l.height) {
            const int count = std::min(last, l.height - 1) - first + 1;
            picture.cellMap(display, frame, first, count);
        }
        screen.draw(frame, l.x, l.y, out);
        return;
    }
    if (proto == GraphicsProtocol::Symbols) {
        if (frame.width != l.width || frame.height != l.height) frame.resize(l.width, l.height);
        picture.scaled(display, frame);
        screen.draw(frame, l.x, l.y, out);
        return;
    }
    int rgbWidth = 0;
    int rgbHeight = 0;
    display.render(rgb, rgbWidth, rgbHeight);
    // Sixels paint over what is there: only the band of terminal rows that holds
    // the changed character rows is sent. Kitty's images pile up, so its picture
    // is replaced whole.
    const int height = display.height();
    int top = 0;
    int bottom = l.height - 1;
    const int pixelH = cellH > 0 ? cellH : 16;
    if (proto == GraphicsProtocol::Sixel && !all) {
        // Scales character rows to terminal rows. With h 16, a height of 480 and 40 terminal rows,
        // a change in row 5 covers pixels 80 to 95 and gives top 6 and bottom 7. The - 1 below
        // takes the last pixel inside the row; pixel 96 would pull in terminal row 8 as well.
        top = first * h * l.height / height;
        bottom = std::min(l.height - 1, ((last + 1) * h - 1) * l.height / height);
        // Sixel images come in strips of six pixel rows (chafa drops a remainder):
        // a band of whole strips keeps every row it covers.
        const int step = 6 / std::gcd(pixelH, 6);
        // Rounds the band up to a multiple of step. Cells 16 pixels high give step 3, as 48 pixels
        // are eight strips, so rows 6 to 7 become three rows, 6 to 8.
        const int count = (bottom - top + step) / step * step;
        // Near the lower edge the band moves up instead of shrinking: top 39 of 40 rows with count
        // 3 becomes 37.
        top = std::max(0, std::min(top, l.height - count));
        bottom = std::min(l.height - 1, top + count - 1);
    }
    if (proto == GraphicsProtocol::Kitty) out += kittyDeleteAll;
    out += "\x1b[" + std::to_string(l.y + top + 1) + ';' + std::to_string(l.x + 1) + 'H';
    // Back from terminal rows to pixel rows, because the widened band covers more than the changed
    // characters: rows 6 to 8 of 40 take pixels 72 to 107 of 480.
    picture.image(display, rgb, top * height / l.height,
                  std::min(height, (bottom + 1) * height / l.height), l.width, bottom - top + 1,
                  cellW > 0 ? cellW : 8, pixelH, out);
    // The image went to the terminal without passing through screen, so what screen remembers of
    // the cells no longer holds.
    screen.forget();
}

// --- TerminalFrontEnd ---

std::unique_ptr<TerminalFrontEnd> TerminalFrontEnd::open(const TerminalSettings& settings,
                                                         std::string& error, int inFd, int outFd) {
    TerminalKind kind;
    kind.term = envText("TERM");
    kind.termProgram = envText("TERM_PROGRAM");
    kind.kittyWindow = !envText("KITTY_WINDOW_ID").empty();
    if (kind.term.empty() || kind.term == "dumb") {
        error = "TERM names no terminal that can place the cursor";
        return nullptr;
    }
    // Before the session is opened, so that a failure here returns without having taken the
    // terminal.
    auto keys = KeyDecoder::open(kind.term, error);
    if (!keys) return nullptr;
    const bool linuxConsole = isLinuxConsole(kind.term);
    auto session = TerminalSession::open(inFd, outFd, linuxConsole, error);
    if (!session) return nullptr;
    GraphicsProtocol protocol = GraphicsProtocol::Symbols;
    // A protocol from the settings is used as it stands, which also saves the query and its wait.
    if (settings.protocol) {
        protocol = *settings.protocol;
    } else if (!linuxConsole) {
        // The kernel's console would print the query; it has no pictures anyway.
        protocol = chooseProtocol(kind, askTerminal(*session));
    }
    if (protocol == GraphicsProtocol::Kitty) session->setLeaveExtra(kittyDeleteAll);
    return std::unique_ptr<TerminalFrontEnd>(new TerminalFrontEnd(
        std::move(session), std::move(keys), protocol, chooseSymbols(kind),
        linuxConsole ? ColourStyle::BoldBright : ColourStyle::Aixterm, settings.tonesAsBell));
}

TerminalFrontEnd::TerminalFrontEnd(std::unique_ptr<TerminalSession> s,
                                   std::unique_ptr<KeyDecoder> k, GraphicsProtocol protocol,
                                   SymbolSet symbols, ColourStyle colourStyle, bool tones)
    : session(std::move(s)),
      keys(std::move(k)),
      painter(protocol, symbols, colourStyle),
      style(colourStyle),
      tonesAsBell(tones) {}

TerminalFrontEnd::~TerminalFrontEnd() = default;

// Builds the text screen as coloured lines down to the last row with a visible character; an empty
// screen gives an empty string. Blank rows in between stay as empty lines.
std::string lastScreenText(const Display& display, ColourStyle style) {
    // Only the character counts: a space on a coloured background is blank too.
    auto blank = [&](int c, int r) {
        const std::uint8_t ch = display.cell(c, r).ch;
        return ch == ' ' || ch == 0;
    };
    int last = 0;
    for (int r = 1; r <= Display::rows; ++r)
        for (int c = 1; c <= Display::columns; ++c)
            if (!blank(c, r)) last = r;
    std::string text;
    TermScreen screen(style);
    Frame row;
    row.resize(Display::columns, 1);
    for (int r = 1; r <= last; ++r) {
        // Without the blanks at the end, so that a narrower terminal does not wrap.
        int width = 0;
        for (int c = 1; c <= Display::columns; ++c) {
            row.at(c - 1, 0) = textCell(display.cell(c, r));
            if (!blank(c, r)) width = c;
        }
        screen.drawLine(row, 0, width, text);
        // The reset below is added without screen knowing, so it must not assume that the last
        // colours still hold on the next line.
        screen.forgetAttributes();
        text += "\x1b[0m\r\n";
    }
    return text;
}

// Sends what is still waiting in out, then hands over the last text screen; a graphics screen
// leaves no text.
void TerminalFrontEnd::ended(Machine& machine) {
    if (endedByTerminal) return;
    // A stop rings as it ends.
    followSpeaker(machine.speaker);
    if (!out.empty()) session->write(out);
    out.clear();
    if (machine.display.videoMode() != VideoMode::Text) return;
    session->setAfterText(lastScreenText(machine.display, style));
}

// However many bells and tones have come since the last call, they make one ring. Tones are
// counted as seen even when they are not to ring.
void TerminalFrontEnd::followSpeaker(const Speaker& speaker) {
    bool ring = false;
    if (speaker.bellCount() != bellsSeen) {
        bellsSeen = speaker.bellCount();
        ring = true;
    }
    const auto& log = speaker.log();
    for (; tonesSeen < log.size(); ++tonesSeen)
        if (log[tonesSeen].frequencyHz > 0 && tonesAsBell) ring = true;
    if (ring) out += '\a';
}

// Compares and remembers in one step: after a false result the present picture counts as shown, so
// the caller must paint it. The text is compared as well as the pixels, since cellMap() draws from
// both.
bool TerminalFrontEnd::sameGraphicsPicture(const Display& display) {
    std::string text;
    for (int r = 1; r <= Display::rows; ++r) text += display.rowText(r);
    bool same = display.framebuffer() == shownPixels && text == shownText;
    for (int i = 0; i < 16 && same; ++i)
        same = shownPalette[static_cast<std::size_t>(i)] == display.paletteRgb(i);
    if (!same) {
        shownPixels = display.framebuffer();
        shownText = std::move(text);
        for (int i = 0; i < 16; ++i)
            shownPalette[static_cast<std::size_t>(i)] = display.paletteRgb(i);
    }
    return same;
}

void TerminalFrontEnd::present(Machine& machine) {
    const Display& display = machine.display;
    const bool changed = !shownAny || sizeChanged || display.changes() != shownChanges;
    const auto now = Clock::now();
    // The interval is tested before sameGraphicsPicture() in the condition below; otherwise a
    // picture held back for later would be remembered as shown and never painted.
    const auto interval =
        display.videoMode() == VideoMode::Text || painter.protocol() == GraphicsProtocol::Symbols
            ? frameInterval
            : imageInterval;
    // A tracking pass rewrites the panel with the same text most of the time.
    if (changed && now - lastPresent >= interval && !sizeChanged && shownAny &&
        display.graphicsOpen() && sameGraphicsPicture(display)) {
        // lastPresent stays as it was, so the next real change need not wait for a picture that
        // was not sent.
        shownChanges = display.changes();
    } else if (changed && now - lastPresent >= interval) {
        if (display.graphicsOpen()) sameGraphicsPicture(display);  // remember what is painted
        if (sizeChanged) {
            // size() leaves the pixel size of the whole window in cellW and cellH: 800 pixels over
            // 100 columns become 8. Zero stays zero, and paint() then takes 8 by 16.
            session->size(cols, rows, cellW, cellH);
            // Cells of cellW x cellH pixels, where the terminal tells its pixel size.
            cellW = cols > 0 && cellW > 0 ? cellW / cols : 0;
            cellH = rows > 0 && cellH > 0 ? cellH / rows : 0;
            painter.forget();
            sizeChanged = false;
        }
        painter.paint(display, cols, rows, cellW, cellH, out);
        shownChanges = display.changes();
        shownAny = true;
        lastPresent = now;
    }
    // Also reached when no picture is due, as a bell may be waiting.
    if (!out.empty()) {
        session->write(out);
        out.clear();
    }
}

void TerminalFrontEnd::readInput(Machine& machine, int waitMs) {
    pollfd p{session->in(), POLLIN, 0};
    const int r = poll(&p, 1, std::max(waitMs, 0));
    const auto now = Clock::now();
    // Input is looked at before a hangup, so that bytes sent just before the line dropped are
    // still read.
    if (r > 0 && (p.revents & POLLIN)) {
        char buffer[4096];
        const ssize_t n = ::read(session->in(), buffer, sizeof buffer);
        // Readable with nothing to read: the terminal has gone (a dropped SSH link).
        if (n == 0) endBy(128 + SIGHUP);
        if (n > 0) {
            const bool wasPending = keys->pending();
            for (char c : keys->feed(std::string_view(buffer, static_cast<std::size_t>(n))))
                machine.keyboard.push(static_cast<std::uint8_t>(c));
            // A sequence already unfinished keeps its first time, so that further bytes do not
            // prolong the wait.
            if (keys->pending() && !wasPending) pendingSince = now;
        }
    } else if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        endBy(128 + SIGHUP);
    }
    // A lone Escape looks like the start of a longer sequence; once the wait is over, flush()
    // releases what was held.
    if (keys->pending() && now - pendingSince >= std::chrono::milliseconds(keys->waitMs()))
        for (char c : keys->flush()) machine.keyboard.push(static_cast<std::uint8_t>(c));
}

// The flag is set before the throw so that ended() does not write to the terminal.
void TerminalFrontEnd::endBy(int code) {
    endedByTerminal = true;
    throw ProgramExit{code};
}

// A resize is taken before present() so that the same pass repaints, and bells are gathered before
// it so that they go out with the picture. End requests are checked again after the wait, during
// which one may have come in.
void TerminalFrontEnd::service(Machine& machine, int waitMs) {
    if (const int sig = TerminalSession::endRequest()) endBy(128 + sig);
    if (TerminalSession::takeResize()) sizeChanged = true;
    followSpeaker(machine.speaker);
    present(machine);
    readInput(machine, waitMs);
    if (const int sig = TerminalSession::endRequest()) endBy(128 + sig);
    // Taken at the end, so that the time spent drawing and waiting does not count towards the
    // interval in pump().
    lastService = Clock::now();
}

void TerminalFrontEnd::pump(Machine& machine, Pump why) {
    if (why != Pump::KeyWait) {
        if (Clock::now() - lastService < serviceInterval) return;
        service(machine, 0);
        return;
    }
    // The wait ends early for an unfinished key sequence or a picture held back by the frame
    // interval; with neither, it lasts the full idle time unless input comes.
    int waitMs = idleWaitMs;
    const auto now = Clock::now();
    if (keys->pending()) {
        const auto due = pendingSince + std::chrono::milliseconds(keys->waitMs());
        // The cast drops the fraction, so one is added to wake after the due time: 7.6 ms becomes
        // 8. A time already past comes out at zero or below and is clamped to no wait.
        waitMs = static_cast<int>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()) +
                 1;
    } else if (sizeChanged || machine.display.changes() != shownChanges) {
        const auto due = lastPresent + frameInterval;
        waitMs = static_cast<int>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()) +
                 1;
    }
    service(machine, std::clamp(waitMs, 0, idleWaitMs));
}

void TerminalFrontEnd::delay(Machine& machine, int ms) {
    if (machine.clock.isVirtual()) {
        FrontEnd::delay(machine, ms);
        return;
    }
    const auto end = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
        // Rounded up: a wait of 0 for the last fraction of a millisecond would spin.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
        // Slices of at most 10 ms keep bells, pictures and end requests served during a long
        // delay. A key only cuts its slice short; the loop still runs to the end.
        service(machine, static_cast<int>(std::min<long long>(left, 10)));
    }
    // Serves once even for a delay of zero, when the loop does not run.
    service(machine, 0);
}

}  // namespace platform::terminal
