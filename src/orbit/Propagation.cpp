#include <cmath>

#include "orbit/Satellite.hpp"
#include "orbit/TimeKeeper.hpp"
#include "platform/Numbers.hpp"

namespace orbit {

using platform::Int;

namespace {
// Newton steps are capped: near-parabolic sets could otherwise cycle for ever.
constexpr int keplerPassLimit = 60;

Vector3 axisP(double sw, double cw, double sn, double cn, double ci, double si) {
    return {cw * cn - sw * sn * ci, cw * sn + sw * cn * ci, sw * si};
}
Vector3 axisQ(double sw, double cw, double sn, double cn, double ci, double si) {
    return {-(sw * cn + cw * sn * ci), cw * cn * ci - sw * sn, cw * si};
}
}  // namespace

void Satellite::propagate(TimeKeeper& time) {
    if (time.currentTime < time.displayStartDay) time.currentTime = time.displayStartDay;
    const double t = time.currentTime;
    const ElementSet& e = elements;
    const SatelliteConstants& c = constants;
    OrbitState& o = orbit;

    o.elapsedDays = t - e.epochDay;
    o.revolutionCount = o.elapsedDays * c.meanMotionNow + c.epochRevs;
    if (Int(o.revolutionCount) != o.orbitNumber) newOrbit();
    o.meanAnomalyNow = (o.revolutionCount - o.orbitNumber) * twoPi;

    const double ecc = e.eccentricity;
    const double m = o.meanAnomalyNow;
    double ea = m + ecc * std::sin(m) + 0.5 * ecc * ecc * std::sin(2 * m);
    for (int pass = 0; pass < keplerPassLimit; ++pass) {
        const double d = ea - ecc * std::sin(ea) - m;
        ea -= d / (1 - ecc * std::cos(ea));
        if (std::fabs(d) < 1e-06) break;
    }
    const double sinE = std::sin(ea);
    const double cosE = std::cos(ea);
    o.eccentricAnomaly = ea;
    o.radiusFactor = 1 - ecc * cosE;
    o.orbitPhase = Int(40.743665 * m + 0.5);

    o.planeX = (cosE - ecc) * e.semiMajorAxis;
    o.planeY = e.semiMajorAxis * c.sqrtOneMinusE2 * sinE;
    o.satInertialX = o.planeX * o.axisP.x + o.planeY * o.axisQ.x;
    o.satInertialY = o.planeX * o.axisP.y + o.planeY * o.axisQ.y;
    o.satInertialZ = o.planeX * o.axisP.z + o.planeY * o.axisQ.z;
    o.height = std::sqrt(o.satInertialX * o.satInertialX + o.satInertialY * o.satInertialY +
                         o.satInertialZ * o.satInertialZ) -
               earthRadius;

    o.siderealAngle = time.siderealAngleNow();
    const double cosT = std::cos(o.siderealAngle);
    const double sinT = std::sin(o.siderealAngle);
    o.satEcefX = o.satInertialX * cosT + o.satInertialY * sinT;
    o.satEcefY = o.satInertialY * cosT - o.satInertialX * sinT;
    o.rangeX = o.satEcefX - c.stationEcefX;
    o.rangeY = o.satEcefY - c.stationEcefY;
    o.rangeZ = o.satInertialZ - c.stationEcefZ;

    if (attitude.attitudeKnown) {
        Attitude& a = attitude;
        const double x = a.antennaX * cosT + a.antennaY * sinT;
        const double y = a.antennaY * cosT - a.antennaX * sinT;
        const double z = a.antennaZ;
        const double length = std::sqrt(x * x + y * y + z * z);
        a.antennaUnitX = x / length;
        a.antennaUnitY = y / length;
        a.antennaUnitZ = z / length;
    }
}

void Satellite::newOrbit() {
    OrbitState& o = orbit;
    const SatelliteConstants& c = constants;
    const ElementSet& e = elements;
    o.orbitNumber = Int(o.revolutionCount);
    const double k = c.precessionRate;
    // The node regresses and the perigee advances; both are held for the revolution.
    o.raanNow = e.raan - k * c.cosIncl * o.elapsedDays;
    o.argPerigeeNow = e.argPerigee + o.elapsedDays * k * (2.5 * c.cosIncl * c.cosIncl - 0.5);
    const double sw = std::sin(o.argPerigeeNow), cw = std::cos(o.argPerigeeNow);
    const double sn = std::sin(o.raanNow), cn = std::cos(o.raanNow);
    o.axisP = axisP(sw, cw, sn, cn, c.cosIncl, c.sinIncl);
    o.axisQ = axisQ(sw, cw, sn, cn, c.cosIncl, c.sinIncl);

    if (attitude.attitudeKnown) {
        Attitude& a = attitude;
        a.axisPT = axisP(sw, cw, sn, cn, a.cosTiltIncl, a.sinTiltIncl);
        a.axisQT = axisQ(sw, cw, sn, cn, a.cosTiltIncl, a.sinTiltIncl);
        if (a.axisAlongQ) {
            const double length = std::fabs(a.apogeeLength);
            a.antennaX = length * a.axisQT.x;
            a.antennaY = length * a.axisQT.y;
            a.antennaZ = length * a.axisQT.z;
        } else {
            a.antennaX = a.apogeeLength * a.axisPT.x + a.alonOffset * a.axisQT.x;
            a.antennaY = a.apogeeLength * a.axisPT.y + a.alonOffset * a.axisQT.y;
            a.antennaZ = a.apogeeLength * a.axisPT.z + a.alonOffset * a.axisQT.z;
        }
    }
}

void Satellite::subSatellitePoint() {
    OrbitState& o = orbit;
    const double r = std::sqrt(o.satEcefX * o.satEcefX + o.satEcefY * o.satEcefY +
                               o.satInertialZ * o.satInertialZ);
    o.cosRho = earthRadius / r;
    o.sinRho = o.cosRho >= 1 ? 0 : std::sqrt(1 - o.cosRho * o.cosRho);
    o.sinSubLat = o.satInertialZ / (o.radiusFactor * elements.semiMajorAxis);
    // 0.00001 keeps the cosine above 0 over the poles.
    o.cosSubLat = std::sqrt(1.00001 - o.sinSubLat * o.sinSubLat);
    if (std::fabs(o.sinSubLat) >= 1)
        o.subLat = std::copysign(pi / 2, o.sinSubLat);
    else
        o.subLat = std::atan(o.sinSubLat / std::sqrt(1 - o.sinSubLat * o.sinSubLat));
    o.subLon = quadrantAngle(o.satEcefX, o.satEcefY);
    if (o.subLon > pi) o.subLon -= twoPi;
}

}  // namespace orbit
