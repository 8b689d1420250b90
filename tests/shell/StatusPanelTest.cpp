/*
 * Checks the status texts beside the map: distances, remaining pass time, pass boxes, clock, range
 * rate and trend arrow. Most tests run the real cycle up to a tracking pass, where a step hook
 * sets tracker values, calls the writer, copies the screen and pushes F10 to end the run. Values
 * must be set and read within one hook, since later passes compute and draw anew. The Doppler
 * lines need no cycle and are written straight to a display.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string_view>

#include "shell/CycleFixture.hpp"
#include "shell/StatusPanel.hpp"
#include "support/NullFrontEnd.hpp"

namespace {

using testing_shell::CycleTest;
namespace scan = pc::scan;

// Adds panel() to the cycle fixture, so a test only has to set the values it is about and compare
// the rows.
class StatusPanelTest : public CycleTest {
  protected:
    // In a tracking pass of the ISS (two satellites with AO-91 when asked), sets
    // values, writes the panel as the pass does, and returns the screen rows.
    std::vector<std::string> panel(const std::function<void(shell::Tracker&)>& setUp,
                                   bool twoSatellites = false) {
        writeStation({orbit_test::referenceRecord("ISS"), orbit_test::referenceRecord("AO-91")});
        // "k" asks for two satellites and then takes a number for each; "e" asks for one.
        keys(twoSatellites ? "k1\r2\r" : "e1\r");
        std::vector<std::string> rows;
        frontEnd.steps.push_back({[&](shell::Tracker& t) { return tracking(t); },
                                  [&](pc::Machine& m) {
                                      // The values go in after the pass has computed its own, and
                                      // the panel is written at once, so nothing replaces them in
                                      // between.
                                      setUp(*tracked);
                                      tracked->writeStatusPanel();
                                      // Screen row r ends up at index r - 1: the distance line of
                                      // row 2 is rows[1].
                                      for (int r = 1; r <= 25; ++r) rows.push_back(row(r));
                                      m.keyboard.pushExtended(scan::F10);
                                  }});
        EXPECT_EQ(run(), 0);
        return rows;
    }
};

// The half is added on top of the rounding done in writing: 1234.2 becomes 1234.7 and is written
// as 1235, where rounding alone would give 1234. Likewise 412.6 becomes 413.1 and shows as 413.
TEST_F(StatusPanelTest, DistanceLineAddsHalfAKilometreBeforeWriting) {
    auto rows = panel([](shell::Tracker& t) {
        t.satellite.orbit.height = 412.6;
        t.satellite.look.slantRange = 1234.2;
    });
    // If the hook never ran, rows is empty and the indexing below would be out of bounds, so the
    // test stops here.
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[1], "Etaisyys maapallosta   413 km, asemasta  1235 km");
}

// Uses a satellite that really is far away instead of set values, and reads the panel the pass
// wrote itself. Distances appear in thousands of kilometres with one decimal.
TEST_F(StatusPanelTest, FarSatelliteGetsTheSecondFormOfTheDistanceLine) {
    // A made-up orbit of a revolution in ten days, 160000 km out.
    writeStation({testing_shell::circularElements("FAR", 0.1, 144, 30)});
    keys("e1\r");
    std::string line;
    frontEnd.steps.push_back({[&](shell::Tracker& t) { return tracking(t); },
                              [&](pc::Machine& m) {
                                  line = row(2);
                                  m.keyboard.pushExtended(scan::F10);
                              }});
    EXPECT_EQ(run(), 0);
    // Makes sure the orbit puts the satellite far enough out, so that a wrong line can't be blamed
    // on the set-up.
    ASSERT_GT(tracked->satellite.look.slantRange, 100000);
    char expected[80];
    std::snprintf(expected, sizeof expected, "Etaisyys maapalloon %5.1fE03, asemaan %5.1fE03 km",
                  tracked->satellite.orbit.height / 1000,
                  tracked->satellite.look.slantRange / 1000);
    // The expected text is built after the run from the values the tracker still holds, which is
    // why F10 is pushed as soon as the row has been read.
    EXPECT_EQ(line, expected);
}

// Times are in days, so 7.6 / 1440 is 7.6 minutes and must show as 8, not 7. The elevation of 12
// puts the satellite in view, where the line gives the time left until LOS.
TEST_F(StatusPanelTest, RemainingPassTimeIsRoundedToWholeMinutes) {
    auto rows = panel([](shell::Tracker& t) {
        t.satellite.look.elevation = 12;
        t.passSearch.slots[0].losTime = t.timeKeeper.currentTime + 7.6 / 1440;
    });
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[2].substr(17, 12), "QSO    8 min");
}

// An aosHhmm of -1 marks the cut-off. The box then counts down to the placeholder AOS, half a day
// or 12.00 hours, and shows "El < 0" in place of a pass.
TEST_F(StatusPanelTest, PassBoxOfACutOffSatelliteReadsElBelowZero) {
    // The satellite not tracked now was cut off: AOS placeholder half a day ahead.
    std::size_t other = 0;
    auto rows = panel(
        [&](shell::Tracker& t) {
            // Which satellite the cycle is on at this moment is not fixed, so the test takes the
            // slot of the other one and below checks the box that belongs to it.
            other = t.state.currentSat == t.state.sat1Name ? 1 : 0;
            t.satellite.look.elevation = -20;
            t.passSearch.slots[other].aosHhmm = -1;
            t.passSearch.slots[other].aosTime = t.timeKeeper.currentTime + 0.5;
            t.state.panelRedraw = true;
        },
        true);
    ASSERT_EQ(rows.size(), 25u);
    ASSERT_TRUE(tracked->state.twoSatMode);
    if (other == 1) {
        EXPECT_EQ(rows[16], "     2. 12.00 hh.mm");
        EXPECT_EQ(rows[17], "        El < 0");
        EXPECT_EQ(rows[19], "     2. AO-91");
    } else {
        EXPECT_EQ(rows[13], "     1. 12.00 hh.mm");
        EXPECT_EQ(rows[14], "        El < 0");
        EXPECT_EQ(rows[19], "     1. ISS");
    }
    EXPECT_EQ(rows[20], "");  // pair line 2 of a cut-off satellite: one blank
}

// In tracking the clock text of the pass's reading stands at 36,23, and a tuning
// step without pulses leaves its range-rate line at 54,21.
TEST_F(StatusPanelTest, TrackingShowsTheClockAndTheRangeRateLine) {
    writeStation({orbit_test::referenceRecord("ISS")});
    keys("e1\r");
    std::string rateLine, clockLine, clockText;
    // Called at every pump of the machine, but takes its texts only once, at the first key poll in
    // tracking that finds a range-rate line. Line and clock are copied in the same call, so both
    // belong to the same moment.
    frontEnd.observe = [&](shell::Tracker& t, pc::Pump why) {
        if (!rateLine.empty() || why != pc::Pump::Poll || !t.passSearch.marksEnabled) return;
        if (text(54, 21, 21).find("km/h") == std::string::npos) return;
        rateLine = text(54, 21, 21);
        clockLine = text(36, 23, 10);
        // The tracker keeps its text in code page 437; it is converted to UTF-8 to compare with
        // the text read from the screen.
        clockText = base::cp437ToUtf8(t.timeKeeper.clockString.view());
    };
    // A tuning step comes every 5.4 s; three minutes are more than enough.
    frontEnd.steps.push_back(
        {[&](shell::Tracker& t) { return !rateLine.empty() || t.timeKeeper.utHours > 10.05; },
         [](pc::Machine& m) { m.keyboard.pushExtended(scan::F10); }});
    // If no line turns up, the time bound in the step above still lets F10 end the run, and the
    // size check below reports it.
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(rateLine.size(), 21u) << "no range-rate line";
    // Held in tens of km/h, hence the factor of ten below. The text is always 21 wide: 9 for the
    // word, 6 for the number and 6 for the unit with its blanks.
    const double tens = tracked->doppler.approachTens;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%s%6.0f km/h ", tens >= 0 ? "Lahestyi " : "Loittoni ",
                  std::fabs(tens * 10));
    EXPECT_EQ(rateLine, expected);
    EXPECT_EQ(clockText.size(), 10u);
    EXPECT_EQ(clockLine, clockText);
}

// Values for the two lines and what rows 20 and 21 must then hold; an "x" in an expected text is a
// character left untouched.
struct DopplerLinesCase {
    const char* name;
    orbit::DopplerLines lines;
    const char* row20;  // from column 54
    const char* row21;
};

class DopplerLinesTest : public ::testing::TestWithParam<DopplerLinesCase> {
  protected:
    // The machine is built from the clock and the front end, so both must be declared before it.
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00"), 0};
    testsupport::NullFrontEnd frontEnd;
    pc::Machine machine{clock, frontEnd};
};

TEST_P(DopplerLinesTest, WrittenAtColumn54) {
    auto& d = machine.display;
    // Filled with "x" first, so the test shows both where a written text ends and whether a row
    // was left alone.
    for (int r : {20, 21}) {
        d.gotoXY(54, r);
        d.write("xxxxxxxxxxxxxxxxxxxxxxxxx");
    }
    shell::writeDopplerLines(d, GetParam().lines, texts::Catalogue{});
    // Column 54 is index 53, and only as many characters are compared as the expected text has.
    const auto at = [&](int r, std::string_view want) {
        return std::string(d.rowText(r).substr(53, want.size()));
    };
    EXPECT_EQ(at(20, GetParam().row20), GetParam().row20);
    EXPECT_EQ(at(21, GetParam().row21), GetParam().row21);
}

using Kind = orbit::DopplerLines::Kind;
// A speed of 256 tens shows as 2560 km/h, and row 20 is blanked. 2560 / 1080 is about 2.37 and
// shows as 2 Hz/MHz; on 435 MHz the shift is about 0.00103 MHz, giving 435.0010. With a downlink,
// Doppler stands in row 20 and the frequency in row 21; without one, Doppler moves to row 21 and
// row 20 is not touched.
INSTANTIATE_TEST_SUITE_P(
    Lines, DopplerLinesTest,
    ::testing::Values(DopplerLinesCase{"Nearing",
                                       {Kind::rangeRate, 256, 0, 0, false},
                                       "                    x",
                                       "Lahestyi   2560 km/h x"},
                      DopplerLinesCase{"Receding",
                                       {Kind::rangeRate, -256, 0, 0, false},
                                       "                    x",
                                       "Loittoni   2560 km/h x"},
                      // A receding speed under ten km/h is cut to minus nothing: still nearing.
                      DopplerLinesCase{"RecedingUnderTen",
                                       {Kind::rangeRate, -0.0, 0, 0, false},
                                       "                    x",
                                       "Lahestyi      0 km/h x"},
                      DopplerLinesCase{
                          "DopplerWithDownlink",
                          {Kind::doppler, 0, 2560 / 1080.0, 435.0 + 435.0 * 2560 / 1.08e9, true},
                          "Doppler +  2 Hz/MHz  x",
                          "Frx = 435.0010 MHz   x"},
                      DopplerLinesCase{"NegativeDoppler",
                                       {Kind::doppler, 0, -2560 / 1080.0, 145.79, true},
                                       "Doppler   -2 Hz/MHz  x",
                                       "Frx = 145.7900 MHz   x"},
                      DopplerLinesCase{"DopplerWithoutDownlink",
                                       {Kind::doppler, 0, 2560 / 1080.0, 0, false},
                                       "xxxxxxxxxx",
                                       "Doppler +  2 Hz/MHz  x"}),
    [](const auto& c) { return std::string(c.param.name); });

// The elevation last kept for comparison, the new one, the arrow expected as its character code
// (24 up, 25 down), and the reference kept afterwards.
struct TrendCase {
    const char* name;
    double reference;
    double elevation;
    std::uint8_t arrow;
    double referenceAfter;
};

class TrendArrowTest : public StatusPanelTest, public ::testing::WithParamInterface<TrendCase> {};

// The arrow compares the exact elevation with the stored reference, which writeTrendArrow() may
// then replace. Both results are copied inside the hook, before another pass can change them.
TEST_P(TrendArrowTest, ArrowAndReference) {
    writeStation({orbit_test::referenceRecord("ISS")});
    keys("e1\r");
    std::uint8_t arrow = 0;
    double after = 0;
    frontEnd.steps.push_back({[&](shell::Tracker& t) { return tracking(t); },
                              [&](pc::Machine& m) {
                                  tracked->state.trendReference = GetParam().reference;
                                  tracked->satellite.look.elevationExact = GetParam().elevation;
                                  tracked->writeTrendArrow();
                                  arrow = m.display.cell(4, 3).ch;
                                  after = tracked->state.trendReference;
                                  m.keyboard.pushExtended(scan::F10);
                              }});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(arrow, GetParam().arrow);
    EXPECT_DOUBLE_EQ(after, GetParam().referenceAfter);
}

// A step of 0.3 turns the arrow but leaves the reference at 10, so slow changes add up against it;
// a step of 0.6 moves the reference along. No change at all counts as rising.
INSTANTIATE_TEST_SUITE_P(Trend, TrendArrowTest,
                         ::testing::Values(TrendCase{"RisingSmallStep", 10, 10.3, 24, 10},
                                           TrendCase{"RisingBigStep", 10, 10.6, 24, 10.6},
                                           TrendCase{"Level", 10, 10, 24, 10},
                                           TrendCase{"SinkingSmallStep", 10, 9.7, 25, 10},
                                           TrendCase{"SinkingBigStep", 10, 9.4, 25, 9.4}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
