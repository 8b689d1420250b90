/*
 * Converts calendar date-times to milliseconds since 1970 and back, and runs the two clocks on
 * that scale. Both clocks add elapsed time, and the zone where it applies, to a count of
 * milliseconds and let fromEpochMs carry it into hours, days and years. The conversions know no
 * time zone; only localDateTime uses the machine's own.
 */
#include "pc/Clock.hpp"

#include <cstdio>
#include <ctime>
#include <thread>

namespace pc {

namespace {
// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int y, int m, int d) {
    // The year is counted from March, so that a leap day falls at its end and does not shift the
    // months after it.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day count of 1970-01-01 from 1 March of year 0: that date gives era 4 and doe
    // 135080, and 4 * 146097 + 135080 - 719468 = 0.
    return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

bool leapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
}  // namespace

std::optional<DateTime> parseDateTime(const std::string& text) {
    DateTime t;
    char tail = 0;
    // The extra %c catches text after the seconds: it would make seven fields, and only exactly
    // six are accepted.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour,
                    &t.minute, &t.second, &tail) != 6)
        return std::nullopt;
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.year < 1980 || t.year > 2099 || t.month < 1 || t.month > 12) return std::nullopt;
    int len = lengths[t.month - 1] + (t.month == 2 && leapYear(t.year) ? 1 : 0);
    if (t.day < 1 || t.day > len || t.hour > 23 || t.minute > 59 || t.second > 59 || t.hour < 0 ||
        t.minute < 0 || t.second < 0)
        return std::nullopt;
    // The round trip fills in dayOfWeek, which the text does not carry.
    return fromEpochMs(toEpochMs(t));
}

std::int64_t toEpochMs(const DateTime& t) {
    std::int64_t days = daysFromCivil(t.year, t.month, t.day);
    return ((days * 24 + t.hour) * 60 + t.minute) * 60000 + t.second * 1000 + t.hundredths * 10;
}

DateTime fromEpochMs(std::int64_t ms) {
    // Rounds down before 1970 as well, so that rest is never negative: -1 ms is day -1 with
    // 86399999 ms, which is 23:59:59.99.
    std::int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    std::int64_t rest = ms - days * 86400000;
    // civil from days
    std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const auto y = static_cast<int>(yoe) + static_cast<int>(era) * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March as 0, so 9 is December and 10 is January; January and February
    // then belong to the next calendar year.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    DateTime t;
    t.year = y + (m <= 2);
    t.month = static_cast<int>(m);
    t.day = static_cast<int>(d);
    // Adding 11 makes day 0 a 4, Thursday, and keeps the sum positive for days before 1970, where
    // the remainder can be -6.
    t.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    t.hour = static_cast<int>(rest / 3600000);
    t.minute = static_cast<int>(rest / 60000 % 60);
    t.second = static_cast<int>(rest / 1000 % 60);
    t.hundredths = static_cast<int>(rest / 10 % 100);
    return t;
}

VirtualClock::VirtualClock(const DateTime& start, int tickMicros, bool startIsUtc)
    : startMs(toEpochMs(start)), tick(tickMicros), startUtc(startIsUtc) {}

DateTime VirtualClock::now() {
    // The tick is added before the time is formed, so with the default tick the first reading is
    // already 1 ms after the start.
    elapsedMicros += tick;
    const std::int64_t zoneMs = startUtc ? std::int64_t{zoneHours} * 3600000 : 0;
    return fromEpochMs(startMs + elapsedMicros / 1000 + zoneMs);
}

void VirtualClock::sleep(int ms) {
    if (ms > 0) elapsedMicros += static_cast<std::int64_t>(ms) * 1000;
}

RealClock::RealClock(std::optional<DateTime> start, UtcSource utcSource, bool startIsUtc)
    : started(std::chrono::steady_clock::now()), utcNow(utcSource), startUtc(startIsUtc) {
    if (start) startMs = toEpochMs(*start);
}

DateTime RealClock::now() {
    auto t = std::chrono::steady_clock::now();
    // A loop that reads the clock a third time within a millisecond or so is
    // spinning: give the CPU back briefly. A paced tracking pass reads it twice in
    // a row (its time and the rotators' supervision), and a wake-up would cost it
    // more than all its work. Search passes never read the clock.
    if (t - readBefore < std::chrono::milliseconds(2))
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    // Keeps the last two reading times, so the test above spans two readings; lastRead is taken
    // after the pause.
    readBefore = lastRead;
    lastRead = std::chrono::steady_clock::now();
    // A start given in the zone's own time needs no zone added. Either kind of start runs on the
    // steady clock, so setting the machine's clock does not move it; without a start each call
    // asks utcNow.
    if (startMs && !startUtc) return fromEpochMs(*startMs + elapsedMs());
    const std::int64_t utcMs = startMs ? *startMs + elapsedMs() : utcEpochMs(utcNow());
    return fromEpochMs(utcMs + std::int64_t{zoneHours} * 3600000);
}

std::int64_t utcEpochMs(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

DateTime localDateTime(std::chrono::system_clock::time_point t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&tt, &local);
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
    DateTime d;
    d.year = local.tm_year + 1900;
    d.month = local.tm_mon + 1;
    d.day = local.tm_mday;
    d.dayOfWeek = local.tm_wday;
    d.hour = local.tm_hour;
    d.minute = local.tm_min;
    d.second = local.tm_sec;
    // The remainder is negative before 1970: -250 ms becomes 750, or 75 hundredths.
    d.hundredths = static_cast<int>((ms < 0 ? ms + 1000 : ms) / 10);
    return d;
}

std::int64_t RealClock::elapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 started)
        .count();
}

void RealClock::sleep(int ms) {
    // A zero or negative delay returns at once.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace pc
