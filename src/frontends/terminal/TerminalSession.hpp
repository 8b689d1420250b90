#pragma once
// The terminal taken over for the run and given back as it was found: raw input,
// the alternate screen, a hidden cursor, bracketed paste (so that pastes can be
// dropped). The give-back runs on every way out: the destructor, the signals
// that end a run (SIGINT, SIGTERM, SIGHUP, which first ask the program to end
// and on a second arrival end it at once), and the crash signals. TerminalFrontEnd
// owns it; SIGWINCH is noted for its redraw.

#include <csignal>
#include <memory>
#include <string>
#include <utility>

namespace frontends::terminal {

class TerminalSession {
  public:
    // Takes over the terminal on inFd/outFd; empty with the reason in error when
    // they are not a terminal. linuxConsole: the kernel's console, which has no
    // alternate screen and is cleared on leaving instead.
    static std::unique_ptr<TerminalSession> open(int inFd, int outFd, bool linuxConsole,
                                                 std::string& error);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    int in() const { return inFd; }
    int out() const { return outFd; }
    // Writes all of bytes; false once the terminal is gone.
    bool write(const std::string& bytes);
    // Terminal size in cells and, where the terminal says, in pixels.
    void size(int& cols, int& rows, int& pixelW, int& pixelH) const;
    // A SIGWINCH since the last call.
    static bool takeResize();
    // The signal that asked the run to end, or 0.
    static int endRequest();
    // Readable once a signal has come since the last clearWakes (-1: none to watch).
    static int wakeFd();
    static void clearWakes();
    // Extra output to send before the give-back (kitty: drop the images).
    void setLeaveExtra(const std::string& bytes);
    // Output for the shell's screen once it is back, before the held messages.
    void setAfterText(std::string text) { afterText = std::move(text); }

  private:
    TerminalSession(int input, int output) : inFd(input), outFd(output) {}
    int inFd;
    int outFd;
    std::string afterText;
};

}  // namespace frontends::terminal
