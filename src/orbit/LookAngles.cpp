/*
 * Turns the satellite's range vector into slant range, azimuth, elevation and, when the attitude
 * is known, a squint angle. lookAngles needs a freshly propagated orbit and leaves its results in
 * look and attitude. The vector is rotated into north, east and up parts, which give both pointing
 * angles.
 */
#include <cmath>

#include "base/Numbers.hpp"
#include "orbit/Satellite.hpp"

namespace orbit {

using base::Int;

// Gives the angle of (x, y) from 0 up to a full turn: atan covers only the right half-plane, so x
// < 0 adds pi and the fourth quadrant adds twoPi. For (-1, 1), -0.785 becomes 2.356.
double quadrantAngle(double x, double y) {
    if (x == 0) return y >= 0 ? 1.5707963 : 4.7123889;
    const double a = std::atan(y / x);
    if (x < 0) return a + pi;
    return y >= 0 ? a : a + twoPi;
}

void Satellite::lookAngles() {
    const OrbitState& o = orbit;
    const SatelliteConstants& c = constants;
    LookAngles& l = look;
    l.slantRange = slantRangeOf(o);

    if (attitude.attitudeKnown) {
        Attitude& a = attitude;
        a.squintCos =
            (a.antennaUnitX * o.rangeX + a.antennaUnitY * o.rangeY + a.antennaUnitZ * o.rangeZ) /
            l.slantRange;
        // The arc cosine, written as the arctangent form; rounding may carry the
        // dot product of two unit vectors just past +-1.
        if (a.squintCos >= 1)
            a.squintAngle = 0;
        else if (a.squintCos <= -1)
            a.squintAngle = 180;
        else
            a.squintAngle =
                (pi / 2 - std::atan(a.squintCos / std::sqrt(1 - a.squintCos * a.squintCos))) *
                degreesPerRadian;
    }

    const double h = o.rangeX * c.cosStationLon + o.rangeY * c.sinStationLon;
    l.northComp = o.rangeZ * c.cosStationLat - h * c.sinStationLat;
    l.eastComp = o.rangeY * c.cosStationLon - o.rangeX * c.sinStationLon;
    l.upComp = h * c.cosStationLat + o.rangeZ * c.sinStationLat;
    l.sinElevation = l.upComp / l.slantRange;
    const double cos2 = 1 - l.sinElevation * l.sinElevation;
    if (cos2 > 0)
        l.elevationExact = std::atan(l.sinElevation / std::sqrt(cos2)) * degreesPerRadian;
    else  // straight up, or straight down through the Earth
        l.elevationExact = l.sinElevation < 0 ? -90 : 90;
    l.azimuthRad = quadrantAngle(l.northComp, l.eastComp);
    // Rounds to whole degrees, so 359.6 becomes 360, not 0.
    l.azimuth = Int(degreesPerRadian * l.azimuthRad + 0.5);
    l.elevation = roundedElevation(l.elevationExact);
}

}  // namespace orbit
