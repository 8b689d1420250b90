/*
 * Puts the PC clock into words for the start line and hands its readings to the time keeper. The
 * start line works both clock times out from one millisecond count, while a satellite set-up takes
 * a date and a reading and ends on the stop screen if the time keeper refuses them. No state is
 * kept here.
 */
#include "shell/ClockStart.hpp"

#include <array>
#include <cstdio>

#include "datafiles/Messages.hpp"
#include "datafiles/TrackerConfig.hpp"

namespace shell {

namespace {

std::string dateText(const pc::DateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    return text;
}

std::string timeText(const pc::DateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
}

}  // namespace

// Shifting the epoch count lets the calendar carry over days, months and years. With UTC
// 2018-01-21 23:30:00 given and an offset of 2, 7200000 ms are added and the PC side becomes
// 2018-01-22 01:30:00; the days differ, so the UTC date is printed as well.
std::string clockStartLine(const pc::DateTime& given, bool givenIsUtc, int offsetHours) {
    const std::int64_t shiftMs = std::int64_t{offsetHours} * 3600000;
    const auto ms = pc::toEpochMs(given);
    const auto pc = pc::fromEpochMs(givenIsUtc ? ms + shiftMs : ms);
    const auto utc = pc::fromEpochMs(givenIsUtc ? ms : ms - shiftMs);
    const bool sameDay = pc.year == utc.year && pc.month == utc.month && pc.day == utc.day;
    return "PC clock " + dateText(pc) + " " + timeText(pc) + " = " +
           (sameDay ? "" : dateText(utc) + " ") + timeText(utc) + " UTC";
}

std::optional<int> configuredClockOffset(const pc::FileSystem& files) {
    pc::RecordFile f;
    std::array<std::uint8_t, datafiles::TrackerConfig::size> bytes{};
    // The record length is the whole configuration, so record 0 is the complete file image that
    // decode expects. A failed open skips the read.
    if (f.open(files, "TRCFG.DTA", bytes.size()) != pc::io::ok || f.read(0, bytes) != pc::io::ok)
        return std::nullopt;
    return datafiles::TrackerConfig::decode(bytes).clockOffsetHours;
}

orbit::ClockReading readClock(pc::Machine& machine) {
    // A braced list reads in order: the program time is that after the reading.
    return orbit::ClockReading{machine.now(), machine.clock.elapsedMs()};
}

void startTrackingTime(pc::Machine& machine, orbit::TimeKeeper& time,
                       const orbit::ElementSet& elements, double elevation,
                       const texts::Catalogue& text) {
    // The clock is asked twice: this call supplies the date, then readClock takes the reading the
    // time is computed from.
    const pc::DateTime date = machine.now();
    if (!time.startTrackingTime(date, readClock(machine), elements, elevation))
        datafiles::stopScreen(machine, text[texts::TextId::clockBeforeEpoch],
                              text[texts::TextId::clockBeforeEpochHint],
                              "the PC clock is before the epoch of the element set: check the "
                              "clock or load newer element sets");
}

}  // namespace shell
