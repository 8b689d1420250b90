/*
 * Turns the change between two slant ranges into an approach speed and a receive frequency.
 * dopplerLines only reports stored figures, so dopplerFigures must run before it; rangeRateLines
 * works on its own and changes approachTens alone.
 */
#include "orbit/Doppler.hpp"

#include "base/Numbers.hpp"

namespace orbit {

namespace {
// prevRangeTime - utHours in hours; readings on either side of midnight are
// seconds apart, not a day.
double hoursBack(double prevRangeTime, double utHours) {
    double hours = prevRangeTime - utHours;
    // 23.999 before and 0.001 now give 23.998, which becomes -0.002.
    if (hours > 12)
        hours -= 24;
    else if (hours < -12)
        hours += 24;
    return hours;
}
}  // namespace

void Doppler::dopplerFigures(double slantRange, double utHours, double prevRange,
                             double prevRangeTime, double downlinkFrequency,
                             double frequencyOffset) {
    // Both differences are negative while the satellite nears, so the speed is positive. The two
    // times must differ.
    approachSpeed = (slantRange - prevRange) / hoursBack(prevRangeTime, utHours);
    // At 21600 km/h, 145 MHz shifts by 0.0029 MHz, or 20 Hz per MHz; the offset is added
    // unshifted.
    rxTargetFrequency =
        downlinkFrequency + frequencyOffset + downlinkFrequency * approachSpeed / 108000 / 10000;
    dopplerHzPerMHz = approachSpeed / 1080;
}

DopplerLines Doppler::dopplerLines(double downlinkFrequency) const {
    return DopplerLines{DopplerLines::Kind::doppler, 0, dopplerHzPerMHz, rxTargetFrequency,
                        downlinkFrequency > 0};
}

DopplerLines Doppler::rangeRateLines(double slantRange, double utHours, double prevRange,
                                     double prevRangeTime) {
    approachTens = base::Int((slantRange - prevRange) / hoursBack(prevRangeTime, utHours) / 10);
    return DopplerLines{DopplerLines::Kind::rangeRate, approachTens, 0, 0, false};
}

}  // namespace orbit
