#pragma once
// Range rate from two slant ranges, the Doppler shift of the down-link and the
// receive frequency the tuning steers to, and the figures of their status-panel
// lines. The tuning step calls them at its own cadence with the previous range
// and time; the shell writes the lines.

#include <cstdint>

namespace orbit {

inline constexpr double lightSpeedKmH = 1.08e9;  // 108000 * 10000

// What the panel's two Doppler lines (54,20 and 54,21) show after a tuning step:
// the range rate alone, or the Doppler shift with the receive frequency above it
// when there is a down-link.
struct DopplerLines {
    enum class Kind : std::uint8_t { rangeRate, doppler };
    Kind kind = Kind::rangeRate;
    double approachTens = 0;       // rangeRate: Int(approach speed / 10), km/h; >= 0 nearing
    double dopplerHzPerMHz = 0;    // doppler
    double rxTargetFrequency = 0;  // doppler: MHz, shown only with a down-link
    bool downlink = false;         // doppler: the "Frx = " line is shown
    bool operator==(const DopplerLines&) const = default;
};

struct Doppler {
    double approachSpeed = 0;      // km/h, positive while the satellite comes nearer
    double rxTargetFrequency = 0;  // MHz
    double dopplerHzPerMHz = 0;
    double approachTens = 0;  // Int(approachSpeed / 10)

    void dopplerFigures(double slantRange, double utHours, double prevRange, double prevRangeTime,
                        double downlinkFrequency, double frequencyOffset);
    // The Doppler lines of the current figures; "Frx = " only with a down-link.
    DopplerLines dopplerLines(double downlinkFrequency) const;
    // approachTens from the two ranges, and its line: the speed cut to whole tens
    // of km/h.
    DopplerLines rangeRateLines(double slantRange, double utHours, double prevRange,
                                double prevRangeTime);
};

}  // namespace orbit
