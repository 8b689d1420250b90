#include "frontends/terminal/TerminalSession.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace frontends::terminal {

namespace {

// What the signal handlers need to give the terminal back, prepared in advance
// so that they only write and set the saved modes (both async-signal-safe).
struct Restore {
    int fd = -1;
    int outFd = -1;
    termios saved{};
    char leave[256] = {};
    std::size_t leaveLength = 0;
    std::atomic<bool> active{false};
    // Messages written to stderr meanwhile wait in a file, as the screen they
    // would land on is about to go.
    int heldErr = -1;
    int savedErr = -1;
};
Restore restore;
std::atomic<int> endSignal{0};
std::atomic<bool> resized{false};
// Written by the handlers, so that a signal ends a wait on the terminal even when
// it lands just before the wait begins.
int wakePipe[2] = {-1, -1};

void wake() {
    if (wakePipe[1] < 0) return;
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], "", 1);
    errno = saved;
}

constexpr const char* enterSequence = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?2004h\x1b[H\x1b[2J";
constexpr const char* leaveTail = "\x1b[0m\x1b[?2004l\x1b[?7h\x1b[?25h";

void writeAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
}

// What the program left on screen goes out between the two halves.
void giveBack(const std::string* after = nullptr) {
    if (!restore.active.exchange(false)) return;
    writeAll(restore.outFd, restore.leave, restore.leaveLength);
    tcsetattr(restore.fd, TCSANOW, &restore.saved);
    if (after) writeAll(restore.outFd, after->data(), after->size());
    if (restore.heldErr >= 0) {
        dup2(restore.savedErr, STDERR_FILENO);
        lseek(restore.heldErr, 0, SEEK_SET);
        char buffer[512];
        for (ssize_t n; (n = ::read(restore.heldErr, buffer, sizeof buffer)) > 0;)
            writeAll(STDERR_FILENO, buffer, static_cast<std::size_t>(n));
        close(restore.heldErr);
        close(restore.savedErr);
        restore.heldErr = restore.savedErr = -1;
    }
}

void holdStderr() {
    if (!isatty(STDERR_FILENO)) return;
    FILE* file = std::tmpfile();
    if (!file) return;
    const int held = dup(fileno(file));
    std::fclose(file);
    const int saved = dup(STDERR_FILENO);
    if (held < 0 || saved < 0 || dup2(held, STDERR_FILENO) < 0) {
        if (held >= 0) close(held);
        if (saved >= 0) close(saved);
        return;
    }
    restore.heldErr = held;
    restore.savedErr = saved;
}

struct sigaction previous[NSIG];

void onEndSignal(int sig) {
    wake();
    if (endSignal.exchange(sig) != 0) {
        // Asked twice: the program did not get round to ending; end it now.
        giveBack();
        signal(sig, SIG_DFL);
        raise(sig);
    }
}

void onCrash(int sig) {
    giveBack();
    signal(sig, SIG_DFL);
    raise(sig);
}

void onResize(int) {
    resized.store(true);
    wake();
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, &previous[sig]);
}

constexpr int endSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

void setLeave(bool linuxConsole, const std::string& extra) {
    std::string leave = extra + leaveTail;
    // The kernel's console has no second screen to go back from: leave it clear
    // (a terminal that has one clears the program's screen and goes back).
    if (linuxConsole) leave += "\x1b[H\x1b[2J";
    leave += "\x1b[?1049l";
    const std::size_t n = std::min(leave.size(), sizeof restore.leave);
    std::memcpy(restore.leave, leave.data(), n);
    restore.leaveLength = n;
}

bool linuxConsoleLeave = false;

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::open(int inFd, int outFd, bool linuxConsole,
                                                       std::string& error) {
    if (!isatty(inFd) || !isatty(outFd)) {
        error = "standard input and output are not a terminal";
        return nullptr;
    }
    if (restore.active.load()) {
        error = "the terminal is in use already";
        return nullptr;
    }
    termios saved{};
    if (tcgetattr(inFd, &saved) != 0) {
        error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
        return nullptr;
    }
    restore.fd = inFd;
    restore.outFd = outFd;
    restore.saved = saved;
    linuxConsoleLeave = linuxConsole;
    setLeave(linuxConsole, {});
    endSignal.store(0);
    resized.store(false);
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
        wakePipe[0] = wakePipe[1] = -1;

    for (int sig : endSignals) install(sig, onEndSignal, 0);
    for (int sig : crashSignals) install(sig, onCrash, SA_RESETHAND);
    install(SIGWINCH, onResize, SA_RESTART);

    termios raw = saved;
    // Keys arrive one by one and unechoed; Ctrl-C still interrupts (and ends the
    // run in order); Ctrl-Z is off, as a stopped tracker would leave the screen
    // and the rotators as they were.
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    restore.active.store(true);
    if (tcsetattr(inFd, TCSANOW, &raw) != 0) {
        error = std::string("cannot set the terminal's modes: ") + std::strerror(errno);
        restore.active.store(false);
        for (int sig : endSignals) sigaction(sig, &previous[sig], nullptr);
        for (int sig : crashSignals) sigaction(sig, &previous[sig], nullptr);
        sigaction(SIGWINCH, &previous[SIGWINCH], nullptr);
        return nullptr;
    }
    writeAll(outFd, enterSequence, std::strlen(enterSequence));
    holdStderr();
    return std::unique_ptr<TerminalSession>(new TerminalSession(inFd, outFd));
}

TerminalSession::~TerminalSession() {
    giveBack(&afterText);
    for (int sig : endSignals) sigaction(sig, &previous[sig], nullptr);
    for (int sig : crashSignals) sigaction(sig, &previous[sig], nullptr);
    sigaction(SIGWINCH, &previous[SIGWINCH], nullptr);
}

void TerminalSession::setLeaveExtra(const std::string& bytes) {
    setLeave(linuxConsoleLeave, bytes);
}

bool TerminalSession::write(const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        ssize_t w = ::write(outFd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            // A terminal left non-blocking by another program: wait until it takes more.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd p{outFd, POLLOUT, 0};
                if (poll(&p, 1, 1000) > 0) continue;
            }
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

void TerminalSession::size(int& cols, int& rows, int& pixelW, int& pixelH) const {
    winsize ws{};
    if (ioctl(outFd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) {
        cols = 80;
        rows = 25;
        pixelW = pixelH = 0;
        return;
    }
    cols = ws.ws_col;
    rows = ws.ws_row;
    pixelW = ws.ws_xpixel;
    pixelH = ws.ws_ypixel;
}

bool TerminalSession::takeResize() {
    return resized.exchange(false);
}

int TerminalSession::endRequest() {
    return endSignal.load();
}

int TerminalSession::wakeFd() {
    return wakePipe[0];
}

void TerminalSession::clearWakes() {
    char buffer[64];
    if (wakePipe[0] >= 0)
        while (::read(wakePipe[0], buffer, sizeof buffer) > 0) {
        }
}

}  // namespace frontends::terminal
