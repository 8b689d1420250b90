#include "orbit/Calendar.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/Numbers.hpp"

namespace orbit {

using base::Frac;
using base::Int;

datafiles::PString<4> formatHHMM(double v) {
    // Written by hand rather than through formatReal: the shown time is set in
    // every cycle and every search step, and must not allocate.
    // Held to eight digits: no time of day comes near, and a value beyond a long
    // would be undefined to convert.
    long r = std::isnan(v) ? 0 : base::Round(std::clamp(v, -99999999.0, 99999999.0));
    std::array<char, 24> text{};
    std::size_t n = 0;
    unsigned long magnitude = static_cast<unsigned long>(r < 0 ? -r : r);
    do {
        text[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (r < 0) text[n++] = '-';
    while (n < 4) text[n++] = '0';
    std::array<char, 24> ordered{};
    for (std::size_t i = 0; i < n; ++i) ordered[i] = text[n - 1 - i];
    return datafiles::PString<4>(std::string_view(ordered.data(), n));
}

namespace {
// The whole day of a day number, held where an int converts it: any real day
// number lies far inside.
int wholeDay(double t) {
    return std::isnan(t) ? 0 : static_cast<int>(Int(std::clamp(t, -1e6, 1e6)));
}
}  // namespace

CalendarDay dayNumberToDate(double t) {
    CalendarDay out;
    double f = Frac(t);
    int d = wholeDay(t);
    int month = 1;
    if (d > 31) {
        for (int i = 13; i >= 2; --i) {
            if (d >= daysBeforeMonth[static_cast<std::size_t>(i)]) {
                month = d > daysBeforeMonth[static_cast<std::size_t>(i)] ? i : i - 1;
                break;
            }
        }
    }
    out.month = month;
    out.day = month == 1 ? d : d - daysBeforeMonth[static_cast<std::size_t>(month)];
    double x = f * 24;
    double hour = Int(x);
    double minute = Int((x - hour) * 60 + 0.1);
    if (minute >= 60) {
        minute = 0;
        hour += 1;
    }
    out.hhmm = formatHHMM(hour * 100 + minute);
    return out;
}

CalendarDay epochDate(double epochYear, double epochDay) {
    CalendarDay out;
    const bool leap = Frac(epochYear / 4) == 0;
    int d = wholeDay(epochDay);
    int month = 1;
    for (; month < 12; ++month) {
        int length = monthLength[static_cast<std::size_t>(month)] + (month == 2 && leap ? 1 : 0);
        if (d <= length) break;
        d -= length;
    }
    out.day = d;
    out.month = month;
    return out;
}

int nearestFullYear(int year2, int reference) {
    int y = ((year2 % 100) + 100) % 100;
    int base = reference - ((reference % 100) + 100) % 100 + y;
    int best = base - 100;
    for (int candidate : {base, base + 100})
        if (std::abs(candidate - reference) < std::abs(best - reference)) best = candidate;
    return best;
}

namespace {
// Days from 1 January 1970 to 1 January of year y (Gregorian).
long daysToYear(long y) {
    long y1 = y - 1;
    return 365 * (y - 1970) + (y1 / 4 - 1969 / 4) - (y1 / 100 - 1969 / 100) +
           (y1 / 400 - 1969 / 400);
}
}  // namespace

long daysBetweenYears(int from, int to) {
    return daysToYear(to) - daysToYear(from);
}

}  // namespace orbit
