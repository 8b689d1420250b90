#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "frontends/terminal/TerminalFrontEnd.hpp"
#include "pc/Clock.hpp"
#include "pc/Machine.hpp"
#include "support/PseudoTerminals.hpp"

// The front-end on a pseudo-terminal of 80x25: what it sends, how it reads keys
// and rings, and how it gives the terminal back.

namespace {

using frontends::terminal::TerminalFrontEnd;
using frontends::terminal::TerminalSettings;

class OnAPty : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip here passes over the test's body, but TearDown still runs, which is why the
        // descriptors start at -1.
        if (const std::string why = testsupport::noPseudoTerminal(); !why.empty())
            GTEST_SKIP() << why;
        // O_NOCTTY keeps the pair from becoming the controlling terminal of the test process. The
        // slave can be opened only after grantpt and unlockpt.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        // A new pseudo-terminal has no size of its own, so it is set before the front end starts.
        ioctl(slave, TIOCSWINSZ, &ws);
        // Taken before the front end changes anything, for comparison at the end.
        tcgetattr(slave, &before);
        setenv("TERM", "xterm-256color", 1);
    }
    void TearDown() override {
        // The machine holds on to the front end, so it goes first. The front end restores the
        // terminal through the slave, so that is closed only afterwards.
        machine.reset();
        fe.reset();
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }

    void start(bool tonesAsBell = false) {
        TerminalSettings settings;
        settings.protocol = frontends::terminal::GraphicsProtocol::Symbols;
        settings.tonesAsBell = tonesAsBell;
        std::string error;
        fe = TerminalFrontEnd::open(settings, error, slave, slave);
        ASSERT_TRUE(fe) << error;
        machine = std::make_unique<pc::Machine>(clock, *fe);
    }
    // What the front-end has sent so far.
    std::string sent() {
        std::string out;
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN)) return out;
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) return out;
            out.append(buffer, static_cast<std::size_t>(n));
        }
    }
    void typeBytes(const std::string& bytes) {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // A look at the outside world after the front-end's short service interval.
    void look() {
        usleep(5000);
        machine->keyPressed();
    }

    int master = -1;
    int slave = -1;
    termios before{};
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00")};
    std::unique_ptr<TerminalFrontEnd> fe;
    std::unique_ptr<pc::Machine> machine;
};

TEST_F(OnAPty, TakesTheTerminalAndGivesItBack) {
    start();
    const std::string enter = sent();
    // Switches to the alternate screen and hides the cursor before anything else, so that the
    // user's own screen is left untouched.
    EXPECT_EQ(enter.rfind("\x1b[?1049h\x1b[?25l", 0), 0u);
    termios raw{};
    tcgetattr(slave, &raw);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u);  // Ctrl-C still ends the run in order
    machine.reset();
    fe.reset();
    const std::string leave = sent();
    EXPECT_NE(leave.find("\x1b[?25h"), std::string::npos);
    // The last 8 bytes, which are exactly this sequence: leaving the alternate screen has to come
    // after all other output.
    EXPECT_EQ(leave.substr(leave.size() - 8), "\x1b[?1049l");
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(after.c_cc), NCCS),
              std::string(reinterpret_cast<char*>(before.c_cc), NCCS));
}

TEST_F(OnAPty, KeysArriveAsDosBytes) {
    start();
    typeBytes("\x1bOP1\r\xc3\xa4\x1b[6~");
    const std::string expected = {'\0', 59, '1', '\r', '\x84', '\0', 81};
    std::string got;
    // A key is delivered one byte at a time, so F1 and PgDn take two reads each: five keys make
    // seven bytes.
    for (std::size_t i = 0; i < expected.size(); ++i) got += static_cast<char>(machine->readKey());
    EXPECT_EQ(got, expected);
}

// The tracking pass's wait to the next second: a key ends it on the real clock, a
// plain delay goes on to its end.
TEST_F(OnAPty, AKeyEndsTheWaitForItButNotADelay) {
    start();
    pc::RealClock realClock;
    pc::Machine real(realClock, *fe);
    typeBytes("\x1bOP");  // F1
    const auto t0 = std::chrono::steady_clock::now();
    real.waitForKey(60'000);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    EXPECT_EQ(real.keyboard.size(), 2u);
    typeBytes("\x1bOP");
    const auto t1 = std::chrono::steady_clock::now();
    real.delay(300);
    EXPECT_GE(std::chrono::steady_clock::now() - t1, std::chrono::milliseconds(300));
    EXPECT_EQ(real.keyboard.size(), 4u);
}

// The wait sleeps up to a second at a time: a signal that lands on another
// thread, where it interrupts no wait of this one, still ends the wait at once.
TEST_F(OnAPty, ASignalOnAnotherThreadEndsTheWaitAtOnce) {
    start();
    pc::RealClock realClock;
    pc::Machine real(realClock, *fe);
    std::thread other([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        raise(SIGTERM);
    });
    const auto t0 = std::chrono::steady_clock::now();
    int code = 0;
    try {
        real.waitForKey(10'000);
    } catch (const pc::ProgramExit& e) {
        code = e.code;
    }
    const auto took = std::chrono::steady_clock::now() - t0;
    other.join();
    EXPECT_EQ(code, 128 + SIGTERM);
    EXPECT_LT(took, std::chrono::milliseconds(500));
}

TEST_F(OnAPty, LoneEscIsEscAfterTheWait) {
    start();
    typeBytes("\x1b");
    // No more bytes follow, so the call has to return by itself once the wait for a longer
    // sequence is over.
    EXPECT_EQ(machine->readKey(), 27);
}

TEST_F(OnAPty, TheScreenIsSentThenOnlyItsChanges) {
    start();
    look();
    EXPECT_GT(sent().size(), 2000u);  // the whole console once
    usleep(60000);                    // past the frame interval
    // Column first here, while the terminal's move gives the row first: 10, 5 is sent as 5;10H.
    machine->display.gotoXY(10, 5);
    machine->display.textColor(14);
    machine->display.write("Valinta ?");
    look();
    const std::string change = sent();
    // The blank between the words was blank before: stepped over.
    EXPECT_EQ(change, "\x1b[5;10H\x1b[0;93;40mValinta\x1b[1C?");
    usleep(60000);  // past the frame interval
    look();
    EXPECT_EQ(sent(), "");
}

struct SoundCase {
    std::string name;
    bool tonesAsBell;
    bool tone;  // a tone, else the bell
    bool rings;
};
void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds the parameter through WithParamInterface, since OnAPty is already a test class and
// TestWithParam would bring in a second one.
class PtySound : public OnAPty, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(PtySound, RingsTheTerminalBell) {
    start(GetParam().tonesAsBell);
    // Discards the start-up output, so that a bell found later comes from the sound.
    sent();
    if (GetParam().tone)
        machine->speaker.tone(880);
    else
        machine->speaker.bell();
    look();
    EXPECT_EQ(sent().find('\a') != std::string::npos, GetParam().rings);
}

// The bell rings even with tonesAsBell off; a tone rings only with it on.
INSTANTIATE_TEST_SUITE_P(Sounds, PtySound,
                         ::testing::Values(SoundCase{"Bell", false, false, true},
                                           SoundCase{"ToneSilent", false, true, false},
                                           SoundCase{"ToneAsBell", true, true, true}),
                         [](const ::testing::TestParamInfo<SoundCase>& p) { return p.param.name; });

TEST_F(OnAPty, HangUpEndsTheRun) {
    start();
    ::close(master);
    master = -1;
    try {
        for (int i = 0; i < 100; ++i) look();
        FAIL() << "the run went on without its terminal";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, 129);
    }
}

}  // namespace
