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

#include "devices/hamlib/RotctldUnit.hpp"
#include "pc/ParallelPort.hpp"
#include "rotator/PassPlanner.hpp"
#include "support/CountScales.hpp"
#include "support/Loopback.hpp"
#include "support/Poll.hpp"
#include "support/SkyPass.hpp"

// Starts a real rotctld process and drives the unit under test from the PC side, through parallel
// port registers, to see what reaches the daemon. A fixture picks a free port, spawns the daemon,
// opens a RotctldUnit on it and puts that unit behind an emulated port at 0x378. Tests latch
// counts through the control and data registers, then poll the status register, the unit's
// reported position or its notices until a deadline passes. Waits run on real time, because the
// daemon moves its dummy rotator by the wall clock. The last two tests open a unit directly,
// without the fixture.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using devices::hamlib::RotctldUnit;
using testsupport::DegreeScale;
using testsupport::stationScale;
using testsupport::within;

// Owns one rotctld process: the constructor spawns it and the destructor ends it. Port, host and
// settings are kept, so start() after stop() brings the daemon back at the same address, which a
// unit opened earlier needs to find it again.
class Daemon {
  public:
    explicit Daemon(int port, std::string listenOn = "127.0.0.1", std::string conf = "max_el=45")
        : tcpPort(port), host(std::move(listenOn)), settings(std::move(conf)) {
        start();
    }
    ~Daemon() { stop(); }
    // Returns with pid at -1 if the spawn fails. Otherwise it tries to connect up to 100 times, 50
    // ms apart, so about 5 s at most. Running out of tries isn't reported: pid stays set and the
    // caller's open fails instead.
    void start() {
        const std::string portText = std::to_string(tcpPort);
        std::vector<std::string> args = {"rotctld", "-m",     "1",  "-T",    host,
                                         "-t",      portText, "-C", settings};
        // argv holds bare pointers into the strings of args, so args must stay alive and unchanged
        // until the spawn has returned. The list ends in a null pointer, as exec requires.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid, "rotctld", nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
        // Ready once it accepts a connection.
        for (int i = 0; i < 100 && pid > 0 && host == "127.0.0.1"; ++i) {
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
    // Waits for the process to end after the signal, so no zombie is left and the port's listener
    // is gone before a later start(). Resetting pid makes a second call, such as the destructor's
    // after a test's own stop(), do nothing.
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    bool running() const { return pid > 0; }
    int tcpPort;
    std::string host;
    std::string settings;  // rotctld's --set-conf
    pid_t pid = -1;
};

// Fixture whose settings (useScale, conf, pollMs) are plain members that a derived constructor may
// change, since gtest runs SetUp() after construction. Members are destroyed in reverse order: the
// port goes before the unit it refers to, and the unit before its daemon.
class Rotctld : public ::testing::Test {
  public:
    void SetUp() override {
        daemon = std::make_unique<Daemon>(testsupport::freeLoopbackPort(), "127.0.0.1", conf);
        if (!daemon->running()) GTEST_SKIP() << "rotctld is not installed";
        std::string error;
        devices::hamlib::RotctldTiming t;
        t.pollMs = pollMs;
        unit =
            RotctldUnit::open({"127.0.0.1", std::to_string(daemon->tcpPort)}, *useScale, error, t);
        ASSERT_TRUE(unit) << error;
        port = std::make_unique<pc::ParallelPort>(0x378, *unit);
        port->attachTo(bus);
    }
    // Sends one count as the PC does: select the channel (bit 3 set for 0, clear for 1), put the
    // value on the data lines, then raise and drop bit 0. Channel and data must both stand before
    // the strobe rises, or the wrong axis or an old value is taken.
    void latch(int channel, std::uint8_t v) {
        const std::uint8_t c = bus.in8(0x37A);
        const auto sel = static_cast<std::uint8_t>(channel == 0 ? (c | 0x08) : (c & ~0x08));
        bus.out8(0x37A, sel);
        bus.out8(0x378, v);
        bus.out8(0x37A, static_cast<std::uint8_t>(sel | 1));
        bus.out8(0x37A, static_cast<std::uint8_t>(sel & ~1));
    }
    // Selects the channel before reading, as the status lines show one axis at a time, and leaves
    // it selected. In the result 0x80 means unit on, 0x10 at target and 0x08 manual.
    std::uint8_t status(int channel) {
        const std::uint8_t c = bus.in8(0x37A);
        bus.out8(0x37A, static_cast<std::uint8_t>(channel == 0 ? (c | 0x08) : (c & ~0x08)));
        return bus.in8(0x379);
    }
    DegreeScale scale;
    const devices::CountScale* useScale = &scale;
    std::string conf = "max_el=45";
    int pollMs = 200;
    std::unique_ptr<Daemon> daemon;
    std::unique_ptr<RotctldUnit> unit;
    std::unique_ptr<pc::ParallelPort> port;
    pc::PortBus bus;
    std::vector<std::string> messages;
};

TEST_F(Rotctld, CommandedTargetsAreReachedAndReportedAtTarget) {
    // Nothing is latched until the unit reads as on, so the deadlines below measure turning and
    // not the first exchange with the daemon.
    ASSERT_TRUE(within(2s, [&] { return (status(0) & 0x80) != 0; }));
    latch(0, 20);
    latch(1, 30);  // 15 degrees
    EXPECT_TRUE(within(10s, [&] { return (status(0) & 0x10) && (status(1) & 0x10); }));
    EXPECT_EQ(status(0) & 0x08, 0);  // never manual
    latch(0, 40);
    // A new target must clear the at-target line at once, without waiting for a poll. Otherwise a
    // program reading the status straight after its latch would take the old arrival for the new
    // one.
    EXPECT_EQ(status(0) & 0x10, 0);
    EXPECT_TRUE(within(10s, [&] { return (status(0) & 0x10) != 0; }));
}

TEST_F(Rotctld, ARampSendsNoBurstOfTargets) {
    ASSERT_TRUE(within(2s, [&] { return (status(0) & 0x80) != 0; }));
    // Taken after the unit is on and compared as a difference, so commands sent before the ramp
    // don't count.
    const int before = unit->positionCommandsSent();
    // With 1 ms a step the 256 latches last longer than the 200 ms poll interval, so a poll falls
    // inside the ramp and must still not send a passing value.
    for (int v = 0; v <= 255; ++v) {
        latch(0, static_cast<std::uint8_t>(v));
        std::this_thread::sleep_for(1ms);
    }
    // Leaves time for the last value, 255, to be sent once the ramp has settled; that is the one
    // command allowed.
    std::this_thread::sleep_for(700ms);
    EXPECT_LE(unit->positionCommandsSent() - before, 1);
}

TEST_F(Rotctld, DaemonGoneIsUnitOffAndBackIsControlAgain) {
    ASSERT_TRUE(within(2s, [&] { return (status(0) & 0x80) != 0; }));
    daemon->stop();
    EXPECT_TRUE(within(4s, [&] { return (status(0) & 0x80) == 0; }));
    daemon->start();
    EXPECT_TRUE(within(5s, [&] { return (status(0) & 0x80) != 0; }));
    latch(0, 10);
    latch(1, 10);
    EXPECT_TRUE(within(10s, [&] { return (status(0) & 0x10) && (status(1) & 0x10); }));
}

// A daemon stopped (SIGSTOP) keeps its socket and answers nothing: the unit
// reads as off once the reply time has passed. Continued, it answers the
// question waiting and the unit is on again within seconds, and a target
// latched then is reached.
TEST_F(Rotctld, AStoppedDaemonContinuedIsBackWithinSeconds) {
    ASSERT_TRUE(within(2s, [&] { return (status(0) & 0x80) != 0; }));
    ::kill(daemon->pid, SIGSTOP);
    // EXPECT and not ASSERT: leaving the test here would skip the SIGCONT below. A stopped process
    // holds SIGTERM pending, so the wait in Daemon::stop() would then never return.
    EXPECT_TRUE(within(30s, [&] { return (status(0) & 0x80) == 0; }));
    std::this_thread::sleep_for(3s);  // a reconnection or two meanwhile
    ::kill(daemon->pid, SIGCONT);
    EXPECT_TRUE(within(5s, [&] { return (status(0) & 0x80) != 0; }));
    latch(0, 12);
    latch(1, 12);
    EXPECT_TRUE(within(10s, [&] { return (status(0) & 0x10) && (status(1) & 0x10); }));
}

TEST_F(Rotctld, TargetBeyondTheLimitIsShownAndTrackingGoesOn) {
    ASSERT_TRUE(within(2s, [&] { return (status(0) & 0x80) != 0; }));
    latch(1, 120);  // 60 degrees, above max_el 45
    // Notices arrive later than the latch, so they are gathered over repeated polls into a fixture
    // member. The first must carry both the daemon's refusal and the command refused: 120 counts
    // at two a degree give 60.00.
    EXPECT_TRUE(within(3s, [&] {
        for (auto& n : unit->notices().take()) messages.push_back(n.text);
        return !messages.empty();
    }));
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages[0].find("RPRT -1"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("P 0.00 60.00"), std::string::npos) << messages[0];
    // A refused target isn't a lost connection: the unit still answers, and the next latch, 40
    // counts or 20 degrees, lies under the limit and is reached.
    EXPECT_TRUE(unit->answering());
    latch(1, 40);
    EXPECT_TRUE(within(10s, [&] { return (status(1) & 0x10) != 0; }));
}

// The start-up check's ramps against the dummy parked at 0 degrees, through a
// station's calibration: the comparator trips and nothing turns.
class RotctldStation : public Rotctld {
  public:
    RotctldStation() { useScale = &station; }
    const rotator::CalibrationScale station = stationScale();
};

// Each ramp climbs from 0 and stops at the first count that trips, leaving that count latched. It
// matches where the rotator already stands, so there is nothing to send. In this calibration 0
// degrees lies at count 130 in azimuth and 20 in elevation.
TEST_F(RotctldStation, TheStartupRampsTurnNothing) {
    for (int channel : {0, 1}) {
        int tripped = -1;
        for (int v = 0; v <= 255 && tripped < 0; ++v) {
            latch(channel, static_cast<std::uint8_t>(v));
            std::this_thread::sleep_for(1ms);
            if (status(channel) & 0x10) tripped = v;
        }
        EXPECT_EQ(tripped, channel == 0 ? 130 : 20);
    }
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(unit->positionCommandsSent(), 0);
    EXPECT_TRUE((status(0) & 0x90) == 0x90 && (status(1) & 0x90) == 0x90);
    // Then a pass is followed: 30 degrees azimuth, 10 elevation.
    latch(0, static_cast<std::uint8_t>(station.azimuthToPosition(30, 0) + 0.5));
    latch(1, 40);
    EXPECT_TRUE(within(15s, [&] { return (status(0) & 0x10) && (status(1) & 0x10); }));
    // Two latches, one command: a position command carries azimuth and elevation together, so the
    // two channels must be joined before sending.
    EXPECT_EQ(unit->positionCommandsSent(), 1);
}

// A pass crossing north, flown eight times as fast as the sky's (as the test
// mode would) on Hamlib's dummy, which turns 6 degrees a second: the plan made
// from the range the daemon reports, the pre-point, the unit's latched targets
// as the old logic gives them (a move past the 3 degree threshold), and the
// park. The positions read back every 100 ms never jump faster than the
// rotator turns, stay within the unit's tolerance of the satellite from AOS to
// LOS and never pass the end stops.
struct FlownPass {
    const char* name;
    const char* conf;
    // The range as the unit should report it after asking the daemon: lowest and highest azimuth,
    // then highest elevation. "0:450,90" is 0 to 450 degrees with elevation up to 90.
    const char* range;
    rotator::PlanKind kind;
};

class RotctldPass : public Rotctld, public ::testing::WithParamInterface<FlownPass> {
  public:
    // GetParam() is usable here because gtest sets the parameter before it creates the fixture.
    // The shorter poll matches the 100 ms at which the test reads positions back.
    RotctldPass() {
        useScale = &station;
        conf = GetParam().conf;
        pollMs = 100;
    }
    const rotator::CalibrationScale station = stationScale();
};

TEST_P(RotctldPass, NorthCrossingPassFollowedWithoutTurningRound) {
    using devices::hamlib::pointedDirection;
    using devices::hamlib::separationDeg;
    constexpr double speedUp = 8, turnDegPerS = 6, thresholdDeg = 3, toleranceDeg = 6;
    const FlownPass& c = GetParam();
    ASSERT_TRUE(within(2s, [&] { return unit->position().has_value(); }));
    EXPECT_EQ(unit->range().text(), c.range);
    // The start-up check's ramps, each to its trip: nothing is tracked and
    // nothing turns.
    for (int channel : {0, 1})
        for (int v = 0; v <= 255; ++v) {
            latch(channel, static_cast<std::uint8_t>(v));
            std::this_thread::sleep_for(1ms);
            if (status(channel) & 0x10) break;
        }
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(unit->positionCommandsSent(), 0);
    EXPECT_EQ(*unit->position(), (devices::Direction{0, 0}));

    rotator::PlanInput in;
    const rotator::PassTrack sky = testsupport::orbitPass(0, 5);
    // Dividing the times by 8 squeezes the pass: a point 80 s into the sky's pass comes 10 s into
    // this one, while the directions stay as they are.
    for (std::size_t i = 0; i < sky.count; ++i)
        in.track.add(sky.points[i].seconds / speedUp, sky.points[i].direction);
    in.range = unit->range();
    in.rates = {turnDegPerS, turnDegPerS};
    in.antenna = *unit->position();
    in.leadSeconds = 60;
    in.toleranceDeg = toleranceDeg;
    const rotator::PassPlan plan = rotator::planPass(in);
    // Ends the test on a wrong kind, since the rest flies this plan. The next check asks that the
    // plan itself never leaves the tolerance, so any error measured later comes from the flying.
    ASSERT_EQ(static_cast<int>(plan.kind), static_cast<int>(c.kind));
    EXPECT_EQ(plan.offTargetSeconds, 0);
    unit->useLayout(plan.layout);
    unit->pointAt(plan.start);
    // At 6 degrees a second even 450 degrees of azimuth take 75 s, so 90 s covers the longest
    // pre-point. Timing of the pass starts after arrival.
    ASSERT_TRUE(within(90s, [&] {
        const auto p = unit->position();
        return p && std::fabs(p->azimuthDeg - plan.start.azimuthDeg) < 1 &&
               std::fabs(p->elevationDeg - plan.start.elevationDeg) < 1;
    }));

    using Clock = std::chrono::steady_clock;
    const auto aos = Clock::now();
    const double los = in.track.points[in.track.count - 1].seconds;
    // Far outside any real direction, so the first turn of the loop exceeds the threshold and
    // latches a target at once.
    devices::Direction commanded{-1000, -1000};
    double azCount = 0;
    devices::Direction last = *unit->position();
    auto lastAt = Clock::now();
    double worst = 0, fastest = 0;
    // The first step uses 0 and later ones the time really elapsed, so slow sleeps skip part of
    // the track and don't stretch the pass.
    for (double t = 0; t <= los; t = std::chrono::duration<double>(Clock::now() - aos).count()) {
        const devices::Direction satellite = testsupport::directionAt(in.track, t);
        // The difference is measured from the last latched direction, not the last step. A drift
        // of 1 degree a step latches at the fourth, when it first exceeds 3, and both axes are
        // then sent.
        if (std::fabs(satellite.azimuthDeg - commanded.azimuthDeg) > thresholdDeg ||
            std::fabs(satellite.elevationDeg - commanded.elevationDeg) > thresholdDeg) {
            commanded = satellite;
            // The previous count goes back in with the new azimuth, so the conversion can take
            // account of where the last target lay.
            azCount = station.azimuthToPosition(satellite.azimuthDeg, azCount);
            latch(0, static_cast<std::uint8_t>(std::lround(azCount)));
            latch(1, static_cast<std::uint8_t>(
                         std::lround(station.elevationToPosition(satellite.elevationDeg))));
        }
        std::this_thread::sleep_for(100ms);
        const auto p = unit->position();
        ASSERT_TRUE(p);
        const auto now = Clock::now();
        const double dt = std::chrono::duration<double>(now - lastAt).count();
        const double jump = std::max(std::fabs(p->azimuthDeg - last.azimuthDeg),
                                     std::fabs(p->elevationDeg - last.elevationDeg));
        // A poll may come late and the next one early: a reading's age varies by one poll.
        fastest = std::max(fastest, jump / (dt + 0.1));
        last = *p;
        lastAt = now;
        EXPECT_GE(p->azimuthDeg, in.range.azMinDeg);
        EXPECT_LE(p->azimuthDeg, in.range.azMaxDeg);
        EXPECT_LE(p->elevationDeg, in.range.elMaxDeg);
        // Past 90 degrees of elevation the antenna looks to the opposite side: 10, 170 points at
        // the sky's 190, 10. The reading is therefore turned into a sky direction before the angle
        // to the satellite is taken.
        const double off = separationDeg(pointedDirection(*p, plan.layout.flip),
                                         testsupport::directionAt(in.track, t));
        worst = std::max(worst, off);
    }
    EXPECT_LE(fastest, turnDegPerS * 1.1);
    EXPECT_LE(worst, toleranceDeg);
    // After LOS the daemon's park takes it back towards 0, 0.
    const double atLos = unit->position()->azimuthDeg;
    unit->park();
    // Asks for a clear move back of over 3 degrees, about half a second's turning, and doesn't
    // wait for the whole way home.
    EXPECT_TRUE(within(5s, [&] { return unit->position()->azimuthDeg < atLos - 3; }));
    for (const auto& n : unit->notices().take()) ADD_FAILURE() << n.text;
}

INSTANTIATE_TEST_SUITE_P(Rotators, RotctldPass,
                         ::testing::Values(FlownPass{"overlap", "min_az=0,max_az=450", "0:450,90",
                                                     rotator::PlanKind::Overlap},
                                           FlownPass{"flip", "min_az=0,max_az=360,max_el=180",
                                                     "0:360,180", rotator::PlanKind::Flip}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(RotctldOpen, Ipv6Loopback) {
    const int s = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    // Binding to ::1 with port 0 lets the kernel choose a port, so this fails only for want of
    // IPv6 and not because a port is taken.
    const bool has = s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (s >= 0) close(s);
    if (!has) GTEST_SKIP() << "this machine has no IPv6 loopback";
    Daemon daemon(testsupport::freeLoopbackPort(), "::1");
    if (!daemon.running()) GTEST_SKIP() << "rotctld is not installed";
    DegreeScale scale;
    std::string error;
    const auto address =
        devices::hamlib::parseDaemonAddress("[::1]:" + std::to_string(daemon.tcpPort), 4533);
    ASSERT_TRUE(address);
    std::unique_ptr<RotctldUnit> unit;
    for (int i = 0; i < 100 && !unit; ++i) {
        unit = RotctldUnit::open(*address, scale, error);
        if (!unit) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(unit) << error;
    EXPECT_TRUE(unit->answering());
}

// Nothing listens on a port just found free, so the connection is refused at once. The whole text
// is compared, as it must name the address, the cause and the remedy in one line.
TEST(RotctldOpen, NoDaemonIsOneClearLine) {
    DegreeScale scale;
    std::string error;
    const int port = testsupport::freeLoopbackPort();
    EXPECT_FALSE(RotctldUnit::open({"127.0.0.1", std::to_string(port)}, scale, error));
    EXPECT_EQ(error, "no rotctld answers at 127.0.0.1:" + std::to_string(port) +
                         " (Connection refused; start it first, for example rotctld -m MODEL -r "
                         "DEVICE)");
}

}  // namespace
