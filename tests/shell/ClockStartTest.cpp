// The PC clock started by UTC (--clock-utc) or in the station's zone (--clock):
// the line printed at start, the clocks in several time zones of the machine,
// the UTC the tracking runs on, and the stop of a clock before the epoch.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "base/Cp437.hpp"
#include "shell/ClockStart.hpp"
#include "shell/CycleFixture.hpp"
#include "support/Command.hpp"
#include "support/NullFrontEnd.hpp"
#include "support/StationDir.hpp"

namespace {

// The printed line depends on the offset alone. Each offset is paired with three zones, so a
// result that followed the machine's zone would differ between cases that share a line.
struct ClockCase {
    const char* name;
    const char* zone;  // TZ of the machine
    int offsetHours;   // clockOffsetHours of TRCFG.DTA
    const char* line;  // printed for --clock-utc "2018-01-21 12:00:00"
};

class ClockUtc : public ::testing::TestWithParam<ClockCase> {
  protected:
    void SetUp() override {
        // An unset TZ leaves the saved text empty, which tells the tear-down to unset it again.
        // The tzset call after each change makes the C library take up the new zone.
        if (const char* tz = std::getenv("TZ")) saved = tz;
        ::setenv("TZ", GetParam().zone, 1);
        ::tzset();
    }
    void TearDown() override {
        if (saved.empty())
            ::unsetenv("TZ");
        else
            ::setenv("TZ", saved.c_str(), 1);
        ::tzset();
    }
    std::string saved;
};

TEST_P(ClockUtc, ThePcClockReadsUtcPlusTheOffsetInEveryZone) {
    const auto& c = GetParam();
    const auto utc = *pc::parseDateTime("2018-01-21 12:00:00");
    // The offset is added to the UTC in milliseconds: -7 hours is -25200000 ms, which turns 12:00
    // into 05:00.
    const std::int64_t want = pc::toEpochMs(utc) + std::int64_t{c.offsetHours} * 3600000;
    pc::RealClock real(utc, &std::chrono::system_clock::now, true);
    real.setZoneHours(c.offsetHours);
    // The real clock keeps running between its making and this read, so it may be ahead by less
    // than a second. The virtual clock below is compared exactly.
    const auto got = pc::toEpochMs(real.now()) - want;
    EXPECT_GE(got, 0);
    EXPECT_LT(got, 1000);
    pc::VirtualClock virtualClock(utc, 0, true);
    virtualClock.setZoneHours(c.offsetHours);
    EXPECT_EQ(pc::toEpochMs(virtualClock.now()), want);
    // The flag tells which side the given time is on: true for UTC, false for the PC clock.
    EXPECT_EQ(shell::clockStartLine(utc, true, c.offsetHours), c.line);
    // --clock names the PC clock: the same line from the other side.
    EXPECT_EQ(shell::clockStartLine(pc::fromEpochMs(want), false, c.offsetHours), c.line);

    // The program prints it once at start, whatever the machine's zone.
    testsupport::StationDir dir;
    datafiles::TrackerConfig config;
    config.clockOffsetHours = static_cast<std::int16_t>(c.offsetHours);
    testsupport::writeFile(dir.path() / "TRCFG.DTA",
                           testsupport::recordBytes(std::vector<datafiles::TrackerConfig>{config}));
    testsupport::writeFile(dir.path() / "quit.script", "quit\n");
    // The order of the redirections matters: standard error goes to the pipe first, and only then
    // is standard output dropped. What is read back is therefore standard error alone.
    const std::string run = std::string("TZ=") + c.zone + " " + ORBIKON_BINARY +
                            " --headless --script " + (dir.path() / "quit.script").string() +
                            " --dir " + dir.path().string() +
                            " --clock-utc \"2018-01-21 12:00:00\" 2>&1 >/dev/null";
    // The whole output is compared, so a line printed twice or any other message on standard error
    // fails the test.
    EXPECT_EQ(testsupport::commandOutput(run), std::string(c.line) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Zones, ClockUtc,
    ::testing::Values(
        ClockCase{"Utc0", "UTC", 0, "PC clock 2018-01-21 12:00:00 = 12:00:00 UTC"},
        ClockCase{"Utc2", "UTC", 2, "PC clock 2018-01-21 14:00:00 = 12:00:00 UTC"},
        ClockCase{"UtcMinus7", "UTC", -7, "PC clock 2018-01-21 05:00:00 = 12:00:00 UTC"},
        ClockCase{"Helsinki0", "Europe/Helsinki", 0, "PC clock 2018-01-21 12:00:00 = 12:00:00 UTC"},
        ClockCase{"Helsinki2", "Europe/Helsinki", 2, "PC clock 2018-01-21 14:00:00 = 12:00:00 UTC"},
        ClockCase{"HelsinkiMinus7", "Europe/Helsinki", -7,
                  "PC clock 2018-01-21 05:00:00 = 12:00:00 UTC"},
        ClockCase{"Kolkata0", "Asia/Kolkata", 0, "PC clock 2018-01-21 12:00:00 = 12:00:00 UTC"},
        ClockCase{"Kolkata2", "Asia/Kolkata", 2, "PC clock 2018-01-21 14:00:00 = 12:00:00 UTC"},
        ClockCase{"KolkataMinus7", "Asia/Kolkata", -7,
                  "PC clock 2018-01-21 05:00:00 = 12:00:00 UTC"}),
    [](const ::testing::TestParamInfo<ClockCase>& i) { return std::string(i.param.name); });

// The UTC side carries its date only when that differs from the PC clock's. Seven hours back from
// 01:30 on 1 January is 18:30 the day before, which also changes the year.
TEST(ClockStartLine, TheUtcDateWhenItIsAnotherDay) {
    const auto utc = *pc::parseDateTime("2018-01-01 01:30:00");
    EXPECT_EQ(shell::clockStartLine(utc, true, -7),
              "PC clock 2017-12-31 18:30:00 = 2018-01-01 01:30:00 UTC");
    EXPECT_EQ(shell::clockStartLine(utc, false, 2),
              "PC clock 2018-01-01 01:30:00 = 2017-12-31 23:30:00 UTC");
}

class ClockUtcTracking : public testing_shell::CycleTest {};

TEST_F(ClockUtcTracking, TheTrackingRunsOnTheGivenUtc) {
    // The station's PC clock runs two hours ahead of UTC.
    clock = pc::VirtualClock(*pc::parseDateTime("2018-01-21 12:00:00"), 1000, true);
    writeStation({orbit_test::referenceRecord("ISS")});
    keys("e1\r");
    // The condition is called at each look outside, so it can note the UTC hour when tracking
    // first holds; F10 is typed right after. It returns false before that and leaves the value
    // alone.
    double utHours = 0;
    whenKey(
        [&](shell::Tracker& t) {
            if (!tracking(t)) return false;
            utHours = t.timeKeeper.utHours;
            return true;
        },
        0x44);  // F10
    EXPECT_EQ(run(), 0);
    // Noon UTC with six minutes of room for the start-up and the search. An offset of two hours
    // left in or taken off twice would give about 14 or 10.
    EXPECT_GE(utHours, 12.0);
    EXPECT_LT(utHours, 12.1);
}

TEST(TrackingTimeStart, AClockBeforeTheEpochEndsOnItsScreen) {
    // Two seconds before midnight serves both halves: the day is still 21 January for the epoch
    // check, while the display start already falls on the next day.
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 23:59:58"), 0};
    testsupport::NullFrontEnd frontEnd;
    pc::Machine machine{clock, frontEnd};
    orbit::TimeKeeper time;
    orbit::ElementSet elements;
    elements.epochYear = 18;
    elements.daysInEpochYear = 365;
    // Day 25 of the same year puts the epoch more than three days after the clock, so the start
    // must be refused.
    elements.epochDay = 25.0;
    try {
        shell::startTrackingTime(machine, time, elements, 0, texts::Catalogue{});
        // Reached only if the call returns, which would mean that the early clock was accepted.
        FAIL() << "no stop";
    } catch (const pc::ProgramExit& e) {
        // The stop counts as an ordinary end with code 0, so the cause can be told only from the
        // reason text and the screen.
        EXPECT_EQ(e.code, 0);
        EXPECT_NE(e.reason.find("before the epoch"), std::string::npos);
    }
    using namespace base::literals;
    EXPECT_TRUE(machine.display.screenContains(
        "Aloitusaika on aikaisempi kuin ratatietojen Epoch time !"_cp));
    EXPECT_EQ(machine.speaker.log().size(), 1u);  // the bell
    EXPECT_EQ(machine.display.cell(10, 12).ch, 'A');
    // The low four bits of the attribute are the foreground colour; the mask leaves the background
    // out of the comparison.
    EXPECT_EQ(machine.display.cell(10, 12).attr & 0x0F, 12);
    EXPECT_TRUE(machine.display.screenContains(
        "         Virhe joko mikron ajassa (DD.MM.YY ?) tai ratatiedoissa"_cp));
    EXPECT_EQ(machine.display.whereX(), 79);
    EXPECT_EQ(machine.display.whereY(), 24);

    // From the epoch's own day on the tracking time starts.
    elements.epochDay = 21.5;
    // Noon of 21 January lies before the clock's 23:59:58, so the same call now returns and sets
    // the day counts.
    shell::startTrackingTime(machine, time, elements, 0, texts::Catalogue{});
    EXPECT_DOUBLE_EQ(time.dayCount, 21);
    EXPECT_DOUBLE_EQ(time.displayStartDay, 22);  // the last 26 s of a day count from tomorrow
}

}  // namespace
