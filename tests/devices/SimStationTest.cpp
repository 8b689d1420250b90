// The parallel port on the bus and the simulated station behind it.

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "devices/sim/SimStation.hpp"
#include "frontends/headless/ScriptRunner.hpp"
#include "pc/ParallelPort.hpp"
#include "support/CountScales.hpp"

namespace {

using devices::sim::SimSettings;
using devices::sim::SimStation;
using pc::ParallelPort;
using pc::PortBus;

// Keeps the control bytes it is given in order, so a test can check strobe edges and not just the
// final register value.
class Receiver final : public pc::PulseReceiver {
  public:
    void controlWritten(std::uint8_t c) override { seen.push_back(c); }
    std::vector<std::uint8_t> seen;
};

// Puts a simulated station behind a port at 0x278 on a virtual clock. Time moves only when a test
// calls ms(), so positions can be checked exactly and no test waits. The settings are filled in
// before the station is built from them.
class Station : public ::testing::Test {
  public:
    Station() {
        settings.azTurnSeconds = 24;  // 10 counts a second
        settings.elTurnSeconds = 18;
        settings.scale = &scale;
        settings.azParkCount = 10;
        settings.elParkCount = 20;
        station = std::make_unique<SimStation>(clock, settings);
        port = std::make_unique<ParallelPort>(0x278, *station);
        port->attachTo(bus);
    }
    // Keeps the other control bits and changes bit 3 for the channel, then pulses bit 0. From
    // 0x0C, channel 0 writes 0x0C, 0x0D and 0x0C; channel 1 writes 0x04, 0x05 and 0x04.
    void latch(int channel, std::uint8_t v) {
        const std::uint8_t c = bus.in8(0x27A);
        const std::uint8_t sel = channel == 0 ? (c | 0x08) : (c & ~0x08);
        bus.out8(0x27A, static_cast<std::uint8_t>(sel));
        bus.out8(0x278, v);
        bus.out8(0x27A, static_cast<std::uint8_t>(sel | 1));
        bus.out8(0x27A, static_cast<std::uint8_t>(sel & ~1));
    }
    // Reading has a side effect: the control register is rewritten to select the channel, and the
    // selection stays for what follows.
    std::uint8_t status(int channel) {
        const std::uint8_t c = bus.in8(0x27A);
        bus.out8(0x27A, static_cast<std::uint8_t>(channel == 0 ? (c | 0x08) : (c & ~0x08)));
        return bus.in8(0x279);
    }
    // Widening before the multiplication keeps long waits from overflowing an int, which would
    // happen above about 2147 s.
    void ms(int n) { clock.advanceMicros(std::int64_t{n} * 1000); }

    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00"), 1};
    testsupport::DegreeScale scale{240};  // a turn of 240 counts
    SimSettings settings;
    PortBus bus;
    std::unique_ptr<SimStation> station;
    std::unique_ptr<ParallelPort> port;
};

TEST_F(Station, StartsParkedAtTargetWithTheBiosControlValue) {
    // Must come first, as status() rewrites the control register and the start value would be
    // lost.
    EXPECT_EQ(bus.in8(0x27A), 0x0C);
    EXPECT_EQ(status(0), 0x90);  // unit on, at target
    EXPECT_EQ(status(1), 0x90);
    EXPECT_EQ(bus.in8(0x378), 0xFF);  // another port: nothing there
}

TEST_F(Station, LatchTakesTheDataOnTheStrobeForTheSelectedChannelOnly) {
    latch(1, 200);
    EXPECT_EQ(station->target(1), 200);
    // The other channel still holds its parking count, so the strobe reached the selected one
    // alone.
    EXPECT_EQ(station->target(0), 10);
    EXPECT_EQ(bus.in8(0x278), 200);
    // Data written with the strobe already high, or without a strobe, is not taken.
    bus.out8(0x278, 99);
    EXPECT_EQ(station->target(1), 200);
}

TEST_F(Station, RotatorTurnsAtASteadySpeedAndTripsWithinHalfACount) {
    latch(0, 60);
    EXPECT_EQ(status(0) & 0x10, 0);
    ms(4900);
    // From count 10 at 10 counts a second, 4.9 s bring the axis to 59, a full count short, so the
    // comparator is still off. Another 60 ms reach 59.6, inside the half count.
    EXPECT_NEAR(station->position(0), 59, 1e-9);
    EXPECT_EQ(status(0) & 0x10, 0);
    ms(60);
    EXPECT_EQ(status(0) & 0x10, 0x10);  // 59.6 of 60
    ms(10000);
    // Far more time than needed has passed, so this checks that the axis stops on its target and
    // doesn't run past it.
    EXPECT_DOUBLE_EQ(station->position(0), 60);
    ms(1000);
    EXPECT_NEAR(station->position(1), 20, 1e-9);  // the other axis stayed
}

TEST_F(Station, ManualAxisIsReadOnItsOwnChannelAndTurnsOnlyByHand) {
    station->setManual(1, true);
    EXPECT_EQ(status(0) & 0x08, 0);
    EXPECT_EQ(status(1) & 0x08, 0x08);
    latch(1, 100);
    ms(10000);
    EXPECT_DOUBLE_EQ(station->position(1), 20);
    station->turnToDegrees(1, 30);
    // Turning by hand takes effect without any clock time. At two counts a degree, 30 degrees are
    // count 60; the target of 100 latched earlier has no say.
    EXPECT_DOUBLE_EQ(station->position(1), 60);
}

TEST_F(Station, JammedAxisStandsAndUnitOffReadsNoLines) {
    station->setJammed(0, true);
    latch(0, 100);
    ms(20000);
    EXPECT_DOUBLE_EQ(station->position(0), 10);
    station->setJammed(0, false);
    // The jam is cleared first, so only the unit being off can now hold the axis at 10 with a
    // target of 100 waiting.
    station->setUnitOn(false);
    ms(20000);
    EXPECT_DOUBLE_EQ(station->position(0), 10);
    EXPECT_EQ(status(0), 0x00);
}

TEST_F(Station, ReceiverSeesEveryControlWrite) {
    Receiver r;
    port->attachReceiver(&r);
    latch(0, 5);
    // The first 0x0C equals the value already in the register and is still reported: the receiver
    // hears writes, not changes. The data write between them doesn't appear.
    EXPECT_EQ(r.seen, (std::vector<std::uint8_t>{0x0C, 0x0D, 0x0C}));
    port->attachReceiver(nullptr);
    bus.out8(0x27A, 4);
    EXPECT_EQ(r.seen.size(), 3u);
}

// Control reads 0x04 because the latch for channel 1 cleared bit 3 of the starting 0x0C. In
// azimuth a count is a degree here, while elevation count 40 is 20 degrees. Lines from added
// writers follow the station's own.
TEST_F(Station, StateNamesTargetsPositionsDegreesAndControl) {
    latch(1, 40);
    ms(100000);
    station->setManual(0, true);
    station->turnTo(0, 33.5);
    station->addStateWriter([](std::ostream& o) { o << "rx pulses 0\n"; });
    std::ostringstream out;
    station->writeState(out);
    EXPECT_EQ(out.str(),
              "unit on\n"
              "control 0x04\n"
              "az target 10 position 33.50 targetDeg 10.00 positionDeg 33.50 mode manual\n"
              "el target 40 position 40.00 targetDeg 20.00 positionDeg 20.00 mode auto\n"
              "rx pulses 0\n");
}

TEST(UnconnectedPort, ReadsNoUnitAndKeepsItsControlValue) {
    pc::UnconnectedLines lines;
    ParallelPort port(0x378, lines);
    PortBus bus;
    port.attachTo(bus);
    // The mask covers unit on (0x80), at target (0x10) and manual (0x08), so a program sees no
    // unit at all and not one in some odd state.
    EXPECT_EQ(bus.in8(0x379) & 0x98, 0);
    bus.out8(0x37A, 0x05);
    EXPECT_EQ(bus.in8(0x37A), 0x05);
}

// One script line and what it should parse to. Channel is 0 for az and 1 for el, and both channel
// and value are expected to be 0 where the action doesn't use them.
struct StationLine {
    const char* name;
    const char* line;
    frontends::headless::StationVerb verb;
    int channel;
    double value;
};

class StationScriptLines : public ::testing::TestWithParam<StationLine> {};

TEST_P(StationScriptLines, Parse) {
    std::vector<frontends::headless::ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(frontends::headless::parseScript(GetParam().line, lines, error)) << error;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].command, frontends::headless::Command::Station);
    EXPECT_EQ(lines[0].station.verb, GetParam().verb);
    EXPECT_EQ(lines[0].station.channel, GetParam().channel);
    EXPECT_DOUBLE_EQ(lines[0].station.value, GetParam().value);
}

using V = frontends::headless::StationVerb;
// A bare number after turn is a count, while a trailing deg makes it degrees and yields a
// different verb. The autoAz row has repeated spaces, which must not count as empty words.
INSTANTIATE_TEST_SUITE_P(
    Table, StationScriptLines,
    ::testing::Values(StationLine{"unitOff", "station unit off", V::UnitOff, 0, 0},
                      StationLine{"manualEl", "station manual el", V::Manual, 1, 0},
                      StationLine{"autoAz", "station  auto   az", V::Auto, 0, 0},
                      StationLine{"turnCount", "station turn az 120", V::TurnCount, 0, 120},
                      StationLine{"turnDegrees", "station turn el 12.5 deg", V::TurnDegrees, 1,
                                  12.5},
                      StationLine{"jam", "station jam az", V::Jam, 0, 0},
                      StationLine{"free", "station free el", V::Free, 1, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// A faulty script line with the exact message expected. The leading "1: " is the script's line
// number, as each case is a script of one line.
struct BadStationLine {
    const char* name;
    const char* line;
    const char* message;
};

class StationScriptErrors : public ::testing::TestWithParam<BadStationLine> {};

TEST_P(StationScriptErrors, NameTheLine) {
    std::vector<frontends::headless::ScriptLine> lines;
    std::string error;
    EXPECT_FALSE(frontends::headless::parseScript(GetParam().line, lines, error));
    EXPECT_EQ(error, GetParam().message);
}

// The cases separate a missing word from a wrong one: "station jam" fails on its word count, while
// "station manual x" has enough words and fails on the axis name.
INSTANTIATE_TEST_SUITE_P(
    Table, StationScriptErrors,
    ::testing::Values(
        BadStationLine{"nothing", "station", "1: station needs what to do"},
        BadStationLine{"unitMaybe", "station unit maybe", "1: station unit needs on or off"},
        BadStationLine{"noAxis", "station jam", "1: station jam: wrong number of words"},
        BadStationLine{"badAxis", "station manual x", "1: station manual needs az or el"},
        BadStationLine{"notANumber", "station turn az far",
                       "1: station turn needs a number, not 'far'"},
        BadStationLine{"badUnit", "station turn az 5 rad",
                       "1: station turn: only 'deg' may follow the number"},
        BadStationLine{"unknown", "station dance", "1: unknown station action 'dance'"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
