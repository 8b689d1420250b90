// The tracker's orbit state filled from SGP4/SDP4: position, the Earth-fixed
// frame, the orbit count and phase, so that the map, the panel, the pass search,
// the rotator and the Doppler read SGP4's figures where they read the old model's.

#include <cmath>

#include "base/Numbers.hpp"
#include "orbit/Satellite.hpp"
#include "orbit/TimeKeeper.hpp"

namespace orbit {

using base::Int;

namespace {
constexpr double wgs84Radius = 6378.137;  // km
constexpr double wgs84Flattening = 1 / 298.257223563;
constexpr double exactTwoPi = 2 * 3.14159265358979323846;
constexpr double earthRotationPerSecond = 7.292115e-5;  // radians, sidereal
}  // namespace

// The epoch is split into a whole-day Julian date and a day fraction, because one double holding
// both would lose digits of the fraction. Day 45.25 adds 44 days to the year's date and leaves
// 0.25.
sgp4::MeanElements meanElements(const datafiles::FullElementSet& set) {
    sgp4::MeanElements e;
    e.epochJulian = sgp4::julianDateOfYear(set.epochYear) + std::floor(set.epochDay) - 1;
    e.epochFraction = set.epochDay - std::floor(set.epochDay);
    e.meanMotion = set.meanMotion;
    e.eccentricity = set.eccentricity;
    e.inclinationDeg = set.inclination;
    e.raanDeg = set.raan;
    e.argPerigeeDeg = set.argPerigee;
    e.meanAnomalyDeg = set.meanAnomaly;
    e.bstar = set.bstar;
    return e;
}

bool sameEpoch(const datafiles::FullElementSet& set, const datafiles::ElementRecord& record) {
    // RADAT.SAT's Real48 keeps the day to 1e-9, RADAT.OMM to the microsecond.
    return set.epochYear % 100 == record.epochYear &&
           std::fabs(set.epochDay - record.epochDay) < 1e-6;
}

// Builds the orbit in a local and assigns sgp4 only after every check has passed; a different
// epoch or a model error clears sgp4 and returns false. The station coordinates are not filled
// here, so stationOnWgs84 has to run after a success and before propagateSgp4.
bool Satellite::useSgp4(const datafiles::FullElementSet& set) {
    datafiles::ElementRecord working;
    working.epochYear = static_cast<std::int16_t>(elements.epochYear);
    working.epochDay = elements.epochDay;
    if (!sameEpoch(set, working)) {
        sgp4.reset();
        return false;
    }
    Sgp4Orbit o;
    o.model = sgp4::initialise(meanElements(set));
    // A trial run at zero minutes from the epoch catches errors that only propagation reports.
    if (o.model.initError != sgp4::Sgp4Error::None ||
        sgp4::propagate(o.model, 0).error != sgp4::Sgp4Error::None) {
        sgp4.reset();
        return false;
    }
    o.epochYear = set.epochYear;
    o.epochDay = set.epochDay;
    o.epochRevolution = static_cast<double>(set.revolution);
    o.siderealAtEpoch = o.model.siderealAtEpoch;
    const sgp4::MeanElements e = meanElements(set);
    o.siderealRate = sgp4::greenwichSiderealRate(e.epochJulian + e.epochFraction);
    sgp4 = o;
    return true;
}

// Needs sgp4 set and the station's angles in radians. The radius n varies with latitude: at height
// 0, Z at a pole is n * (1 - e2), about 6356.75 km, against 6378.137 km from the axis at the
// equator.
void Satellite::stationOnWgs84(const datafiles::Station& station) {
    Sgp4Orbit& o = *sgp4;
    const double e2 = wgs84Flattening * (2 - wgs84Flattening);
    const double sinLat = std::sin(station.stationLatitude);
    const double cosLat = std::cos(station.stationLatitude);
    const double n = wgs84Radius / std::sqrt(1 - e2 * sinLat * sinLat);
    const double h = station.stationHeightKm;
    o.stationEcefX = (n + h) * cosLat * std::cos(station.stationLongitude);
    o.stationEcefY = (n + h) * cosLat * std::sin(station.stationLongitude);
    o.stationEcefZ = (n * (1 - e2) + h) * sinLat;
}

void Satellite::propagateSgp4(double currentTime) {
    const Sgp4Orbit& g = *sgp4;
    OrbitState& o = orbit;
    o.elapsedDays = currentTime - g.epochDay;
    const sgp4::TemeState s = sgp4::propagate(g.model, o.elapsedDays * 1440.0);
    // With 1000 at the epoch and a total of 15.708 radians, two and a half turns, the count is
    // 1002.5 and the orbit number 1002.
    o.revolutionCount = g.epochRevolution + s.meanAnomalyTotal / exactTwoPi;
    // The old number tells whether a new revolution has begun; until then the node, perigee and
    // axes below stay as they were.
    const double held = o.orbitNumber;
    o.orbitNumber = Int(o.revolutionCount);
    if (o.orbitNumber != held) {
        // The orientation of the revolution, for the antenna-axis model.
        o.raanNow = s.raan;
        o.argPerigeeNow = s.argPerigee;
        const PlaneAxes axes = planeAxes(s.argPerigee, s.raan, std::cos(g.model.inclination),
                                         std::sin(g.model.inclination));
        o.axisP = axes.p;
        o.axisQ = axes.q;
    }
    o.meanAnomalyNow = s.meanAnomaly;
    // Radians to 256 steps a turn, rounded to the nearest: pi gives 128.
    o.orbitPhase = Int(40.743665 * s.meanAnomaly + 0.5);
    o.satInertialX = s.position[0];
    o.satInertialY = s.position[1];
    o.satInertialZ = s.position[2];
    const double r = std::sqrt(o.satInertialX * o.satInertialX + o.satInertialY * o.satInertialY +
                               o.satInertialZ * o.satInertialZ);
    o.radiusFactor = r / elements.semiMajorAxis;
    o.height = r - earthRadius;

    // TEME to Earth-fixed by Greenwich mean sidereal time (UT1 taken as UTC).
    const double theta = g.siderealAtEpoch + g.siderealRate * o.elapsedDays;
    // floor, not truncation, keeps the angle from 0 up to one turn before the epoch too: -1
    // becomes 5.2832.
    o.siderealAngle = theta - exactTwoPi * std::floor(theta / exactTwoPi);
    const double cosT = std::cos(o.siderealAngle);
    const double sinT = std::sin(o.siderealAngle);
    // Has to come before the velocity, which reads satEcefX, satEcefY and the range vector from o.
    earthFixed(cosT, sinT, {g.stationEcefX, g.stationEcefY, g.stationEcefZ}, o);
    // The velocity Earth-fixed: rotated, less the frame's own turning (omega x r).
    const double vx =
        s.velocity[0] * cosT + s.velocity[1] * sinT + earthRotationPerSecond * o.satEcefY;
    const double vy =
        s.velocity[1] * cosT - s.velocity[0] * sinT - earthRotationPerSecond * o.satEcefX;
    const double vz = s.velocity[2];
    const double range = std::sqrt(o.rangeX * o.rangeX + o.rangeY * o.rangeY + o.rangeZ * o.rangeZ);
    o.rangeRate = (o.rangeX * vx + o.rangeY * vy + o.rangeZ * vz) / range;
}

}  // namespace orbit
