#pragma once
// The one computation time of all orbit work and the clock state behind it:
// a reading of the PC clock into UTC with the configured and simulated offsets,
// the day count, the sidereal reference, the shown date and time, and the time
// floor. The start-up, the satellite set-up and the end of every tracking cycle
// call it with the readings they take; the cycle and the pass tables apply the
// floor before each propagation.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "datafiles/PString.hpp"
#include "orbit/Satellite.hpp"
#include "pc/Clock.hpp"

namespace orbit {

// One reading of the PC clock: its date and time, and the clock's program time
// taken just after.
struct ClockReading {
    pc::DateTime time;
    std::int64_t elapsedMs = 0;
};

struct TimeKeeper {
    int clockOffsetHours = 0;  // PC clock ahead of UTC (configuration)
    int testStep = 0;          // simulated seconds per real second, 0..59; 0 = real time

    std::uint16_t clockYear = 0;  // four digits, PC date
    int clockYearFull = 0;        // four digits, after the UTC correction
    double clockYear2 = 0;        // two digits, after the UTC correction
    int clockMonth = 1;
    double clockDay = 1;
    double clockDayOfYear = 1;
    int clockLeap = 0;
    double utHours = 0;  // UTC hours of the day, simulated offset included
    datafiles::PString<10> clockString;
    int simSeconds = 0;
    int simMinutes = 0;
    int simHours = 0;
    int simDays = 0;  // whole simulated days carried out of simHours
    int lastSecond = -1;
    double dayCount = 0;
    double lastUtHours = 0;
    double currentTime = 1;     // day number from the epoch year, 1.0 = 0 h UTC 1 January
    double yearOffsetDays = 0;  // days from 1 January of the epoch year to that of the clock year
    double siderealRef = 0;     // revolutions, Greenwich at 0 h UTC on 0 January of siderealYear
    int siderealYear = 0;
    int epochYearFull = 0;  // four digits, the epoch year yearOffsetDays counts from
    double displayStartDay = 0;
    double displayDay = 1;
    double displayYear2 = 0;
    int displayMonth = 1;
    int displayLeap = 0;
    double hhmm = 0;      // shown time as hours * 100 + minutes; negative = not shown
    pc::DateTime pcDate;  // the date of the last setClockDate
    // The last clock reading: its whole second as a day number, its hundredths
    // and the clock's program time then (exactTime).
    double clockDayNumber = 1;
    double clockFractionS = 0;
    std::int64_t clockReadMs = 0;

    // The shown time and date of the last updateShownTime. Their texts are built
    // when read, from these: a search step sets them in every step, and only its
    // AOS, maximum and LOS read them.
    struct Shown {
        double hhmm, day, year2;
        int month;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> shown;
    // "hhmm", "dd.mm." and the two-digit year (blank-padded) of the shown time;
    // empty before the first updateShownTime.
    const datafiles::PString<4>& hhmmString() const { return shownTexts().hhmm; }
    const datafiles::PString<6>& dateString() const { return shownTexts().date; }
    const datafiles::PString<2>& yearString() const { return shownTexts().year; }

    // Start-up: the configured clock offset, no simulated time, no shown texts.
    void resetForStartup(int offsetHours) {
        clockOffsetHours = offsetHours;
        simSeconds = simMinutes = simHours = 0;
        shown.reset();
    }
    void setTestStep(int seconds) { testStep = seconds; }

    // The PC date into clockYear, clockMonth, clockDay, clockYear2, clockDayOfYear.
    void setClockDate(const pc::DateTime& date);
    // The PC time into utHours and clockString, the date corrected to UTC; with
    // fixDayCount also dayCount, currentTime and lastUtHours. elevation is the
    // current satellite's rounded elevation (it speeds up simulated time).
    void readClockTime(const ClockReading& reading, const ElementSet& elements, double elevation,
                       bool fixDayCount);
    void setClockTime(int hour, int minute, int second, const ElementSet& elements,
                      double elevation, bool fixDayCount);
    // siderealRef of clockYear.
    void computeSiderealRef();
    void computeSiderealRef(int year);
    // Fixes the day count from the PC date and a clock reading taken after it, and
    // starts the shown date; false, with the shown date untouched, when that time
    // is before the element epoch (the program cannot track then).
    [[nodiscard]] bool startTrackingTime(const pc::DateTime& date, const ClockReading& reading,
                                         const ElementSet& elements, double elevation);
    // The shown date starts at the day of currentTime (step 3 of the start).
    void startShownDate();
    // End of a tracking cycle, after readClockTime without fixDayCount (the cycle
    // checks the rotator supervision in between): the day roll-over and
    // currentTime. The cycle then shows clockString.
    void finishAdvance();
    // hhmmString, dateString and yearString of currentTime; false when hhmm < 0.
    bool updateShownTime();
    // Hours and minutes until eventTime as "hh.mm" text, or the 20-character dashes.
    // Written in every cycle: a fixed text, nothing allocated.
    datafiles::PString<20> formatTimeUntil(double eventTime) const;

    // The time floor of the tracking cycle, before each propagation: the shown time
    // counts from displayStartDay, which the start of the shown date and the
    // rounding of updateShownTime can put a few seconds ahead of currentTime.
    void applyTimeFloor() {
        if (currentTime < displayStartDay) currentTime = displayStartDay;
    }

    // Greenwich sidereal angle at currentTime, radians. siderealRef is the angle at
    // 0 h on 0 January of the clock year, and currentTime - yearOffsetDays (1.0 at
    // 0 h on 1 January of that year) is the number of days since that moment.
    double siderealAngleNow() const { return siderealAngleAt(currentTime); }
    double siderealAngleAt(double day) const {
        const double revolutions = (day - yearOffsetDays) * 1.002737909 + siderealRef;
        return (revolutions - std::trunc(revolutions)) * base::twoPi;
    }

    // The moment elapsedMs (the clock's program time) on currentTime's scale, to
    // the clock's hundredths rather than its whole second: the day number of the
    // last reading plus its hundredths and the time since. Test mode's time runs
    // by the simulated second and stays currentTime.
    double exactTime(std::int64_t elapsedMs) const {
        if (testStep > 0) return currentTime;
        return clockDayNumber +
               (clockFractionS + static_cast<double>(elapsedMs - clockReadMs) / 1000) / 86400;
    }

  private:
    struct ShownTexts {
        std::optional<Shown> of;
        datafiles::PString<4> hhmm;
        datafiles::PString<6> date;
        datafiles::PString<2> year;
    };
    mutable ShownTexts texts;
    const ShownTexts& shownTexts() const;
};

}  // namespace orbit
