#include "orbit/Doppler.hpp"

#include <cmath>
#include <string>

#include "platform/Numbers.hpp"

namespace orbit {

void Doppler::dopplerFigures(double slantRange, double utHours, double prevRange,
                             double prevRangeTime, double downlinkFrequency,
                             double frequencyOffset) {
    approachSpeed = (slantRange - prevRange) / (prevRangeTime - utHours);
    rxTargetFrequency =
        downlinkFrequency + frequencyOffset + downlinkFrequency * approachSpeed / 108000 / 10000;
    dopplerHzPerMHz = approachSpeed / 1080;
}

void Doppler::showDopplerLines(platform::Display& d, double downlinkFrequency) const {
    if (downlinkFrequency > 0) {
        d.gotoXY(54, 21);
        d.write("Frx = ");
        d.write(platform::formatReal(rxTargetFrequency, 8, 4));
        d.write(" MHz   ");
        d.gotoXY(54, 20);
    } else {
        d.gotoXY(54, 21);
    }
    d.write("Doppler ");
    if (dopplerHzPerMHz >= 0) {
        d.write("+");
        d.write(platform::formatReal(dopplerHzPerMHz, 3, 0));
    } else {
        d.write(platform::formatReal(dopplerHzPerMHz, 4, 0));
    }
    d.write(" Hz/MHz  ");
}

void Doppler::showRangeRateLine(platform::Display& d, double slantRange, double utHours,
                                double prevRange, double prevRangeTime) {
    d.gotoXY(54, 20);
    d.write("                    ");  // 20 blanks
    approachTens = platform::Int((slantRange - prevRange) / (prevRangeTime - utHours) / 10);
    d.gotoXY(54, 21);
    d.write(approachTens >= 0 ? "Lahestyi " : "Loittoni ");
    d.write(platform::formatReal(std::fabs(approachTens * 10), 6, 0));
    d.write(" km/h ");
}

}  // namespace orbit
