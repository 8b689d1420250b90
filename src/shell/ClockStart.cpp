/*
 * Formats the start-up line that pairs PC time with UTC, and reads the configured clock offset out
 * of the station's configuration record. Both times pass through epoch milliseconds, so an hour
 * shift carries over the ends of days, months and years.
 */
#include "shell/ClockStart.hpp"

#include <array>
#include <cstdio>

#include "datafiles/TrackerConfig.hpp"

namespace shell {

namespace {

std::string dateText(const platform::DateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    return text;
}

std::string timeText(const platform::DateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
}

}  // namespace

std::string clockStartLine(const platform::DateTime& given, bool givenIsUtc, int offsetHours) {
    // Widened before the multiplication, so the product is formed in 64 bits. Of the two times
    // below, just one is shifted: with offset 2, a PC clock at 01:00 gives 23:00 UTC on the day
    // before, and the UTC date is then printed too.
    const std::int64_t shiftMs = std::int64_t{offsetHours} * 3600000;
    const auto ms = platform::toEpochMs(given);
    const auto pc = platform::fromEpochMs(givenIsUtc ? ms + shiftMs : ms);
    const auto utc = platform::fromEpochMs(givenIsUtc ? ms : ms - shiftMs);
    const bool sameDay = pc.year == utc.year && pc.month == utc.month && pc.day == utc.day;
    return "PC clock " + dateText(pc) + " " + timeText(pc) + " = " +
           (sameDay ? "" : dateText(utc) + " ") + timeText(utc) + " UTC";
}

std::optional<int> configuredClockOffset(const platform::FileSystem& files) {
    platform::RecordFile f;
    std::array<std::uint8_t, datafiles::TrackerConfig::size> bytes{};
    // The whole configuration is one record, number 0. The read is tried only once the open has
    // succeeded.
    if (f.open(files, "TRCFG.DTA", bytes.size()) != platform::io::ok ||
        f.read(0, bytes) != platform::io::ok)
        return std::nullopt;
    return datafiles::TrackerConfig::decode(bytes).clockOffsetHours;
}

}  // namespace shell
