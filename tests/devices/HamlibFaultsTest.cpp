// The units in front of daemons that are slow, silent, odd or refusing: a fake
// daemon of our own, told how to answer, against the unit's state, its notices
// and the commands the daemon saw.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devices/hamlib/RigctldReceiver.hpp"
#include "devices/hamlib/RotctldUnit.hpp"
#include "pc/ParallelPort.hpp"
#include "support/CountScales.hpp"
#include "support/FakeDaemon.hpp"
#include "support/Poll.hpp"

namespace {

using namespace std::chrono_literals;
using devices::hamlib::RotctldUnit;
using testsupport::DegreeScale;
using testsupport::FakeAnswer;
using testsupport::FakeDaemon;
using testsupport::RotatorReplies;
using testsupport::stationScale;
using testsupport::within;

// A unit on the parallel port in front of the fake daemon, which answers well
// until a test gives it a fault.
class RotatorFixture : public ::testing::Test {
  public:
    // Builds the chain from the daemon up to the port bus, starting the fake rotators at `az` and
    // `el`. Without a scale the plain degree scale is used. The default reply limit of 7 s lies
    // above the slowest answer tested, 5 s; tests of silence pass a shorter one to stay quick.
    void open(const devices::CountScale* s = nullptr, double az = 0, double el = 0,
              int replyMs = 7000) {
        scale = s ? s : &degrees;
        // Shared with the behaviours set later, so the simulated position carries over when a
        // fault is put in or taken away.
        replies = std::make_shared<RotatorReplies>(az, el);
        daemon =
            std::make_unique<FakeDaemon>([r = replies](const std::string& l) { return (*r)(l); });
        devices::hamlib::RotctldTiming t;
        t.pollMs = 200;
        t.line.replyMs = replyMs;
        t.line.retryMs = 200;
        t.line.retryMaxMs = 1000;
        std::string error;
        unit = RotctldUnit::open({"127.0.0.1", std::to_string(daemon->port)}, *scale, error, t);
        ASSERT_TRUE(unit) << error;
        port = std::make_unique<pc::ParallelPort>(0x378, *unit);
        port->attachTo(bus);
    }
    void fault(testsupport::FakeBehaviour b) { daemon->setBehaviour(std::move(b)); }
    void healthy() {
        daemon->setBehaviour([r = replies](const std::string& l) { return (*r)(l); });
    }
    // Bit 3 of the control register picks the channel: set for 0, clear for 1. The other bits are
    // read back and kept.
    void select(int channel) {
        const std::uint8_t c = bus.in8(0x37A);
        bus.out8(0x37A, static_cast<std::uint8_t>(channel == 0 ? (c | 0x08) : (c & ~0x08)));
    }
    // The value has to be on the data port before bit 0 of the control register is pulsed. The
    // control byte is read after the selection, so the pulse leaves the channel as chosen.
    void latch(int channel, std::uint8_t v) {
        select(channel);
        const std::uint8_t c = bus.in8(0x37A);
        bus.out8(0x378, v);
        bus.out8(0x37A, static_cast<std::uint8_t>(c | 1));
        bus.out8(0x37A, static_cast<std::uint8_t>(c & ~1));
    }
    std::uint8_t status(int channel) {
        select(channel);
        return bus.in8(0x379);
    }
    bool on() { return (status(0) & 0x80) != 0; }
    // Needs the on bit 0x80 and the comparator bit 0x10 together, so a unit that is off never
    // counts as at target.
    bool atTarget(int channel) { return (status(channel) & 0x90) == 0x90; }
    std::vector<std::string> notices() {
        std::vector<std::string> texts;
        for (auto& n : unit->notices().take()) texts.push_back(n.text);
        return texts;
    }
    // The start-up check's ramp: up from 0 until the comparator trips.
    int ramp(int channel) {
        // Gives the lowest value at which the comparator bit reads set, or -1 if the full range
        // never sets it.
        for (int v = 0; v <= 255; ++v) {
            latch(channel, static_cast<std::uint8_t>(v));
            std::this_thread::sleep_for(1ms);
            if (status(channel) & 0x10) return v;
        }
        return -1;
    }

    // Members are destroyed from the last to the first: the bus and port go before the unit they
    // reach, and the unit before the daemon and the scale it was opened with.
    DegreeScale degrees;
    std::shared_ptr<RotatorReplies> replies;
    std::unique_ptr<FakeDaemon> daemon;
    const devices::CountScale* scale = nullptr;
    std::unique_ptr<RotctldUnit> unit;
    std::unique_ptr<pc::ParallelPort> port;
    pc::PortBus bus;
};

// --- A slow daemon is a working one ---

class SlowTarget : public RotatorFixture, public ::testing::WithParamInterface<int> {};

TEST_P(SlowTarget, TargetsFollowPositionIsAskedAndTheUnitStaysOn) {
    const int delayMs = GetParam();
    open();
    fault([r = replies, delayMs](const std::string& l) {
        // The fake rotator takes the command at once and only the answer to P is held back; p is
        // still answered without delay.
        FakeAnswer a = (*r)(l);
        if (l.rfind("+P", 0) == 0) a.delayMs = delayMs;
        return a;
    });
    latch(0, 20);
    // The first P must be with the daemon before the next latch, otherwise the later targets would
    // not meet a waiting command.
    ASSERT_TRUE(within(2s, [&] { return daemon->count("+P 20.00") == 1; }));
    // The satellite moves on while the first P waits: only the newest is sent next.
    latch(0, 30);
    // Gives 30 time to become a target of its own, so that its absence below means it was
    // superseded and not merely overwritten at once.
    std::this_thread::sleep_for(100ms);
    latch(0, 40);
    bool alwaysOn = true;
    // Allows for two slow answers in a row, those to 20 and 40, and 3 s for the rest: 13 s at a
    // delay of 5000 ms. The on bit is sampled at every try, so even a brief drop seen by one of
    // them fails the test.
    ASSERT_TRUE(within(std::chrono::milliseconds(2 * delayMs + 3000), [&] {
        alwaysOn = alwaysOn && on();
        return atTarget(0);
    }));
    EXPECT_TRUE(alwaysOn);
    EXPECT_EQ(daemon->count("+P 30.00"), 0);
    EXPECT_EQ(daemon->count("+P 40.00"), 1);
    EXPECT_EQ(daemon->count("+P 20.00"), 1);  // never sent again while it waited
    // A single connection shows that the slow answer was waited for and not cut short by
    // reconnecting.
    EXPECT_EQ(daemon->connections.load(), 1);
    const auto seen = daemon->seen();
    // Starts looking at the first P, since a p asked before it would prove nothing.
    const auto firstP = std::find(seen.begin(), seen.end(), "+P 20.00 0.00");
    EXPECT_NE(std::find(firstP, seen.end(), "+p"), seen.end()) << "p asked after the slow P";
    EXPECT_TRUE(notices().empty());
}

INSTANTIATE_TEST_SUITE_P(Delays, SlowTarget, ::testing::Values(1500, 5000),
                         [](const auto& i) { return "ms" + std::to_string(i.param); });

// --- Silence, closing and garbage turn the unit off; answers turn it on ---

TEST_F(RotatorFixture, SilenceIsOffWithinTheLimitAndAnswersAreOnAgainWithoutABurst) {
    open(nullptr, 0, 0, 1500);
    latch(0, 20);
    ASSERT_TRUE(within(2s, [&] { return atTarget(0); }));
    // Says nothing and keeps the connection open, so only the reply limit can reveal the fault.
    fault([](const std::string&) { return FakeAnswer{"", 0, true}; });
    latch(0, 50);
    const auto quiet = std::chrono::steady_clock::now();
    ASSERT_TRUE(within(4s, [&] { return !on(); }));
    // The reply limit of 1.5 s plus the 200 ms between polls leaves a margin below 3 s.
    EXPECT_LT(std::chrono::steady_clock::now() - quiet, 3s);
    std::this_thread::sleep_for(2s);
    EXPECT_LE(daemon->count("+P 50.00"), 3) << "one P per connection at most";
    healthy();
    // No new latch is made. The silent daemon never passed 50 to the fake rotator, so being at
    // target means the unit sent it again by itself after reconnecting.
    EXPECT_TRUE(within(5s, [&] { return on() && atTarget(0); }));
}

struct BrokenLink {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    FakeAnswer answer;
};

class BrokenLinks : public RotatorFixture, public ::testing::WithParamInterface<BrokenLink> {};

TEST_P(BrokenLinks, UnitOffWithoutFreezing) {
    open(nullptr, 0, 0, 1500);
    fault([a = GetParam().answer](const std::string&) { return a; });
    EXPECT_TRUE(within(4s, [&] { return !on(); }));
    const auto start = std::chrono::steady_clock::now();
    // A hundred status reads and the teardown together must take under a second. That is less than
    // one reply limit of 1.5 s, so neither may wait for the daemon.
    for (int i = 0; i < 100; ++i) status(i % 2);
    port.reset();
    unit.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

// The first link sends 4194304 characters with no line end; the second closes the connection at
// once.
INSTANTIATE_TEST_SUITE_P(
    Links, BrokenLinks,
    ::testing::Values(BrokenLink{"FourMegabyteLine", FakeAnswer{std::string(4 << 20, 'x')}},
                      BrokenLink{"ImmediateClose", FakeAnswer{"", 0, false, true}}),
    [](const auto& i) { return std::string(i.param.name); });

// --- Replies that are not a position ---

struct BadPosition {
    const char* name;
    const char* reply;
};

class BadPositions : public RotatorFixture, public ::testing::WithParamInterface<BadPosition> {};

TEST_P(BadPositions, RefusedShownOnceAndNoStaleMoving) {
    open(nullptr, 20, 10);
    latch(0, 20);
    latch(1, 20);
    // Both channels are at target first, so the off state that follows comes from the bad reply
    // and not from a unit that never got going.
    ASSERT_TRUE(within(2s, [&] { return atTarget(0) && atTarget(1); }));
    fault([r = replies, reply = std::string(GetParam().reply)](const std::string& l) {
        // Only p gets the bad reply; P is still answered properly, so the connection itself stays
        // in order.
        return l == "+p" ? FakeAnswer{reply} : (*r)(l);
    });
    // Not "at target" on a stale position: the unit reads as off.
    EXPECT_TRUE(within(2s, [&] { return !on(); }));
    std::this_thread::sleep_for(600ms);  // several polls
    const auto shown = notices();
    // At 200 ms a poll the same bad reply arrives about three times in that wait, yet gives one
    // notice.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("rotctld: p -> ", 0), 0u) << shown[0];
    // The reply with an escape sequence and a bell must not reach the notice raw: only printable
    // ASCII is let through.
    for (char ch : shown[0]) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << shown[0];
    healthy();
    // Nothing is latched again: the earlier targets still stand once a proper position arrives.
    EXPECT_TRUE(within(2s, [&] { return atTarget(0) && atTarget(1); }));
}

// Several of these would pass a lenient number parser: strtod takes 10 from "10,50" and 12 from
// "12abc", and accepts nan and inf.
INSTANTIATE_TEST_SUITE_P(
    Replies, BadPositions,
    ::testing::Values(
        BadPosition{"DecimalComma", "get_pos:\nAzimuth: 10,50\nElevation: 10.00\nRPRT 0\n"},
        BadPosition{"TrailingLetters", "get_pos:\nAzimuth: 12abc\nElevation: 10.00\nRPRT 0\n"},
        BadPosition{"Letters", "get_pos:\nAzimuth: abc\nElevation: 10.00\nRPRT 0\n"},
        BadPosition{"NotANumber", "get_pos:\nAzimuth: nan\nElevation: 10.00\nRPRT 0\n"},
        BadPosition{"Infinite", "get_pos:\nAzimuth: inf\nElevation: 10.00\nRPRT 0\n"},
        BadPosition{"ThreeValues",
                    "get_pos:\nAzimuth: 20.00\nElevation: 10.00\nAzimuth: 30\nRPRT 0\n"},
        BadPosition{"NoValueForm", "get_pos:\n20.00\n10.00\nRPRT 0\n"},
        BadPosition{"Refused", "get_pos:\nRPRT -5\n"},
        BadPosition{"ControlCharacters",
                    "get_pos:\nAzimuth: \x1b[2J\x07\r\nElevation: 1\nRPRT 0\n"}),
    [](const auto& i) { return std::string(i.param.name); });

// If the surplus reply were taken as the answer to the next p, each later answer would be read one
// question late.
TEST_F(RotatorFixture, AnExtraReplyShiftsNothing) {
    open(nullptr, 20, 10);
    latch(0, 20);
    latch(1, 20);
    ASSERT_TRUE(within(2s, [&] { return atTarget(0) && atTarget(1); }));
    bool once = true;
    fault([r = replies, &once](const std::string& l) {
        FakeAnswer a = (*r)(l);
        // The right answer comes first and the surplus follows it in the same text, on one poll
        // only.
        if (l == "+p" && std::exchange(once, false))
            a.text += "stray line\nget_pos:\nAzimuth: 99.00\nElevation: 40.00\nRPRT 0\n";
        return a;
    });
    ASSERT_TRUE(within(2s, [&] { return !once; }));
    // Every later reading is the daemon's own position.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(atTarget(0) && atTarget(1)) << i;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(notices().empty());
}

// --- Refusals, shown once ---

TEST_F(RotatorFixture, RefusedTargetsAreShownOnceAndTheUnitStaysOn) {
    open();
    fault([r = replies](const std::string& l) {
        // Echoes the command without its leading "+P " and refuses it, in the same reply form as
        // an accepted one.
        return l.rfind("+P", 0) == 0 ? FakeAnswer{"set_pos: " + l.substr(3) + "\nRPRT -1\n"}
                                     : (*r)(l);
    });
    for (int v : {30, 40, 50}) {
        latch(0, static_cast<std::uint8_t>(v));
        // Waiting for each command keeps the next target from superseding it, so the daemon
        // refuses three separate ones.
        ASSERT_TRUE(within(2s, [&] { return daemon->count("+P " + std::to_string(v)) == 1; }));
    }
    std::this_thread::sleep_for(300ms);
    const auto shown = notices();
    ASSERT_EQ(shown.size(), 1u);
    // The notice names the first refused target; the refusals of 40 and 50 add none. A refusal is
    // still an answer, so the unit stays on.
    EXPECT_EQ(shown[0], "rotctld: P 30.00 0.00 -> RPRT -1");
    EXPECT_TRUE(on());
}

TEST(RigctldFaults, ARefusedFrequencyIsShownOnce) {
    FakeDaemon daemon([](const std::string& l) {
        if (l.rfind("+F", 0) == 0) return FakeAnswer{"set_freq: " + l.substr(3) + "\nRPRT -5\n"};
        return RotatorReplies{}(l);
    });
    std::string error;
    auto rx =
        devices::hamlib::RigctldReceiver::open({"127.0.0.1", std::to_string(daemon.port)}, error);
    ASSERT_TRUE(rx) << error;
    pc::UnconnectedLines lines;
    pc::ParallelPort port(0x378, lines);
    pc::PortBus bus;
    port.attachTo(bus);
    port.attachReceiver(rx.get());
    // The first frequency is sent without any pulse, which is why the counts below start from one.
    ASSERT_TRUE(within(2s, [&] { return daemon.count("+F 435150000") == 1; }));
    for (int i = 0; i < 3; ++i) {  // three up pulses, each sent and refused
        // A pulse is bit 2 of the control register going from 0 to 1. The wait for each F keeps
        // the pulses from merging: after the third the count is 4.
        bus.out8(0x37A, 0x00);
        bus.out8(0x37A, 0x04);
        ASSERT_TRUE(within(2s, [&] { return daemon.count("+F") == 2 + i; }));
    }
    const auto shown = rx->notices().take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "rigctld: F 435150000 -> RPRT -5");
    // Every F was refused, so there is no acknowledged frequency and the value stays -1.
    EXPECT_EQ(rx->acknowledgedHz(), -1);
    port.attachReceiver(nullptr);
}

// --- The start-up ramps move nothing ---

class ParkedRamp : public RotatorFixture, public ::testing::WithParamInterface<double> {};

TEST_P(ParkedRamp, TheStartupCheckFindsTheRotatorsAndTurnsNothing) {
    // Static because the unit belongs to the fixture and outlives the locals of the test body.
    static const auto station = stationScale();
    open(&station, GetParam(), 0);
    // The azimuth ramp only has to trip somewhere. The elevation ramp must trip at 20, the value
    // at which this scale puts the resting 0 degrees.
    EXPECT_GE(ramp(0), 0);
    EXPECT_EQ(ramp(1), 20);
    std::this_thread::sleep_for(500ms);  // past the settling of the last latch
    // Checked at both ends: no P reached the daemon, and the unit counted none as sent.
    EXPECT_EQ(daemon->count("+P"), 0);
    EXPECT_EQ(unit->positionCommandsSent(), 0);
    // A target away from the position is sent; north is the end of the 0-360
    // range nearer the antenna.
    latch(0, static_cast<std::uint8_t>(station.azimuthToPosition(0, 0) + 0.5));
    // With 20 standing for 0 degrees, 40 gives the 10.00 degrees of elevation expected in the
    // command.
    latch(1, 40);
    // From 270 the way to 360 is 90 degrees and to 0 is 270, so 360 is sent; from 0 and 90 the
    // nearer end is 0.
    const std::string north = GetParam() > 180 ? "+P 360.00 10.00" : "+P 0.00 10.00";
    EXPECT_TRUE(within(2s, [&] { return daemon->count(north) == 1; })) << north;
}

INSTANTIATE_TEST_SUITE_P(Parked, ParkedRamp, ::testing::Values(0.0, 90.0, 270.0),
                         [](const auto& i) { return "az" + std::to_string(int(i.param)); });

// Two decimals and no folding into 0 to 360: 420 and -170.5 stay as they are, and 359.996 rounds
// up to 360.00 without turning into 0. A tiny negative angle loses its sign, where plain
// formatting would print "-0.00".
TEST(RotctldDegrees, PhysicalDegreesAreSentAsTheyAre) {
    EXPECT_EQ(RotctldUnit::degreesText(360), "360.00");
    EXPECT_EQ(RotctldUnit::degreesText(359.996), "360.00");
    EXPECT_EQ(RotctldUnit::degreesText(359.99), "359.99");
    EXPECT_EQ(RotctldUnit::degreesText(420), "420.00");
    EXPECT_EQ(RotctldUnit::degreesText(-170.5), "-170.50");
    EXPECT_EQ(RotctldUnit::degreesText(-0.001), "0.00");
}

}  // namespace
