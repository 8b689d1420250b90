#include "frontends/terminal/TerminalFrontEnd.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "base/Cp437.hpp"
#include "pc/Machine.hpp"

namespace frontends::terminal {

namespace {

// Poll and clock-read pumps look at the terminal at most this often, so that a
// tracking loop spends its time tracking.
constexpr auto serviceInterval = std::chrono::milliseconds(4);
// The longest wait on the terminal. A signal ends any wait at once, through the
// session's wake pipe; without that pipe, one landing just before a wait began
// is seen within the shorter one.
constexpr int idleWaitMs = 1000;
constexpr int idleWaitWithoutWakesMs = 100;
constexpr int answerWaitMs = 300;
constexpr const char* clearScreen = "\x1b[0m\x1b[H\x1b[2J";
constexpr const char* kittyDeleteAll = "\x1b_Ga=d,d=A\x1b\\";

std::string envText(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Kitty's graphics query, then the device attributes that every terminal answers.
TerminalAnswers askTerminal(TerminalSession& session) {
    session.write("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c");
    std::string answer;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerWaitMs);
    while (!answersComplete(answer)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        pollfd p{session.in(), POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(session.in(), buffer, sizeof buffer);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return parseAnswers(answer);
}

}  // namespace

// --- FramePainter ---

FramePainter::FramePainter(GraphicsProtocol protocol, SymbolSet symbols, ColourStyle style)
    : proto(protocol), screen(style), picture(protocol, symbols) {}

void FramePainter::forget() {
    layoutValid = false;
    screen.forget();
}

void FramePainter::paint(const pc::Display& display, int cols, int rows, int cellW, int cellH,
                         std::string& out) {
    const Layout l = layoutFor(display.videoMode(), proto, cols, rows);
    if (layoutChanged(display, l)) startLayout(display, l, cols, rows, out);
    if (l.kind == Layout::Kind::TooSmall) return;
    if (display.changes() == shownStamp && !allDamaged) return;
    if (frame.width != l.width || frame.height != l.height) frame.resize(l.width, l.height);
    markDamage(display, l);
    if (l.kind == Layout::Kind::Text)
        paintConsole(display);
    else
        paintPicture(display, l, cellW, cellH, out);
    screen.draw(frame, l.x, l.y, out);
    shownStamp = display.changes();
    allDamaged = false;
}

bool FramePainter::layoutChanged(const pc::Display& display, const Layout& l) const {
    return !layoutValid || l.kind != shownLayout.kind || l.x != shownLayout.x ||
           l.y != shownLayout.y || l.width != shownLayout.width || l.height != shownLayout.height ||
           display.videoMode() != shownMode;
}

void FramePainter::startLayout(const pc::Display& display, const Layout& l, int cols, int rows,
                               std::string& out) {
    if (proto == GraphicsProtocol::Kitty) out += kittyDeleteAll;
    out += clearScreen;
    screen.forget();
    shownPicture.forget();
    shownLayout = l;
    shownMode = display.videoMode();
    layoutValid = true;
    allDamaged = true;
    if (l.kind != Layout::Kind::TooSmall) return;
    std::string notice = "The screen needs 80x25; this terminal is " + std::to_string(cols) + "x" +
                         std::to_string(rows) + ".";
    if (static_cast<int>(notice.size()) > cols)
        notice.resize(static_cast<std::size_t>(std::max(cols, 0)));
    out += notice;
    screen.forgetAttributes();
}

void FramePainter::markDamage(const pc::Display& display, const Layout& l) {
    damaged.assign(static_cast<std::size_t>(l.width * l.height), allDamaged);
    if (allDamaged) return;
    // A write can change what shows in the cells around it too: a glyph reaches
    // one cell beyond its own. The rows below the last fold into it.
    const int gridRows = l.kind == Layout::Kind::Text ? pc::Display::rows : display.textRows();
    for (int r = 1; r <= gridRows; ++r) {
        if (display.rowStamp(r) <= shownStamp) continue;
        for (int c = 1; c <= pc::Display::columns; ++c) {
            if (display.cellStamp(c, r) <= shownStamp) continue;
            for (int y = std::max(1, r - 1); y <= std::min(gridRows, r + 1); ++y) {
                const int t = std::min(y, l.height) - 1;
                for (int x = std::max(1, c - 1); x <= std::min(pc::Display::columns, c + 1); ++x)
                    damaged[static_cast<std::size_t>(t * l.width + x - 1)] = 1;
            }
        }
    }
}

void FramePainter::paintConsole(const pc::Display& display) {
    for (int r = 1; r <= pc::Display::rows; ++r)
        for (int c = 1; c <= pc::Display::columns; ++c)
            if (damaged[static_cast<std::size_t>((r - 1) * pc::Display::columns + c - 1)])
                frame.at(c - 1, r - 1) = textCell(display.cell(c, r));
}

void FramePainter::paintPicture(const pc::Display& display, const Layout& l, int cellW, int cellH,
                                std::string& out) {
    const bool all = shownPicture.shown().size() != display.framebuffer().size();
    int first = 0;
    int last = 0;
    const bool pictureChanged = changedRows(display, l, first, last);
    if (proto != GraphicsProtocol::Symbols) {
        if (pictureChanged) sendImage(display, l, all, first, last, cellW, cellH, out);
        composeText(display, l, true);
        return;
    }
    if (symbolFrame.width != l.width || symbolFrame.height != l.height)
        symbolFrame.resize(l.width, l.height);
    if (pictureChanged) drawSymbols(display, l, first, last);
    composeText(display, l, false);
}

bool FramePainter::changedRows(const pc::Display& display, const Layout& l, int& first, int& last) {
    shownPicture.update(display, changedCells);
    rowChanged.assign(static_cast<std::size_t>(l.height), false);
    first = -1;
    last = -1;
    // In symbols a cell under text needs no new symbol: only the text shows there.
    const bool underText = proto == GraphicsProtocol::Symbols;
    for (std::size_t i = 0; i < changedCells.size(); ++i) {
        if (!changedCells[i]) continue;
        const int r = static_cast<int>(i) / pc::Display::columns;
        const int c = static_cast<int>(i) % pc::Display::columns;
        const int t = std::min(r, l.height - 1);
        if (rowChanged[static_cast<std::size_t>(t)]) continue;
        if (underText && t == r && display.shownChar(c + 1, r + 1).ch != 0) continue;
        rowChanged[static_cast<std::size_t>(t)] = true;
        if (first < 0) first = t;
        last = std::max(last, t);
    }
    return first >= 0;
}

void FramePainter::drawSymbols(const pc::Display& display, const Layout& l, int first, int last) {
    const int h = display.cellHeight();
    const int gridRows = display.textRows();
    // Runs of changed rows go to chafa together; a last row that holds the folded
    // rows below it goes alone, from its taller band.
    for (int t = first; t <= last;) {
        if (!rowChanged[static_cast<std::size_t>(t)]) {
            ++t;
            continue;
        }
        int end = t;
        while (end + 1 <= last && end + 1 < l.height - 1 &&
               rowChanged[static_cast<std::size_t>(end + 1)])
            ++end;
        // Of those rows, only the columns from the first to the last changed cell.
        const int gridEnd = end == l.height - 1 ? gridRows : end + 1;
        int c0 = pc::Display::columns;
        int c1 = -1;
        for (int r = t; r < gridEnd; ++r)
            for (int c = 0; c < pc::Display::columns; ++c)
                if (changedCells[static_cast<std::size_t>(r * pc::Display::columns + c)]) {
                    c0 = std::min(c0, c);
                    c1 = std::max(c1, c);
                }
        picture.symbols(display, t * h, gridEnd * h, symbolFrame, t, end - t + 1, c0, c1 - c0 + 1);
        // New symbols: the text goes over them again.
        for (int r = t; r <= end; ++r)
            std::fill_n(damaged.begin() + r * l.width + c0, c1 - c0 + 1, 1);
        t = end + 1;
    }
}

void FramePainter::foldRows(const pc::Display& display, const Layout& l,
                            std::array<pc::ShownChar, pc::Display::columns>& folded) {
    const int gridRows = display.textRows();
    // The last row holds its own text and, where they fit whole with a blank on
    // each side, the words of the rows folded into it.
    const int lastRow = l.height;
    for (int x = 0; x < pc::Display::columns; ++x)
        folded[static_cast<std::size_t>(x)] = display.shownChar(x + 1, lastRow);
    for (int r = lastRow + 1; r <= gridRows; ++r)
        for (int x = 0; x < pc::Display::columns;) {
            if (display.shownChar(x + 1, r).ch == 0) {
                ++x;
                continue;
            }
            // A word: characters with at most one blank between them.
            int end = x;
            while (end + 1 < pc::Display::columns &&
                   (display.shownChar(end + 2, r).ch != 0 ||
                    (end + 2 < pc::Display::columns && display.shownChar(end + 3, r).ch != 0)))
                ++end;
            bool room = true;
            for (int i = std::max(0, x - 1); i <= std::min(pc::Display::columns - 1, end + 1); ++i)
                room = room && folded[static_cast<std::size_t>(i)].ch == 0;
            if (room)
                for (int i = x; i <= end; ++i)
                    folded[static_cast<std::size_t>(i)] = display.shownChar(i + 1, r);
            x = end + 1;
        }
}

void FramePainter::composeText(const pc::Display& display, const Layout& l, bool transparent) {
    const int lastRow = l.height - 1;
    auto damagedAt = [&](int x, int t) {
        return damaged[static_cast<std::size_t>(t * l.width + x)] != 0;
    };
    // The folded words of the last row depend on the whole of the rows below it.
    std::array<pc::ShownChar, pc::Display::columns> folded{};
    const bool fold = std::any_of(damaged.begin() + lastRow * l.width, damaged.end(),
                                  [](std::uint8_t d) { return d != 0; });
    if (fold) {
        foldRows(display, l, folded);
        std::fill(damaged.begin() + lastRow * l.width, damaged.end(), 1);
    }
    std::array<std::uint8_t, 16> textColours{};
    for (int i = 0; i < 16; ++i)
        textColours[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(nearestPcColour(display.paletteRgb(i)));
    for (int t = 0; t < l.height; ++t)
        for (int x = 0; x < l.width; ++x) {
            if (!damagedAt(x, t)) continue;
            const pc::ShownChar s = t == lastRow ? folded[static_cast<std::size_t>(x)]
                                                 : display.shownChar(x + 1, t + 1);
            TermCell& c = frame.at(x, t);
            if (s.ch == 0) {
                c = transparent ? TermCell{0, 7, 0, false} : symbolFrame.at(x, t);
                continue;
            }
            const char32_t u = base::cp437ToUnicode[s.ch];
            c.ch = u == 0 ? U' ' : u;
            c.fg = textColours[static_cast<std::size_t>(s.fg & 15)];
            c.bg = textColours[static_cast<std::size_t>(s.bg & 15)];
            c.blink = false;
        }
}

void FramePainter::sendImage(const pc::Display& display, const Layout& l, bool all, int first,
                             int last, int cellW, int cellH, std::string& out) {
    int rgbWidth = 0;
    int rgbHeight = 0;
    display.render(rgb, rgbWidth, rgbHeight);
    // Sixels paint over what is there: only the band of terminal rows that holds
    // the changed rows is sent. Kitty's images pile up, so its picture is replaced
    // whole.
    const int h = display.cellHeight();
    const int pixelH = cellH > 0 ? cellH : 16;
    int top = 0;
    int bottom = l.height - 1;
    if (proto == GraphicsProtocol::Sixel && !all) {
        top = first;
        bottom = last;
        // Sixel images come in strips of six pixel rows (chafa drops a remainder):
        // a band of whole strips keeps every row it covers.
        const int step = 6 / std::gcd(pixelH, 6);
        const int count = (bottom - top + step) / step * step;
        top = std::max(0, std::min(top, l.height - count));
        bottom = std::min(l.height - 1, top + count - 1);
    }
    if (proto == GraphicsProtocol::Kitty) out += kittyDeleteAll;
    out += "\x1b[" + std::to_string(l.y + top + 1) + ';' + std::to_string(l.x + 1) + 'H';
    picture.image(display, rgb, top * h, (bottom + 1) * h, l.width, bottom - top + 1,
                  cellW > 0 ? cellW : 8, pixelH, out);
    // The image took the cells' places: the text goes over it again.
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
    auto keys = KeyDecoder::open(kind.term, error);
    if (!keys) return nullptr;
    const bool linuxConsole = isLinuxConsole(kind.term);
    auto session = TerminalSession::open(inFd, outFd, linuxConsole, error);
    if (!session) return nullptr;
    GraphicsProtocol protocol = GraphicsProtocol::Symbols;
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

std::string lastScreenText(const pc::Display& display, ColourStyle style) {
    auto blank = [&](int c, int r) {
        const std::uint8_t ch = display.cell(c, r).ch;
        return ch == ' ' || ch == 0;
    };
    int last = 0;
    for (int r = 1; r <= pc::Display::rows; ++r)
        for (int c = 1; c <= pc::Display::columns; ++c)
            if (!blank(c, r)) last = r;
    std::string text;
    TermScreen screen(style);
    Frame row;
    row.resize(pc::Display::columns, 1);
    for (int r = 1; r <= last; ++r) {
        // Without the blanks at the end, so that a narrower terminal does not wrap.
        int width = 0;
        for (int c = 1; c <= pc::Display::columns; ++c) {
            row.at(c - 1, 0) = textCell(display.cell(c, r));
            if (!blank(c, r)) width = c;
        }
        screen.drawLine(row, 0, width, text);
        screen.forgetAttributes();
        text += "\x1b[0m\r\n";
    }
    return text;
}

void TerminalFrontEnd::ended(pc::Machine& machine) {
    if (endedByTerminal) return;
    // A stop rings as it ends.
    followSpeaker(machine.speaker);
    if (!out.empty()) session->write(out);
    out.clear();
    if (machine.display.videoMode() != pc::VideoMode::Text) return;
    session->setAfterText(lastScreenText(machine.display, style));
}

void TerminalFrontEnd::followSpeaker(const pc::Speaker& speaker) {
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

std::chrono::milliseconds TerminalFrontEnd::presentInterval(const pc::Display& display) const {
    return display.videoMode() == pc::VideoMode::Text ||
                   painter.protocol() == GraphicsProtocol::Symbols
               ? frameInterval
               : imageInterval;
}

int TerminalFrontEnd::msToNextDeadline(const pc::Machine& machine, Clock::time_point now,
                                       int waitMs) const {
    auto msUntil = [&](Clock::time_point due) {
        return static_cast<int>(
                   std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()) +
               1;
    };
    if (keys->pending()) return msUntil(pendingSince + std::chrono::milliseconds(keys->waitMs()));
    // A wait shorter than the frame interval shows a held-back frame at its end
    // instead of waking for it: the tracking cycle waits in steps of a few ms.
    const auto interval = presentInterval(machine.display);
    if ((sizeChanged || machine.display.changes() != shownChanges) && waitMs > interval.count())
        return msUntil(lastPresent + interval);
    return waitMs;
}

void TerminalFrontEnd::present(pc::Machine& machine) {
    const pc::Display& display = machine.display;
    const bool changed = !shownAny || sizeChanged || display.changes() != shownChanges;
    const auto now = Clock::now();
    const auto interval = presentInterval(display);
    if (changed && now - lastPresent >= interval) {
        if (sizeChanged) {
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
    if (!out.empty()) {
        session->write(out);
        out.clear();
    }
}

void TerminalFrontEnd::readInput(pc::Machine& machine, int waitMs) {
    pollfd fds[2] = {{session->in(), POLLIN, 0}, {TerminalSession::wakeFd(), POLLIN, 0}};
    const pollfd& p = fds[0];
    const int r = poll(fds, fds[1].fd >= 0 ? 2 : 1, std::max(waitMs, 0));
    if (r > 0 && (fds[1].revents & POLLIN)) TerminalSession::clearWakes();
    const auto now = Clock::now();
    if (r > 0 && (p.revents & POLLIN)) {
        char buffer[4096];
        const ssize_t n = ::read(session->in(), buffer, sizeof buffer);
        // Readable with nothing to read: the terminal has gone (a dropped SSH link).
        if (n == 0) endBy(128 + SIGHUP);
        if (n > 0) {
            const bool wasPending = keys->pending();
            for (char c : keys->feed(std::string_view(buffer, static_cast<std::size_t>(n))))
                machine.keyboard.push(static_cast<std::uint8_t>(c));
            if (keys->pending() && !wasPending) pendingSince = now;
        }
    } else if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        endBy(128 + SIGHUP);
    }
    if (keys->pending() && now - pendingSince >= std::chrono::milliseconds(keys->waitMs()))
        for (char c : keys->flush()) machine.keyboard.push(static_cast<std::uint8_t>(c));
}

void TerminalFrontEnd::endBy(int code) {
    endedByTerminal = true;
    throw pc::ProgramExit{code};
}

void TerminalFrontEnd::service(pc::Machine& machine, int maxWaitMs) {
    if (const int sig = TerminalSession::endRequest()) endBy(128 + sig);
    if (TerminalSession::takeResize()) sizeChanged = true;
    followSpeaker(machine.speaker);
    present(machine);
    const int waitMs =
        std::min(maxWaitMs, TerminalSession::wakeFd() >= 0 ? idleWaitMs : idleWaitWithoutWakesMs);
    readInput(machine, std::clamp(msToNextDeadline(machine, Clock::now(), waitMs), 0, waitMs));
    if (waitMs > 0) present(machine);
    if (const int sig = TerminalSession::endRequest()) endBy(128 + sig);
    lastService = Clock::now();
}

void TerminalFrontEnd::pump(pc::Machine& machine, pc::Pump why) {
    if (why != pc::Pump::KeyWait) {
        if (Clock::now() - lastService < serviceInterval) return;
        service(machine, 0);
        return;
    }
    service(machine, idleWaitMs);
}

void TerminalFrontEnd::delay(pc::Machine& machine, int ms) {
    wait(machine, ms, false);
}

void TerminalFrontEnd::waitForKey(pc::Machine& machine, int ms) {
    wait(machine, ms, true);
}

void TerminalFrontEnd::wait(pc::Machine& machine, int ms, bool endedByKey) {
    if (machine.clock.isVirtual()) {
        pc::FrontEnd::delay(machine, ms);
        return;
    }
    const auto end = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    // One wait to the end, cut short only by a key, a signal or a deadline of the
    // front-end's own; its look at the keys as it ends is the delay's last.
    for (;;) {
        const auto now = Clock::now();
        // Rounded up: a wait of 0 for the last fraction of a millisecond would spin.
        const auto left =
            std::max<long long>(std::chrono::ceil<std::chrono::milliseconds>(end - now).count(), 0);
        service(machine, static_cast<int>(std::min<long long>(left, idleWaitMs)));
        if (left == 0 || Clock::now() >= end) return;
        if (endedByKey && !machine.keyboard.empty()) return;
    }
}

}  // namespace frontends::terminal
