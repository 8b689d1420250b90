#pragma once
// The calendar tables and the small date and time formatters of the status panel,
// the pass texts and the mode display; the time keeper, the shell, the mode
// schedule, the pass tables and the companion tool call them.

#include <array>
#include <cmath>
#include <cstdint>

#include "datafiles/PString.hpp"

namespace orbit {

// Days before month m (1..12) of a common year; entry 13 is 365. No leap day.
inline constexpr std::array<std::int16_t, 14> daysBeforeMonth = {0,   0,   31,  59,  90,  120, 151,
                                                                 181, 212, 243, 273, 304, 334, 365};
// Lengths of months 1..12 of a common year (entry 0 unused).
inline constexpr std::array<std::int16_t, 13> monthLength = {0,  31, 28, 31, 30, 31, 30,
                                                             31, 31, 30, 31, 30, 31};

// v written in width 4 without decimals, blanks turned into "0": 5 gives 0005.
datafiles::PString<4> formatHHMM(double v);

struct CalendarDay {
    int day = 1;                 // of month
    int month = 1;               // 1..12, 13 for day 366 of dayNumberToDate
    datafiles::PString<4> hhmm;  // dayNumberToDate only
};

// Day of month, month and hhmm of a day number with fraction (1.0 = 0 h on
// 1 January), by the common-year table only: day 60 is always 1 March.
CalendarDay dayNumberToDate(double t);

// Day of month and month of day Int(epochDay) of the two-digit year epochYear,
// with 29 February in leap years.
CalendarDay epochDate(double epochYear, double epochDay);

// The four-digit year with the two last digits year2 that lies nearest to the
// four-digit year reference (the earlier one of two equally near).
int nearestFullYear(int year2, int reference);

// Days from 1 January of year `from` to 1 January of year `to` (four-digit
// years, Gregorian leap rule); negative when `to` is earlier.
long daysBetweenYears(int from, int to);

// Element sets more than this many days from the tracking time are stale: the
// tracker and the data tool say so, and go on.
inline constexpr double staleElementDays = 14;
// Days from the epoch day to a day number counted from the same New Year.
inline double elementAgeDays(double epochDay, double day) {
    return day - epochDay;
}
inline bool elementsStale(double ageDays) {
    return std::fabs(ageDays) > staleElementDays;
}

}  // namespace orbit
