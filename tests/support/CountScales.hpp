#pragma once
// The count scales the rotator tests put in front of a control unit.

#include "devices/RotatorControlUnit.hpp"
#include "rotator/Calibration.hpp"

namespace testsupport {

// Degrees are counts: azimuth one degree a count, elevation half a degree, over
// a turn of the given counts.
class DegreeScale final : public devices::CountScale {
  public:
    explicit DegreeScale(double azimuthTurn = 360) : turn(azimuthTurn) {}
    double countToAzimuth(double c) const override { return c; }
    double countToElevation(double c) const override { return c / 2; }
    double azimuthToPosition(double a, double) const override { return a; }
    double elevationToPosition(double e) const override { return 2 * e; }
    double azimuthTurnCounts() const override { return turn; }
    double elevationTravelCounts() const override { return 180; }

  private:
    double turn;
};

// A station's calibration: azimuth 180 at count 10 round to 180 at 250 (so 0
// degrees is count 130 and reads back as 360), elevation 2 counts a degree from 20.
inline rotator::CalibrationScale stationScale() {
    rotator::Calibration c;
    c.azCountLow = 10;
    c.azCountHigh = 250;
    c.azCountsPerDeg = 240.0 / 360;
    c.azRefDeg = 180;
    c.azEndMargin = 2;
    c.azCountSpan = 240;
    c.elMaxDeg = 90;
    c.elCountZero = 20;
    c.elCountsPerDeg = 2;
    return rotator::CalibrationScale(c);
}

}  // namespace testsupport
