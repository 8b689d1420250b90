/*
 * Turns readings of the PC clock into UTC, into the day number that orbit work uses, and into the
 * shown date and time. setClockDate stores the PC date, and setClockTime derives the UTC date from
 * it anew at each reading, so the date has to be set first. A start fixes dayCount and the shown
 * date; later readings leave dayCount alone, and finishAdvance moves it on when the UTC hours fall
 * back past midnight. updateShownTime then follows currentTime, and the texts are built only when
 * read.
 */
#include "orbit/TimeKeeper.hpp"

#include <cmath>
#include <cstdio>

#include "base/Numbers.hpp"
#include "orbit/Calendar.hpp"

namespace orbit {

using base::Frac;
using base::Int;

namespace {

struct UtcDate {
    int year = 0;  // four digits
    int month = 1;
    double day = 1;
    double dayOfYear = 1;  // without the leap day of months after February
};

// Quarters of a year give fractions 0, 0.25, 0.5 or 0.75, so the 0.1 limit picks the multiples of
// four: 24 is leap, 25 is not, and 00 is leap as 2000 was.
bool leapYear2(double year2) {
    return Frac(year2 / 4) < 0.1;
}
double twoDigitYear(int year) {
    return static_cast<double>(((year % 100) + 100) % 100);
}

int lengthOfMonth(int month, int year) {
    int n = monthLength[static_cast<std::size_t>(month)];
    // 29 February exists in leap years.
    if (month == 2 && leapYear2(twoDigitYear(year))) ++n;
    return n;
}

// At a month change dayOfYear is taken from the table again rather than counted on, so 29 February
// and 1 March of a leap year both have 60; setClockTime separates them.
void dayForward(UtcDate& d) {
    d.day += 1;
    d.dayOfYear += 1;
    if (d.day > lengthOfMonth(d.month, d.year)) {
        d.month += 1;
        if (d.month <= 12) {
            d.day = 1;
            d.dayOfYear = daysBeforeMonth[static_cast<std::size_t>(d.month)] + 1;
        } else {
            d.month = 1;
            d.day = 1;
            d.dayOfYear = 1;
            d.year += 1;
        }
    }
}

void dayBack(UtcDate& d) {
    d.day -= 1;
    d.dayOfYear -= 1;
    if (d.day == 0) {
        if (d.month > 1) {
            d.month -= 1;
            d.day = lengthOfMonth(d.month, d.year);
            // The days before the following month are the last day of this one: stepping back from
            // 1 May gives 120 for 30 April. February is set apart below, since its end may be day
            // 60.
            d.dayOfYear = daysBeforeMonth[static_cast<std::size_t>(d.month) + 1];
            if (d.month == 2) d.dayOfYear = 31 + d.day;
        } else {
            d.month = 12;
            d.day = 31;
            // 365 in leap years too, because setClockTime adds the leap day afterwards.
            d.dayOfYear = 365;
            d.year -= 1;
        }
    }
}

void appendTwoDigits(std::string& out, int v) {
    if (v < 10) out += '0';
    out += base::formatInt(v);
}

}  // namespace

void TimeKeeper::setClockDate(const pc::DateTime& date) {
    pcDate = date;
    clockYear = static_cast<std::uint16_t>(date.year);
    clockYearFull = date.year;
    clockMonth = date.month;
    clockDay = date.day;
    // The 0.1 guards against a product just under the whole number: 1994 could give 93.9999 and be
    // cut to 93.
    clockYear2 = Int(Frac(clockYear / 100.0) * 100 + 0.1);
    clockDayOfYear = clockDay + daysBeforeMonth[static_cast<std::size_t>(clockMonth)];
    clockLeap = 0;
}

void TimeKeeper::readClockTime(const ClockReading& reading, const ElementSet& elements,
                               double elevation, bool fixDayCount) {
    const pc::DateTime& t = reading.time;
    clockReadMs = reading.elapsedMs;
    clockFractionS = t.hundredths / 100.0;
    setClockTime(t.hour, t.minute, t.second, elements, elevation, fixDayCount);
}

// Works in a fixed order: the zone offset, then simulated time, then the carry of whole days into
// the date, and last the values derived from that date. Without fixDayCount it leaves dayCount and
// currentTime for finishAdvance.
void TimeKeeper::setClockTime(int hour, int minute, int second, const ElementSet& elements,
                              double elevation, bool fixDayCount) {
    int h = hour - clockOffsetHours;
    int m = minute;
    int s = second;
    if (testStep > 0) {
        // Below -5 degrees every call adds five steps; otherwise one step is added only when the
        // PC's second has changed, however often the clock is read.
        if (elevation < -5) {
            simSeconds += 5 * testStep;
        } else if (s != lastSecond) {
            simSeconds += testStep;
            lastSecond = s;
        }
        while (simSeconds >= 60) {
            simSeconds -= 60;
            ++simMinutes;
        }
        while (simMinutes >= 60) {
            simMinutes -= 60;
            ++simHours;
        }
        // Whole simulated days move the date, so the simulated time never loses one.
        while (simHours >= 24) {
            simHours -= 24;
            ++simDays;
        }
        h += simHours;
        s += simSeconds;
        // One carry is enough: both parts are at most 59, so the sum is at most 118. The minutes
        // reach at most 119 in the same way.
        if (s >= 60) {
            s -= 60;
            ++m;
        }
        m += simMinutes;
        if (m >= 60) {
            m -= 60;
            ++h;
        }
    }

    // The correction starts from the PC date each time, so it never accumulates.
    UtcDate d{
        pcDate.year, pcDate.month, static_cast<double>(pcDate.day),
        static_cast<double>(pcDate.day + daysBeforeMonth[static_cast<std::size_t>(pcDate.month)])};
    for (int i = 0; i < simDays; ++i) dayForward(d);
    if (h < 0) {
        h += 24;
        dayBack(d);
    }
    while (h >= 24) {  // a clock behind UTC and simulated hours: maybe two midnights
        h -= 24;
        dayForward(d);
    }
    clockYearFull = d.year;
    clockYear2 = twoDigitYear(d.year);
    clockMonth = d.month;
    clockDay = d.day;
    clockLeap = leapYear2(clockYear2) ? 1 : 0;
    // The leap day joins only after February: 1 March 2024 is 60 + 1 = 61, while 29 February stays
    // 60.
    clockDayOfYear = d.dayOfYear + (clockMonth > 2 ? clockLeap : 0);

    utHours = h + m / 60.0 + s / 3600.0;

    // The real days between the two New Years, leap days included.
    epochYearFull = nearestFullYear(static_cast<int>(elements.epochYear), clockYearFull);
    // With an epoch in 2023 and the clock in 2024 this is 365, so 1 January 2024 is day 366 of
    // currentTime.
    yearOffsetDays = static_cast<double>(daysBetweenYears(epochYearFull, clockYearFull));
    if (clockYearFull != siderealYear) computeSiderealRef(clockYearFull);

    if (fixDayCount) {
        dayCount = yearOffsetDays + clockDayOfYear;
        currentTime = dayCount + utHours / 24;
        clockDayNumber = currentTime;
        lastUtHours = utHours;
    }

    std::string text = " ";
    appendTwoDigits(text, h);
    text += '.';
    appendTwoDigits(text, m);
    text += '.';
    appendTwoDigits(text, s);
    text += ' ';
    clockString.assign(text);
}

void TimeKeeper::computeSiderealRef() {
    computeSiderealRef(clockYear);
}

void TimeKeeper::computeSiderealRef(int year) {
    // 99.6367 degrees at 0 h UTC on 0 January 1989; each year moves it back by
    // 0.2387 degrees and each leap day forward by 0.9856.
    double d = year - 1989;
    // For 1993 d is 4, giving 99.6367 - 0.9548 + 0.9856 = 99.6675 degrees, or 0.27685 revolutions.
    // floor also takes a leap day off for years before 1989.
    siderealRef = (99.6367 - 0.2387 * d + 0.9856 * std::floor(d / 4)) / 360;
    siderealYear = year;
}

bool TimeKeeper::startTrackingTime(const pc::DateTime& date, const ClockReading& reading,
                                   const ElementSet& elements, double elevation) {
    setClockDate(date);
    readClockTime(reading, elements, elevation, true);
    // Only the shown date is held back here; the clock fields and currentTime have already
    // changed.
    if (currentTime < elements.epochDay) return false;
    startShownDate();
    return true;
}

void TimeKeeper::startShownDate() {
    // 0.0003 day is 25.92 s: at 100.9998 the start day is 101, and applyTimeFloor then lifts
    // currentTime to it.
    displayStartDay = Int(currentTime + 0.0003);
    // In the last 26 s of a day the start day is already tomorrow; the shown date
    // must be that day too, or updateShownTime never moves it.
    UtcDate d{clockYearFull, clockMonth, clockDay, clockDayOfYear};
    if (displayStartDay > Int(currentTime)) dayForward(d);
    displayMonth = d.month;
    displayDay = d.day;
    displayYear2 = twoDigitYear(d.year);
    displayLeap = leapYear2(displayYear2) ? 1 : 0;
}

void TimeKeeper::finishAdvance() {
    // Hours lower than at the last cycle mean that midnight has passed. Setting lastUtHours to 0
    // keeps the same midnight from being counted again by the next call.
    if (utHours < lastUtHours) {
        dayCount += 1;
        lastUtHours = 0;
    } else {
        lastUtHours = utHours;
    }
    currentTime = dayCount + utHours / 24;
    clockDayNumber = currentTime;
}

bool TimeKeeper::updateShownTime() {
    double hours = (currentTime - displayStartDay) * 24;
    // Rounds to the nearest minute, which can give 60: 13.995 hours has 59.7 minutes, becomes 60
    // and is shown as 1400 after the carry.
    double minutes = Int(Frac(hours) * 60 + 0.51);
    if (minutes >= 60) {
        hours += 1;
        minutes = 0;
    }
    if (hours >= 24) {
        displayDay += 1;
        if (displayMonth < 12 && displayMonth != 2) {
            double length = monthLength[static_cast<std::size_t>(displayMonth)];
            if (displayDay > length) {
                displayDay -= length;
                ++displayMonth;
            }
        } else if (displayMonth == 2) {
            // In a leap year day 29 stays, and day 30 becomes 30 - 29 = 1 March.
            if (displayDay - clockLeap > 28) {
                displayDay -= 28 + clockLeap;
                ++displayMonth;
            }
        } else if (displayDay > 31) {
            displayYear2 += 1;
            if (displayYear2 >= 100) displayYear2 = 0;
            displayMonth = 1;
            displayDay = 1;
            clockLeap = leapYear2(displayYear2) ? 1 : 0;
        }
        // Whole days move into displayStartDay, so the next call measures from the new day and
        // does not advance the date again.
        double k = Int(hours / 24);
        displayStartDay += k;
        hours -= 24 * k;
    }
    hhmm = Int(hours) * 100 + minutes;
    // A time too far before displayStartDay leaves shown, and so the texts, at the previous value.
    if (hhmm < 0) return false;
    shown = Shown{hhmm, displayDay, displayYear2, displayMonth};
    return true;
}

const TimeKeeper::ShownTexts& TimeKeeper::shownTexts() const {
    // The texts are rebuilt only when the shown values differ from those they were made from.
    if (texts.of == shown) return texts;
    texts.of = shown;
    if (!shown) {
        texts.hhmm.clear();
        texts.date.clear();
        texts.year.clear();
        return texts;
    }
    texts.hhmm = formatHHMM(shown->hhmm);
    // Built in place, without allocating.
    std::array<char, 6> date{};
    int dd = static_cast<int>(shown->day);
    date[0] = static_cast<char>('0' + (dd / 10) % 10);
    date[1] = static_cast<char>('0' + dd % 10);
    date[2] = '.';
    date[3] = static_cast<char>('0' + (shown->month / 10) % 10);
    date[4] = static_cast<char>('0' + shown->month % 10);
    date[5] = '.';
    texts.date.assign(std::string_view(date.data(), date.size()));
    int yy = static_cast<int>(base::Round(shown->year2));
    // A year below 10 gets a blank in front, so 5 is written " 5".
    std::array<char, 2> year{yy < 10 ? ' ' : static_cast<char>('0' + (yy / 10) % 10),
                             static_cast<char>('0' + yy % 10)};
    texts.year.assign(std::string_view(year.data(), year.size()));
    return texts;
}

datafiles::PString<20> TimeKeeper::formatTimeUntil(double eventTime) const {
    datafiles::PString<20> text(" -- --              ");
    if (eventTime >= currentTime) {
        double h = (eventTime - currentTime) * 24 + 0.0083;  // half a minute rounds the minutes
        // Hours before the point and minutes as hundredths: 1.5 hours ahead gives 1 + 30 / 100,
        // printed as 1.30. A past event keeps the dashes.
        double v = Int(h) + Int(Frac(h) * 60) / 100;
        std::array<char, 32> buffer{};
        int n = std::snprintf(buffer.data(), buffer.size(), "%5.2f hh.mm ", v);
        text.assign(std::string_view(buffer.data(), static_cast<std::size_t>(n > 0 ? n : 0)));
    }
    return text;
}

}  // namespace orbit
