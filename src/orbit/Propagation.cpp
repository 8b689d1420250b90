#include <cmath>

#include "base/Numbers.hpp"
#include "orbit/Satellite.hpp"
#include "orbit/TimeKeeper.hpp"

namespace orbit {

using base::Int;

namespace {
// Newton steps are capped: near-parabolic sets could otherwise cycle for ever.
constexpr int keplerPassLimit = 60;

// A new revolution: the node regresses and the perigee advances, evaluated at
// this moment and held for the revolution.
void newOrbit(const ElementSet& e, const SatelliteConstants& c, OrbitState& o) {
    o.orbitNumber = Int(o.revolutionCount);
    const double k = c.precessionRate;
    o.raanNow = e.raan - k * c.cosIncl * o.elapsedDays;
    // Both angles start from the epoch values, so errors do not add up from revolution to
    // revolution. The perigee factor is zero where cosIncl squared is 0.2, an inclination of about
    // 63.4 degrees.
    o.argPerigeeNow = e.argPerigee + o.elapsedDays * k * (2.5 * c.cosIncl * c.cosIncl - 0.5);
    const PlaneAxes axes = planeAxes(o.argPerigeeNow, o.raanNow, c.cosIncl, c.sinIncl);
    o.axisP = axes.p;
    o.axisQ = axes.q;
}
}  // namespace

PlaneAxes planeAxes(double argPerigee, double raan, double ci, double si) {
    const double sw = std::sin(argPerigee), cw = std::cos(argPerigee);
    const double sn = std::sin(raan), cn = std::cos(raan);
    return {{cw * cn - sw * sn * ci, cw * sn + sw * cn * ci, sw * si},
            {-(sw * cn + cw * sn * ci), cw * cn * ci - sw * sn, cw * si}};
}

namespace {
// The position in the held plane at elapsed days and revs revolutions. Worked in
// locals and stored once: the stores into o could otherwise alias the elements
// and the constants, and each would reload them.
// Inlined into each caller: a step of the tracking or of a pass table is this and
// little more, and each call level costs it its saves and reloads. Without shown,
// the height and the orbit phase, which only the screens read, are left as they
// were: a pass table's search steps need neither.
template <bool shown>
[[gnu::always_inline]] inline void positionAt(const ElementSet& e, const SatelliteConstants& c,
                                              double elapsed, double revs, double siderealAngle,
                                              OrbitState& o) {
    o.elapsedDays = elapsed;
    o.revolutionCount = revs;
    const double m = (revs - o.orbitNumber) * twoPi;
    o.meanAnomalyNow = m;

    const double ecc = e.eccentricity;
    const double a = e.semiMajorAxis;
    const double sqrtOneMinusE2 = c.sqrtOneMinusE2;
    double ea = m + ecc * std::sin(m) + 0.5 * ecc * ecc * std::sin(2 * m);
    for (int pass = 0; pass < keplerPassLimit; ++pass) {
        const double d = ea - ecc * std::sin(ea) - m;
        ea -= d / (1 - ecc * std::cos(ea));
        if (std::fabs(d) < 1e-06) break;
    }
    const double sinE = std::sin(ea);
    const double cosE = std::cos(ea);
    const double planeX = (cosE - ecc) * a;
    const double planeY = a * sqrtOneMinusE2 * sinE;
    const Vector3 p = o.axisP, q = o.axisQ;
    const double x = planeX * p.x + planeY * q.x;
    const double y = planeX * p.y + planeY * q.y;
    const double z = planeX * p.z + planeY * q.z;
    o.eccentricAnomaly = ea;
    o.radiusFactor = 1 - ecc * cosE;
    o.planeX = planeX;
    o.planeY = planeY;
    o.satInertialX = x;
    o.satInertialY = y;
    o.satInertialZ = z;
    if constexpr (shown) {
        o.orbitPhase = Int(40.743665 * m + 0.5);
        o.height = std::sqrt(x * x + y * y + z * z) - earthRadius;
    }

    o.siderealAngle = siderealAngle;
    earthFixed(std::cos(siderealAngle), std::sin(siderealAngle),
               {c.stationEcefX, c.stationEcefY, c.stationEcefZ}, o);
}

template <bool shown>
[[gnu::always_inline]] inline void propagateStep(const ElementSet& e, const SatelliteConstants& c,
                                                 double currentTime, double siderealAngle,
                                                 OrbitState& o) {
    const double elapsed = currentTime - e.epochDay;
    const double revs = elapsed * c.meanMotionNow + c.epochRevs;
    if (Int(revs) != o.orbitNumber) {
        o.elapsedDays = elapsed;
        o.revolutionCount = revs;
        newOrbit(e, c, o);
    }
    positionAt<shown>(e, c, elapsed, revs, siderealAngle, o);
}
}  // namespace

void propagate(const ElementSet& e, const SatelliteConstants& c, double currentTime,
               double siderealAngle, OrbitState& o) {
    propagateStep<true>(e, c, currentTime, siderealAngle, o);
}

void propagateHeld(const ElementSet& e, const SatelliteConstants& c, double currentTime,
                   double siderealAngle, OrbitState& o) {
    const double elapsed = currentTime - e.epochDay;
    positionAt<true>(e, c, elapsed, elapsed * c.meanMotionNow + c.epochRevs, siderealAngle, o);
}

void earthFixed(double cosT, double sinT, const Vector3& station, OrbitState& o) {
    o.satEcefX = o.satInertialX * cosT + o.satInertialY * sinT;
    o.satEcefY = o.satInertialY * cosT - o.satInertialX * sinT;
    o.rangeX = o.satEcefX - station.x;
    o.rangeY = o.satEcefY - station.y;
    o.rangeZ = o.satInertialZ - station.z;
}

RangeRate rangeRateAt(const Satellite& satellite, const TimeKeeper& time, double day) {
    // The tracking holds the orientation for a revolution, so its position
    // steps by a revolution's precession at each new one (1.7 km, a third of a
    // second's travel, for FO-29): a range rate across that step is kilometres a
    // second off. Here the orientation is the one of this very moment, and the
    // ranges half a second either side keep it: a rate without steps.
    constexpr double h = 0.5 / 86400;
    const double hHours = h * 24;
    if (satellite.sgp4) {
        // SGP4/SDP4 gives the velocity itself, and its orientation moves smoothly.
        Satellite s = satellite;
        s.propagateSgp4(day);
        const double r0 = slantRangeOf(s.orbit), rate0 = s.orbit.rangeRate;
        s.propagateSgp4(day - h);
        const double before = s.orbit.rangeRate;
        s.propagateSgp4(day + h);
        const double after = s.orbit.rangeRate;
        return RangeRate{r0, -rate0 * 3600, -(after - before) * 3600 / (2 * hHours)};
    }
    OrbitState o = satellite.orbit;
    o.orbitNumber = orbitNotComputed;
    propagate(satellite.elements, satellite.constants, day, time.siderealAngleAt(day), o);
    const double r0 = slantRangeOf(o);
    propagateHeld(satellite.elements, satellite.constants, day - h, time.siderealAngleAt(day - h),
                  o);
    const double before = slantRangeOf(o);
    propagateHeld(satellite.elements, satellite.constants, day + h, time.siderealAngleAt(day + h),
                  o);
    const double after = slantRangeOf(o);
    return RangeRate{r0, (before - after) / (2 * hHours),
                     -(after - 2 * r0 + before) / (hHours * hHours)};
}

namespace {
template <bool shown>
[[gnu::always_inline]] inline void propagateSatellite(Satellite& s, const TimeKeeper& time) {
    const double heldOrbit = s.orbit.orbitNumber;
    if (s.sgp4)
        s.propagateSgp4(time.currentTime);
    else
        propagateStep<shown>(s.elements, s.constants, time.currentTime, time.siderealAngleNow(),
                             s.orbit);
    if (s.attitude.attitudeKnown) {
        // newOrbit ran exactly when the orbit number moved (or is no number).
        if (s.orbit.orbitNumber != heldOrbit) s.attitude.newOrbit(s.orbit);
        s.attitude.earthFixedAxis(s.orbit.siderealAngle);
    }
}
}  // namespace

void Satellite::propagate(const TimeKeeper& time) {
    propagateSatellite<true>(*this, time);
}

void Satellite::propagateForSearch(const TimeKeeper& time) {
    propagateSatellite<false>(*this, time);
}

void Satellite::subSatellitePoint() {
    OrbitState& o = orbit;
    const double r = std::sqrt(o.satEcefX * o.satEcefX + o.satEcefY * o.satEcefY +
                               o.satInertialZ * o.satInertialZ);
    o.cosRho = earthRadius / r;
    // At or below the Earth's radius the root would be of a negative number or zero, so the sine
    // is set to 0.
    o.sinRho = o.cosRho >= 1 ? 0 : std::sqrt(1 - o.cosRho * o.cosRho);
    o.sinSubLat = o.satInertialZ / (o.radiusFactor * elements.semiMajorAxis);
    // 0.00001 keeps the cosine above 0 over the poles.
    o.cosSubLat = std::sqrt(1.00001 - o.sinSubLat * o.sinSubLat);
    // Rounding can bring the sine to 1, where the arctangent form would divide by zero.
    if (std::fabs(o.sinSubLat) >= 1)
        o.subLat = std::copysign(pi / 2, o.sinSubLat);
    else
        o.subLat = std::atan(o.sinSubLat / std::sqrt(1 - o.sinSubLat * o.sinSubLat));
    o.subLon = quadrantAngle(o.satEcefX, o.satEcefY);
    if (o.subLon > pi) o.subLon -= twoPi;
}

}  // namespace orbit
