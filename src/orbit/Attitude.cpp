// The antenna axis of strongly elliptic orbits, per revolution and Earth-fixed;
// the squint angle itself is taken in lookAngles.

#include <cmath>

#include "orbit/Satellite.hpp"

namespace orbit {

// Needs the tilt sine and cosine from prepareSatellite. apogeeLength is negative there, so with
// alonOffset 0 the vector points along minus P.
void Attitude::newOrbit(const OrbitState& o) {
    const PlaneAxes tilted = planeAxes(o.argPerigeeNow, o.raanNow, cosTiltIncl, sinTiltIncl);
    axisPT = tilted.p;
    axisQT = tilted.q;
    if (axisAlongQ) {
        const double length = std::fabs(apogeeLength);
        antennaX = length * axisQT.x;
        antennaY = length * axisQT.y;
        antennaZ = length * axisQT.z;
    } else {
        antennaX = apogeeLength * axisPT.x + alonOffset * axisQT.x;
        antennaY = apogeeLength * axisPT.y + alonOffset * axisQT.y;
        antennaZ = apogeeLength * axisPT.z + alonOffset * axisQT.z;
    }
}

// Turns the vector from newOrbit about the z axis, so newOrbit must have run first. At a sidereal
// angle of 90 degrees (1, 0, 0) becomes (0, -1, 0).
void Attitude::earthFixedAxis(double siderealAngle) {
    const double cosT = std::cos(siderealAngle);
    const double sinT = std::sin(siderealAngle);
    const double x = antennaX * cosT + antennaY * sinT;
    const double y = antennaY * cosT - antennaX * sinT;
    const double z = antennaZ;
    // lookAngles divides its dot product by the slant range alone, so this axis must have length
    // 1.
    const double length = std::sqrt(x * x + y * y + z * z);
    antennaUnitX = x / length;
    antennaUnitY = y / length;
    antennaUnitZ = z / length;
}

}  // namespace orbit
