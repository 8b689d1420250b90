#pragma once
// The PC clock: local date and time of day to hundredths, and millisecond delays.
// RealClock follows the machine (optionally started at a given date-time);
// VirtualClock moves only by delays plus a fixed tick per reading, so that
// headless runs are deterministic.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace pc {

struct DateTime {
    int year = 1994;  // four digits
    int month = 1;
    int day = 1;
    int dayOfWeek = 0;  // 0 = Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

// Parses "YYYY-MM-DD hh:mm:ss"; empty on a bad text or an impossible date.
std::optional<DateTime> parseDateTime(const std::string& text);
// Milliseconds since 1970-01-01 00:00 of a calendar date-time (no time zone).
std::int64_t toEpochMs(const DateTime& t);
DateTime fromEpochMs(std::int64_t ms);
// The machine's local calendar time of a system time stamp.
DateTime localDateTime(std::chrono::system_clock::time_point t);
// Milliseconds since 1970-01-01 00:00 UTC of a system time stamp.
std::int64_t utcEpochMs(std::chrono::system_clock::time_point t);

class Clock {
  public:
    virtual ~Clock() = default;
    virtual DateTime now() = 0;
    // Milliseconds of program time since start; tone logs and delays use it.
    virtual std::int64_t elapsedMs() const = 0;
    // Advances (virtual) or sleeps (real) for ms milliseconds.
    virtual void sleep(int ms) = 0;
    virtual bool isVirtual() const = 0;
    // The fixed zone the PC clock is kept on, in hours ahead of UTC. A clock
    // started at a given date-time already shows that zone.
    virtual void setZoneHours(int) {}
};

class VirtualClock final : public Clock {
  public:
    // Each reading of the date or time moves the clock by tickMicros. A start in
    // UTC shows the fixed zone on top.
    explicit VirtualClock(const DateTime& start, int tickMicros = 1000, bool startIsUtc = false);
    DateTime now() override;
    std::int64_t elapsedMs() const override { return elapsedMicros / 1000; }
    void sleep(int ms) override;
    void advanceMicros(std::int64_t us) { elapsedMicros += us; }
    bool isVirtual() const override { return true; }
    void setZoneHours(int hoursAheadOfUtc) override { zoneHours = hoursAheadOfUtc; }

  private:
    std::int64_t startMs;
    std::int64_t elapsedMicros = 0;
    int tick;
    bool startUtc;
    int zoneHours = 0;
};

class RealClock final : public Clock {
  public:
    using UtcSource = std::chrono::system_clock::time_point (*)();
    // Without a start the clock is the machine's UTC (from utcNow) plus the zone;
    // the machine's own time zone and its daylight saving play no part. A start
    // in UTC runs from there, with the zone on top.
    explicit RealClock(std::optional<DateTime> start = std::nullopt,
                       UtcSource utcNow = &std::chrono::system_clock::now, bool startIsUtc = false);
    DateTime now() override;
    std::int64_t elapsedMs() const override;
    void sleep(int ms) override;
    bool isVirtual() const override { return false; }
    void setZoneHours(int hoursAheadOfUtc) override { zoneHours = hoursAheadOfUtc; }

  private:
    std::chrono::steady_clock::time_point started;
    std::optional<std::int64_t> startMs;
    UtcSource utcNow;
    bool startUtc;
    int zoneHours = 0;
    std::chrono::steady_clock::time_point lastRead{};
    std::chrono::steady_clock::time_point readBefore{};
};

}  // namespace pc
