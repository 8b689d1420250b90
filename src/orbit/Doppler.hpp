#pragma once
// Range rate from two slant ranges, the Doppler shift of the down-link and the
// receive frequency the tuning steers to, and their status-panel lines. The
// tuning step calls them at its own cadence with the previous range and time.

#include "pc/Display.hpp"
#include "texts/Catalogue.hpp"

namespace orbit {

inline constexpr double lightSpeedKmH = 1.08e9;  // 108000 * 10000

struct Doppler {
    double approachSpeed = 0;      // km/h, positive while the satellite comes nearer
    double rxTargetFrequency = 0;  // MHz
    double dopplerHzPerMHz = 0;
    double approachTens = 0;  // Int(approachSpeed / 10)

    void dopplerFigures(double slantRange, double utHours, double prevRange, double prevRangeTime,
                        double downlinkFrequency, double frequencyOffset);
    // "Frx = " on row 21 (when there is a down-link) and the Doppler line.
    void showDopplerLines(pc::Display& display, double downlinkFrequency) const;
    // "Lahestyi"/"Loittoni" with the speed cut to whole tens of km/h.
    void showRangeRateLine(pc::Display& display, double slantRange, double utHours,
                           double prevRange, double prevRangeTime,
                           const texts::Catalogue& text = {});
};

}  // namespace orbit
