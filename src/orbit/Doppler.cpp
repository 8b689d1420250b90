#include "orbit/Doppler.hpp"

#include <cmath>
#include <string>

#include "base/Numbers.hpp"

namespace orbit {

namespace {
// prevRangeTime - utHours in hours; readings on either side of midnight are
// seconds apart, not a day.
double hoursBack(double prevRangeTime, double utHours) {
    double hours = prevRangeTime - utHours;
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
    approachSpeed = (slantRange - prevRange) / hoursBack(prevRangeTime, utHours);
    rxTargetFrequency =
        downlinkFrequency + frequencyOffset + downlinkFrequency * approachSpeed / 108000 / 10000;
    dopplerHzPerMHz = approachSpeed / 1080;
}

void Doppler::showDopplerLines(pc::Display& d, double downlinkFrequency) const {
    if (downlinkFrequency > 0) {
        d.gotoXY(54, 21);
        d.write("Frx = ");
        d.write(base::formatReal(rxTargetFrequency, 8, 4));
        d.write(" MHz   ");
        d.gotoXY(54, 20);
    } else {
        d.gotoXY(54, 21);
    }
    d.write("Doppler ");
    if (dopplerHzPerMHz >= 0) {
        d.write("+");
        d.write(base::formatReal(dopplerHzPerMHz, 3, 0));
    } else {
        d.write(base::formatReal(dopplerHzPerMHz, 4, 0));
    }
    d.write(" Hz/MHz  ");
}

void Doppler::showRangeRateLine(pc::Display& d, double slantRange, double utHours, double prevRange,
                                double prevRangeTime, const texts::Catalogue& text) {
    d.gotoXY(54, 20);
    d.write("                    ");  // 20 blanks
    approachTens = base::Int((slantRange - prevRange) / hoursBack(prevRangeTime, utHours) / 10);
    d.gotoXY(54, 21);
    d.write(text[approachTens >= 0 ? texts::TextId::rangeClosing : texts::TextId::rangeReceding]);
    d.write(base::formatReal(std::fabs(approachTens * 10), 6, 0));
    d.write(" km/h ");
}

}  // namespace orbit
