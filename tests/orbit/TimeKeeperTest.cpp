// Clock, day numbers and the time formatters.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "OrbitFixture.hpp"
#include "orbit/Calendar.hpp"
#include "pc/Clock.hpp"

namespace {

using namespace orbit_test;

// Builds an element set with only its epoch filled in, which is what the clock functions under
// test are given. The year has two digits, and the length of that year follows from division by
// four: 16 gives 366 days, 18 gives 365. The default day 1 puts the epoch at the very start of the
// year, so that a start later in that year is not before it.
orbit::ElementSet epochOf(int epochYear, double epochDay = 1) {
    orbit::ElementSet e;
    e.epochYear = epochYear;
    e.daysInEpochYear = std::fmod(epochYear, 4.0) == 0 ? 366 : 365;
    e.epochDay = epochDay;
    return e;
}

// --- readClockTime: the date corrected to UTC ---

struct UtcCase {
    const char* pcClock;
    // Hours the PC clock is ahead of UTC, so UTC is the PC time minus this: 01:30 with 2 is 23.5 h
    // on the day before, and 22:15 with -3 is 1.25 h on the day after.
    int clockOffsetHours;
    double year2;
    int month;
    double day;
    double dayOfYear;
    double utHours;
};

class UtcCorrection : public ::testing::TestWithParam<UtcCase> {};

// The date has to be set before the time, since the correction to UTC moves the day, month and
// year that setClockDate stored. The epoch year is the expected UTC year, so no whole years enter
// the day count here.
TEST_P(UtcCorrection, GivesTheUtcDate) {
    const UtcCase& c = GetParam();
    pc::DateTime t = *pc::parseDateTime(c.pcClock);
    orbit::TimeKeeper k;
    k.clockOffsetHours = c.clockOffsetHours;
    k.setClockDate(t);
    k.setClockTime(t.hour, t.minute, t.second, epochOf(static_cast<int>(c.year2)), 0, true);
    EXPECT_EQ(k.clockYear2, c.year2);
    EXPECT_EQ(k.clockMonth, c.month);
    EXPECT_EQ(k.clockDay, c.day);
    EXPECT_EQ(k.clockDayOfYear, c.dayOfYear);
    EXPECT_DOUBLE_EQ(k.utHours, c.utHours);
    // The correction starts from the PC date every time: a second reading agrees.
    k.setClockTime(t.hour, t.minute, t.second, epochOf(static_cast<int>(c.year2)), 0, true);
    EXPECT_EQ(k.clockDayOfYear, c.dayOfYear);
}

// Most cases push UTC over a day, month or year boundary. The length of the year must be that of
// the UTC year and not of the PC date: 1 January 2017 at 01:00, two hours ahead, is day 366 of
// 2016.
INSTANTIATE_TEST_SUITE_P(OffsetsAndLeapYears, UtcCorrection,
                         ::testing::Values(UtcCase{"2018-01-01 01:30:00", 2, 17, 12, 31, 365, 23.5},
                                           UtcCase{"2018-01-31 22:15:00", -3, 18, 2, 1, 32, 1.25},
                                           UtcCase{"2016-03-10 12:00:00", 0, 16, 3, 10, 70, 12},
                                           UtcCase{"2017-01-01 01:00:00", 2, 16, 12, 31, 366, 23},
                                           UtcCase{"2018-12-31 23:30:00", -1, 19, 1, 1, 1, 0.5},
                                           UtcCase{"2018-03-01 01:00:00", 2, 18, 2, 28, 59, 23},
                                           // 29 February exists in leap years, in both directions.
                                           UtcCase{"2016-03-01 01:00:00", 2, 16, 2, 29, 60, 23},
                                           UtcCase{"2016-02-28 23:00:00", -2, 16, 2, 29, 60, 1},
                                           UtcCase{"2016-02-29 23:00:00", -2, 16, 3, 1, 61, 1},
                                           UtcCase{"2018-02-28 23:00:00", -2, 18, 3, 1, 60, 1},
                                           // New Year 2000 seen from a clock two hours ahead.
                                           UtcCase{"2000-01-01 01:00:00", 2, 99, 12, 31, 365, 23}));

TEST(ClockTime, ClockStringHasTwoDigitFields) {
    orbit::TimeKeeper k;
    k.setClockDate(*pc::parseDateTime("2018-01-21 00:00:00"));
    // One-digit hours, minutes and seconds are filled with zeros, and the blanks at both ends
    // belong to the string.
    k.setClockTime(9, 5, 7, epochOf(18), 0, false);
    EXPECT_EQ(k.clockString.str(), " 09.05.07 ");
}

// --- the day count from the epoch year ---

struct DayCountCase {
    int epochYear;
    const char* utc;
    // Day of the year plus the fraction of the day, plus the lengths of the years from the epoch
    // year up to the clock's year. 1 January at 0 h counts as 1.0, so noon on the 21st is 21.5.
    double currentTime;
};

class DayCount : public ::testing::TestWithParam<DayCountCase> {};

TEST_P(DayCount, CountsTheRealDaysSinceTheEpochYear) {
    const DayCountCase& c = GetParam();
    orbit::TimeKeeper k = timeAt(c.utc, epochOf(c.epochYear));
    EXPECT_DOUBLE_EQ(k.currentTime, c.currentTime);
}

// The gap is summed year by year: 2016 to 2018 is 366 + 365 = 731 and 2015 to 2018 is 365 + 366 +
// 365 = 1096. In the last case the leap day falls inside the year itself: 31 + 29 + 1 = 61.
INSTANTIATE_TEST_SUITE_P(
    YearGaps, DayCount,
    ::testing::Values(DayCountCase{18, "2018-01-21 12:00:00", 21.5},
                      DayCountCase{17, "2018-01-21 12:00:00", 365 + 21.5},
                      DayCountCase{16, "2017-01-21 12:00:00", 366 + 21.5},
                      // Two years with a leap day between: 731 days, not 2 * 366.
                      DayCountCase{16, "2018-01-21 06:00:00", 731 + 21.25},
                      DayCountCase{15, "2018-01-21 06:00:00", 1096 + 21.25},
                      DayCountCase{16, "2016-03-01 00:00:00", 61}));

// --- the sidereal angle ---

TEST(Sidereal, ReferenceIsTheAngleOnZeroJanuary) {
    orbit::TimeKeeper k;
    k.setClockDate(*pc::parseDateTime("2018-06-01 00:00:00"));
    // The reference depends on the year of the clock date, so the date must be set first; the
    // month and day given here do not enter it. It is held in turns, hence the factor 360 for
    // degrees.
    k.computeSiderealRef();
    // 99.6367 - 0.2387 * 29 + 0.9856 * 7 degrees.
    EXPECT_NEAR(k.siderealRef * 360, 99.6136, 1e-9);
}

TEST(Sidereal, ZeroJanuaryOfTheClockYearGivesTheReference) {
    orbit::TimeKeeper k = timeAt("2018-01-21 12:00:00", epochOf(17));
    // Elements of 2017 put 0 January 2018 at count 365, the length of the epoch year. With the
    // days since then at zero, only the reference is left in the angle.
    k.currentTime = k.yearOffsetDays;  // 0 h UTC on 0 January 2018
    // The tolerance of 1e-12 holds only while the angle is computed with this same rounded value
    // of two pi. The full value would differ by about 2e-9 here.
    EXPECT_NEAR(k.siderealAngleNow(), k.siderealRef * 6.2831853, 1e-12);
    k.currentTime = k.yearOffsetDays + 1;  // one day later: 1.0027379 turns on
    // The whole turn of the day is dropped from the angle, so only the 0.002737909 of a turn
    // beyond it is expected.
    EXPECT_NEAR(k.siderealAngleNow(), (k.siderealRef + 0.002737909) * 6.2831853, 1e-9);
}

TEST(Sidereal, AngleAgreesWithMeeusAcrossEpochYears) {
    // Meeus' expression: 100.5992 degrees at 0 h UTC on 1 January 2018 and
    // 248.9988 at 6 h on 1 March 2018. The same moment counted from elements of
    // 2018, 2017 (one year back) and 2016 (a leap year two years back) must give
    // the same angle.
    for (int epochYear : {18, 17, 16}) {
        orbit::TimeKeeper newYear = timeAt("2018-01-01 00:00:00", epochOf(epochYear));
        EXPECT_NEAR(newYear.siderealAngleNow() * orbit::degreesPerRadian, 100.5992, 0.002)
            << epochYear;
        orbit::TimeKeeper march = timeAt("2018-03-01 06:00:00", epochOf(epochYear));
        EXPECT_NEAR(march.siderealAngleNow() * orbit::degreesPerRadian, 248.9988, 0.002)
            << epochYear;
    }
}

TEST(Sidereal, ClockTimeOnlyAfterNewYearUsesTheReferenceOfItsOwnYear) {
    // Start-up on 1 January local time while UTC is still in December: the angle
    // belongs to the UTC year.
    orbit::TimeKeeper k;
    k.clockOffsetHours = 2;
    k.setClockDate(*pc::parseDateTime("2018-01-01 01:00:00"));
    // The reference is taken here while the clock date still says 2018, and the reading below then
    // moves the date back to 2017. If the 2018 reference were kept, the angle would be off by
    // about 0.24 degree, the difference between the two years' references.
    k.computeSiderealRef();
    k.setClockTime(1, 0, 0, epochOf(17), 0, true);
    orbit::TimeKeeper utc = timeAt("2017-12-31 23:00:00", epochOf(17));
    EXPECT_NEAR(k.siderealAngleNow(), utc.siderealAngleNow(), 1e-12);
}

// --- simulated time of the test mode ---

TEST(TestMode, FarBelowTheHorizonEveryReadingAddsFiveSteps) {
    orbit::TimeKeeper k;
    k.testStep = 10;
    k.setClockDate(*pc::parseDateTime("2018-01-21 12:00:00"));
    // The fifth argument is the satellite's elevation. At -10 each reading adds 5 * 10 = 50 s even
    // though the PC second stays the same, so three readings give 150 s.
    for (int i = 0; i < 3; ++i) k.setClockTime(12, 0, 0, epochOf(18), -10, false);
    EXPECT_EQ(k.simMinutes * 60 + k.simSeconds, 150);
    EXPECT_DOUBLE_EQ(k.utHours, 12 + 150 / 3600.0);
}

TEST(TestMode, OtherwiseOneStepPerClockSecond) {
    orbit::TimeKeeper k;
    k.testStep = 59;
    k.setClockDate(*pc::parseDateTime("2018-01-21 12:00:00"));
    // The first reading counts as a new second and adds a step, the repeated one does not, and the
    // third does: 2 * 59 = 118 s. The clock string is then 12:00:02 plus 1 min 58 s, or 12:02:00.
    k.setClockTime(12, 0, 1, epochOf(18), 0, false);
    k.setClockTime(12, 0, 1, epochOf(18), 0, false);  // the same second: no step
    k.setClockTime(12, 0, 2, epochOf(18), 0, false);
    EXPECT_EQ(k.simSeconds, 58);  // 118 s carried as 1 min 58 s
    EXPECT_EQ(k.simMinutes, 1);
    EXPECT_EQ(k.clockString.str(), " 12.02.00 ");
}

TEST(TestMode, WholeSimulatedDaysStayInTheDate) {
    orbit::TimeKeeper k;
    k.testStep = 50;
    k.setClockDate(*pc::parseDateTime("2018-01-21 12:00:00"));
    // 50 s per reading five times over, below -5 degrees: 250 s per reading.
    for (int i = 0; i < 400; ++i) k.setClockTime(12, 0, 0, epochOf(18), -10, false);
    // 100000 s = 1 day 3 h 46 min 40 s ahead.
    EXPECT_EQ(k.simDays, 1);
    // This reading is at elevation 0 and adds a single step of 50 s, which is the last term of the
    // expected time: 15:46:40 becomes 15:47:30 on the 22nd.
    k.setClockTime(12, 0, 0, epochOf(18), 0, true);
    EXPECT_EQ(k.clockDay, 22);
    EXPECT_NEAR(k.currentTime, 22 + (15 + 46 / 60.0 + 40 / 3600.0 + 50 / 3600.0) / 24, 1e-9);
}

TEST(TestMode, ClockBehindUtcCarriesEveryWholeDay) {
    // A clock 3 h behind UTC at 23:00 with 22 simulated hours: 48 h past the
    // PC date's midnight, which is 00:00 two days on.
    orbit::TimeKeeper k;
    k.clockOffsetHours = -3;
    k.testStep = 1;
    k.simHours = 22;
    k.setClockDate(*pc::parseDateTime("2018-01-21 23:00:00"));
    // The reading adds one step of 1 s: 23 + 3 + 22 hours and a second. Carrying one day at most
    // would leave 24 hours too many in the UTC time and the date on the 22nd.
    k.setClockTime(23, 0, 0, epochOf(18), 0, true);
    EXPECT_EQ(k.clockString.str(), " 00.00.01 ");
    EXPECT_DOUBLE_EQ(k.utHours, 1 / 3600.0);
    EXPECT_EQ(k.clockDay, 23);
    EXPECT_DOUBLE_EQ(k.currentTime, 23 + 1 / 86400.0);
}

// --- the tracking time on the virtual PC ---

orbit::ClockReading readingOf(pc::Clock& clock) {
    return orbit::ClockReading{clock.now(), clock.elapsedMs()};
}

// The set-up's start: the PC date, then a reading of its time.
bool startOn(orbit::TimeKeeper& k, pc::Clock& clock, const orbit::ElementSet& elements) {
    // The date is read apart from the time reading and handed over first, in the order the time
    // keeper takes them. The result is false when the start lies before the elements' epoch.
    const pc::DateTime date = clock.now();
    return k.startTrackingTime(date, readingOf(clock), elements, 0);
}

// The end of a tracking cycle.
void advanceOn(orbit::TimeKeeper& k, pc::Clock& clock, const orbit::ElementSet& elements) {
    // The reading comes first and finishAdvance closes the cycle on it; the tests below look at
    // the time only after both.
    k.readClockTime(readingOf(clock), elements, 0, false);
    k.finishAdvance();
}

class TrackingTime : public ::testing::Test {
  protected:
    // Two seconds before midnight, so that a step of a few seconds crosses into the next day.
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 23:59:58"), 0};
    orbit::TimeKeeper k;
};

TEST_F(TrackingTime, MidnightKeepsTheTimeRising) {
    ASSERT_TRUE(startOn(k, clock, epochOf(18, 20.5)));
    // Just under 22 at this point. If the day were not carried at midnight, the count would fall
    // back to just over 21 and the tracking would run backwards.
    const double before = k.currentTime;
    EXPECT_DOUBLE_EQ(k.dayCount, 21);
    clock.advanceMicros(3'000'000);  // 00:00:01 on the 22nd
    advanceOn(k, clock, epochOf(18, 20.5));
    EXPECT_DOUBLE_EQ(k.dayCount, 22);
    EXPECT_GT(k.currentTime, before);
    EXPECT_NEAR(k.currentTime, 22 + 1 / 86400.0, 1e-9);
    EXPECT_EQ(k.clockString.str(), " 00.00.01 ");
}

TEST_F(TrackingTime, AStartBeforeTheEpochIsRefusedAndStartsNoShownDate) {
    // A marker value: the refused start must leave it as it is.
    k.displayStartDay = 7;
    EXPECT_FALSE(startOn(k, clock, epochOf(18, 25.0)));
    EXPECT_DOUBLE_EQ(k.displayStartDay, 7);
    // The epoch's own second is no earlier than itself.
    EXPECT_TRUE(startOn(k, clock, epochOf(18, k.currentTime)));
}

// --- the real PC clock: kept on the station's zone whatever the machine's zone ---

std::chrono::system_clock::time_point machineUtc;
// A plain function, as the real clock takes its time source by pointer. It returns whatever
// startAt last put in machineUtc, so that must be set before the clock is read.
std::chrono::system_clock::time_point machineUtcNow() {
    return machineUtc;
}

struct MachineZone {
    const char* name;
    const char* tz;
};

class RealClockInZone : public ::testing::TestWithParam<MachineZone> {
  protected:
    void SetUp() override {
        // The value is copied before setenv, which may invalidate the pointer from getenv. When TZ
        // was not set, saved stays empty and TearDown removes the variable instead of restoring
        // it.
        if (const char* tz = std::getenv("TZ")) saved = tz;
        setenv("TZ", GetParam().tz, 1);
        // The C library keeps the zone it has read, so a changed TZ is certain to take effect for
        // all time functions only after tzset.
        tzset();
    }
    void TearDown() override {
        if (saved)
            setenv("TZ", saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Tracking starts with the machine's UTC at utc and the station at two hours
    // ahead of UTC.
    orbit::TimeKeeper startAt(const char* utc, int epochYear = 25) {
        machineUtc = std::chrono::system_clock::time_point(
            std::chrono::milliseconds(pc::toEpochMs(*pc::parseDateTime(utc))));
        pc::RealClock clock(std::nullopt, &machineUtcNow);
        // The clock's zone and the keeper's offset must be the same two hours: one adds them to
        // UTC and the other takes them off again.
        clock.setZoneHours(2);
        orbit::TimeKeeper k;
        k.clockOffsetHours = 2;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(startOn(k, clock, epochOf(epochYear, 1)));
        return k;
    }
    std::optional<std::string> saved;
};

TEST_P(RealClockInZone, UtcIsExactAcrossTheSpringChange) {
    // Summer time begins in Finland at 01:00 UTC on 30 March 2025.
    orbit::TimeKeeper before = startAt("2025-03-30 00:30:00");
    EXPECT_DOUBLE_EQ(before.utHours, 0.5);
    EXPECT_EQ(before.clockDay, 30);
    EXPECT_EQ(before.clockString.view(), " 00.30.00 ");
    orbit::TimeKeeper after = startAt("2025-03-30 01:30:00");
    EXPECT_DOUBLE_EQ(after.utHours, 1.5);
    // One real hour must be one hour of tracking time, although local time in Helsinki jumps by
    // two hours between these moments.
    EXPECT_NEAR(after.currentTime - before.currentTime, 1.0 / 24, 1e-9);
}

TEST_P(RealClockInZone, ThePcDateMovesWithTheStationsZone) {
    // 23:15 UTC is 01:15 on the next day for the PC; UTC goes back to the 31st.
    orbit::TimeKeeper k = startAt("2024-12-31 23:15:00", 24);
    EXPECT_DOUBLE_EQ(k.utHours, 23.25);
    EXPECT_EQ(k.clockDay, 31);
    EXPECT_EQ(k.clockMonth, 12);
    EXPECT_DOUBLE_EQ(k.clockYear2, 24);
}

// Kolkata and St. John's are off UTC by a half hour, so a mix-up with the machine's zone would
// show in the minutes too. The names become part of the test names and hold only letters for that
// reason.
INSTANTIATE_TEST_SUITE_P(Zones, RealClockInZone,
                         ::testing::Values(MachineZone{"Utc", "UTC"},
                                           MachineZone{"Helsinki", "Europe/Helsinki"},
                                           MachineZone{"Kolkata", "Asia/Kolkata"},
                                           MachineZone{"StJohns", "America/St_Johns"}),
                         [](const auto& zone) { return std::string(zone.param.name); });

// --- the shown date of a start in the last seconds of a day ---

struct LateStartCase {
    const char* name;
    const char* pcClock;  // 23:59:40 UTC on the PC clock
    int clockOffsetHours;
    int epochYear;
    const char* date;
    const char* year;
};

class LateStart : public ::testing::TestWithParam<LateStartCase> {};

TEST_P(LateStart, ShowsTheDateOfTheDayItCountsFrom) {
    const LateStartCase& c = GetParam();
    pc::VirtualClock clock{*pc::parseDateTime(c.pcClock), 0};
    orbit::TimeKeeper k;
    k.clockOffsetHours = c.clockOffsetHours;
    const orbit::ElementSet elements = epochOf(c.epochYear, 1.0);
    ASSERT_TRUE(startOn(k, clock, elements));
    ASSERT_TRUE(k.updateShownTime());
    // 23:59:40 rounds up to 0000, so the date shown with it must already be the next day's.
    EXPECT_EQ(k.hhmmString().str(), "0000");
    EXPECT_EQ(k.dateString().str(), c.date);
    EXPECT_EQ(k.yearString().str(), c.year);
    clock.advanceMicros(600'000'000);  // ten minutes on
    advanceOn(k, clock, elements);
    ASSERT_TRUE(k.updateShownTime());
    // The time is now 00:09:40, shown as 0010. The day count has passed midnight as well, and the
    // date must not roll over a second time.
    EXPECT_EQ(k.hhmmString().str(), "0010");
    EXPECT_EQ(k.dateString().str(), c.date);
    EXPECT_EQ(k.yearString().str(), c.year);
}

// The first three cases are the same UTC moment on different PC clocks, one of which already shows
// the 22nd, so the shown date must not depend on the PC date.
INSTANTIATE_TEST_SUITE_P(
    Cases, LateStart,
    ::testing::Values(
        LateStartCase{"UtcClock", "2018-01-21 23:59:40", 0, 18, "22.01.", "18"},
        LateStartCase{"ClockAhead", "2018-01-22 01:59:40", 2, 18, "22.01.", "18"},
        LateStartCase{"ClockBehind", "2018-01-21 21:59:40", -2, 18, "22.01.", "18"},
        LateStartCase{"NewYear", "2018-12-31 23:59:40", 0, 18, "01.01.", "19"},
        LateStartCase{"NewYearClockAhead", "2019-01-01 01:59:40", 2, 18, "01.01.", "19"},
        LateStartCase{"EndOfFebruaryLeap", "2016-02-28 23:59:40", 0, 16, "29.02.", "16"}),
    [](const ::testing::TestParamInfo<LateStartCase>& p) { return std::string(p.param.name); });

// --- the shown date and time ---

struct ShownCase {
    // The day, on the count of currentTime, that the day, month and year below name. The shown
    // date moves on from there.
    double startDay;  // displayStartDay
    int day, month, year2, leap;
    double hoursLater;
    const char* hhmm;
    const char* date;
    const char* year;
};

class ShownTime : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownTime, RollsTheDateOver) {
    const ShownCase& c = GetParam();
    orbit::TimeKeeper k;
    k.displayStartDay = c.startDay;
    k.displayDay = c.day;
    k.displayMonth = c.month;
    k.displayYear2 = c.year2;
    k.clockLeap = c.leap;
    // The members are set directly, without a clock reading, so the roll-over is tested apart from
    // the UTC correction.
    k.currentTime = c.startDay + c.hoursLater / 24;
    ASSERT_TRUE(k.updateShownTime());
    EXPECT_EQ(k.hhmmString().str(), c.hhmm);
    EXPECT_EQ(k.dateString().str(), c.date);
    EXPECT_EQ(k.yearString().str(), c.year);
}

// The leap flag decides what follows 28 February: 29 February with 1, 1 March with 0. A year of
// one digit is filled with a blank, not a zero, so year 7 rolls over to " 8".
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownTime,
    ::testing::Values(ShownCase{21, 21, 1, 18, 0, 12.5, "1230", "21.01.", "18"},
                      // 23:59:40 rounds up to the next day's 0000.
                      ShownCase{21, 21, 1, 18, 0, 23 + 59 / 60.0 + 40 / 3600.0, "0000", "22.01.",
                                "18"},
                      ShownCase{31, 31, 1, 18, 0, 24.25, "0015", "01.02.", "18"},
                      ShownCase{59, 28, 2, 18, 0, 25, "0100", "01.03.", "18"},
                      ShownCase{59, 28, 2, 16, 1, 25, "0100", "29.02.", "16"},
                      ShownCase{365, 31, 12, 18, 0, 24, "0000", "01.01.", "19"},
                      ShownCase{365, 31, 12, 7, 0, 30, "0600", "01.01.", " 8"}));

// --- formatters ---

struct HhmmCase {
    double value;
    const char* text;
};
class Hhmm : public ::testing::TestWithParam<HhmmCase> {};
// The value is a plain number whose digits read as hhmm. It is rounded without a carry from
// minutes to hours, so 59.6 gives 0060 and 2359.5 gives 2360; whoever needs a valid time must
// round the minutes before building the number.
TEST_P(Hhmm, FillsWithZeros) {
    EXPECT_EQ(orbit::formatHHMM(GetParam().value).str(), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Values, Hhmm,
                         ::testing::Values(HhmmCase{59.6, "0060"}, HhmmCase{0, "0000"},
                                           HhmmCase{5, "0005"}, HhmmCase{1230, "1230"},
                                           HhmmCase{2359.5, "2360"}));

struct DateCase {
    double dayNumber;
    int day, month;
    const char* hhmm;
};
class DayNumber : public ::testing::TestWithParam<DateCase> {};
// Day 60 is 1 March whatever the year, and the fraction gives the time: 0.75 is 1800. Past the end
// of the year the month runs on, so day 366 is the 1st of month 13.
TEST_P(DayNumber, GivesTheCommonYearDate) {
    orbit::CalendarDay d = orbit::dayNumberToDate(GetParam().dayNumber);
    EXPECT_EQ(d.day, GetParam().day);
    EXPECT_EQ(d.month, GetParam().month);
    EXPECT_EQ(d.hhmm.str(), GetParam().hhmm);
}
INSTANTIATE_TEST_SUITE_P(Values, DayNumber,
                         ::testing::Values(DateCase{59.75, 28, 2, "1800"},
                                           DateCase{31.0, 31, 1, "0000"},
                                           DateCase{32.5, 1, 2, "1200"}, DateCase{60, 1, 3, "0000"},
                                           DateCase{365.25, 31, 12, "0600"},
                                           DateCase{366, 1, 13, "0000"}));

// Unlike dayNumberToDate, this takes the year: day 60 is 29 February in 16 and 1 March in 18. The
// fraction is cut off, not rounded, so 365.99 is still 31 December.
TEST(EpochDate, HasTheLeapDay) {
    auto check = [](double year, double day, int dd, int mm) {
        orbit::CalendarDay d = orbit::epochDate(year, day);
        EXPECT_EQ(d.day, dd) << year << " " << day;
        EXPECT_EQ(d.month, mm) << year << " " << day;
    };
    check(18, 20.9, 20, 1);
    check(16, 60.2, 29, 2);
    check(18, 60.0, 1, 3);
    check(16, 366.5, 31, 12);
    check(18, 365.99, 31, 12);
}

TEST(TimeUntil, HoursAndMinutesOrDashes) {
    orbit::TimeKeeper k;
    k.currentTime = 100;
    EXPECT_EQ(k.formatTimeUntil(100.5).str(), "12.00 hh.mm ");
    // The figure is hours and minutes, not a decimal fraction: 1 h 25 min is 1.25. Minutes that
    // round up to 60 carry into the hour, as the next case shows.
    EXPECT_EQ(k.formatTimeUntil(100 + (1 + 25 / 60.0) / 24).str(), " 1.25 hh.mm ");
    EXPECT_EQ(k.formatTimeUntil(100 + (2 + 59.6 / 60) / 24).str(),
              " 3.00 hh.mm ");  // minutes rounded
    EXPECT_EQ(k.formatTimeUntil(99.9).str(), " -- --              ");
    // The dashes for a moment already past are filled with blanks to 20 characters, longer than
    // the 12 of a time.
    EXPECT_EQ(k.formatTimeUntil(99.9).size(), 20u);
}

}  // namespace
