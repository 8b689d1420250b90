// The control unit emulated in front of Debian's real rotctld with its dummy
// rotator (model 1), on 127.0.0.1 at a free port, stopped by its PID.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/ParallelPort.hpp"
#include "platform/hamlib/RotctldUnit.hpp"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using platform::hamlib::RotctldUnit;

// Degrees are counts: azimuth 0..255 degrees, elevation half a degree a count.
class DegreeScale final : public platform::CountScale {
  public:
    double countToAzimuth(double c) const override { return c; }
    double countToElevation(double c) const override { return c / 2; }
    double azimuthToPosition(double a, double) const override { return a; }
    // Must stay the inverse of countToElevation: 15 degrees is 30 counts, and 30 counts read back
    // as 15.
    double elevationToPosition(double e) const override { return 2 * e; }
    double azimuthTurnCounts() const override { return 360; }
    double elevationTravelCounts() const override { return 180; }
};

// Port 0 in the zeroed address lets the kernel choose a free port, which getsockname reads back.
// The socket is closed so that a daemon can bind the number, or so that nothing answers there.
int freePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

class Daemon {
  public:
    explicit Daemon(int port) : tcpPort(port) { start(); }
    ~Daemon() { stop(); }
    void start() {
        const std::string portText = std::to_string(tcpPort);
        // The elevation limit of 45 degrees is what makes the daemon refuse the 60 degree target
        // in a later test.
        std::vector<std::string> args = {"rotctld", "-m",     "1",  "-T",       "127.0.0.1",
                                         "-t",      portText, "-C", "max_el=45"};
        std::vector<char*> argv;
        // These pointers lead into the strings of args, so args must stay alive and unchanged
        // until the spawn.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // A failed spawn leaves pid at -1, which skips the wait below, makes running() false and
        // turns stop() into a no-op.
        if (posix_spawnp(&pid, "rotctld", nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
        // Ready once it accepts a connection.
        for (int i = 0; i < 100 && pid > 0; ++i) {
            // Each try takes a new socket, up to 100 tries 50 ms apart, so about 5 s in all.
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<std::uint16_t>(tcpPort));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            close(s);
            if (up) return;
            std::this_thread::sleep_for(50ms);
        }
    }
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        // Waiting for the child's end means its listening port is closed before start() uses the
        // same number again.
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    bool running() const { return pid > 0; }
    int tcpPort;
    pid_t pid = -1;
};

// Each test gets its own daemon, a unit connected to it and a parallel port in front of that unit,
// and works only through port reads and writes. The port refers to the unit, so it is declared
// later and destroyed first.
class Rotctld : public ::testing::Test {
  public:
    void SetUp() override {
        daemon = std::make_unique<Daemon>(freePort());
        // Skipping here keeps the test body from running with unit and port still null.
        if (!daemon->running()) GTEST_SKIP() << "rotctld is not installed";
        std::string error;
        platform::hamlib::RotctldTiming t;
        t.pollMs = 200;
        unit = RotctldUnit::open({"127.0.0.1", std::to_string(daemon->tcpPort)}, scale, error, t);
        ASSERT_TRUE(unit) << error;
        port = std::make_unique<platform::ParallelPort>(0x378, *unit);
        port->attachTo(bus);
    }
    // Writes one target as a program would through the port: bit 3 of the control register picks
    // the channel (set for 0, clear for 1), the value goes to the data register, then bit 0 is
    // raised and lowered. From a control value of 0, channel 0 sees 0x08, 0x09, 0x08.
    void latch(int channel, std::uint8_t v) {
        const std::uint8_t c = bus.in8(0x37A);
        const auto sel = static_cast<std::uint8_t>(channel == 0 ? (c | 0x08) : (c & ~0x08));
        bus.out8(0x37A, sel);
        bus.out8(0x378, v);
        bus.out8(0x37A, static_cast<std::uint8_t>(sel | 1));
        bus.out8(0x37A, static_cast<std::uint8_t>(sel & ~1));
    }
    // Selects the channel before reading, because both share one status register. The selection
    // stays changed, which is harmless to latch() as it makes its own.
    std::uint8_t status(int channel) {
        const std::uint8_t c = bus.in8(0x37A);
        bus.out8(0x37A, static_cast<std::uint8_t>(channel == 0 ? (c | 0x08) : (c & ~0x08)));
        return bus.in8(0x379);
    }
    // Polls the status as a tracking loop would, until pred or the time is up.
    template <typename Pred>
    bool within(std::chrono::milliseconds limit, Pred pred) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (pred()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    DegreeScale scale;
    std::unique_ptr<Daemon> daemon;
    std::unique_ptr<RotctldUnit> unit;
    std::unique_ptr<platform::ParallelPort> port;
    platform::PortBus bus;
    std::vector<std::string> messages;
};

TEST_F(Rotctld, CommandedTargetsAreReachedAndReportedAtTarget) {
    // Bit 0x80 is set while the unit has its daemon, so nothing is latched before that.
    ASSERT_TRUE(within(2s, [&] { return (status(0) & 0x80) != 0; }));
    latch(0, 20);
    latch(1, 30);  // 15 degrees
    EXPECT_TRUE(within(10s, [&] { return (status(0) & 0x10) && (status(1) & 0x10); }));
    EXPECT_EQ(status(0) & 0x08, 0);  // never manual
    latch(0, 40);
    // A new target must clear the at-target bit at once, otherwise the wait below could pass on
    // the arrival at 20.
    EXPECT_EQ(status(0) & 0x10, 0);
    EXPECT_TRUE(within(10s, [&] { return (status(0) & 0x10) != 0; }));
}

TEST_F(Rotctld, ARampSendsNoBurstOfTargets) {
    ASSERT_TRUE(within(2s, [&] { return (status(0) & 0x80) != 0; }));
    const int before = unit->positionCommandsSent();
    for (int v = 0; v <= 255; ++v) {
        latch(0, static_cast<std::uint8_t>(v));
        std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(700ms);
    // The ramp latches 256 values over at least 256 ms, yet no more than one position command may
    // have gone out by the end of the pause.
    EXPECT_LE(unit->positionCommandsSent() - before, 1);
}

TEST_F(Rotctld, DaemonGoneIsUnitOffAndBackIsControlAgain) {
    ASSERT_TRUE(within(2s, [&] { return (status(0) & 0x80) != 0; }));
    daemon->stop();
    EXPECT_TRUE(within(4s, [&] { return (status(0) & 0x80) == 0; }));
    // The daemon returns on the same port, and the existing unit has to find it again without
    // being reopened.
    daemon->start();
    EXPECT_TRUE(within(5s, [&] { return (status(0) & 0x80) != 0; }));
    latch(0, 10);
    latch(1, 10);
    EXPECT_TRUE(within(10s, [&] { return (status(0) & 0x10) && (status(1) & 0x10); }));
}

TEST_F(Rotctld, TargetBeyondTheLimitIsShownAndTrackingGoesOn) {
    ASSERT_TRUE(within(2s, [&] { return (status(0) & 0x80) != 0; }));
    latch(1, 120);  // 60 degrees, above max_el 45
    EXPECT_TRUE(within(3s, [&] {
        for (auto& n : unit->notices().take()) messages.push_back(n.text);
        return !messages.empty();
    }));
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages[0].find("RPRT -1"), std::string::npos) << messages[0];
    // Azimuth was never latched and stays 0, while 120 counts become 60 degrees.
    EXPECT_NE(messages[0].find("P 0.00 60.00"), std::string::npos) << messages[0];
    // A refused target is still an answer, so it must not count as a lost daemon.
    EXPECT_TRUE(unit->answering());
    // 40 counts are 20 degrees, back within the limit.
    latch(1, 40);
    EXPECT_TRUE(within(10s, [&] { return (status(1) & 0x10) != 0; }));
}

TEST(RotctldOpen, NoDaemonIsOneClearLine) {
    DegreeScale scale;
    std::string error;
    const int port = freePort();
    // Nothing listens on the port just released, so the connection is refused and open() returns
    // null with the reason in error.
    EXPECT_FALSE(RotctldUnit::open({"127.0.0.1", std::to_string(port)}, scale, error));
    EXPECT_EQ(error, "no rotctld answers at 127.0.0.1:" + std::to_string(port) +
                         " (Connection refused; start it first, for example rotctld -m MODEL -r "
                         "DEVICE)");
}

}  // namespace
