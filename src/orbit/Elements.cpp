#include <cmath>

#include "base/Numbers.hpp"
#include "orbit/Satellite.hpp"

namespace orbit {

using base::Frac;

namespace {

bool within(double v, double limit) {
    return std::fabs(v) <= limit;  // false for NaN
}

}  // namespace

bool plausibleNumbers(const datafiles::ElementRecord& r) {
    // Generous bounds far outside any real set: inside them every quantity the
    // propagation, the calendar and the screens derive stays finite; outside them
    // (a real of exponent 255 is about 1.7e38) it does not.
    return r.epochDay >= 0 && r.epochDay <= 367 && within(r.inclination, 1e4) &&
           within(r.raan, 1e4) && within(r.argPerigee, 1e4) && within(r.meanAnomaly, 1e4) &&
           within(r.meanMotion, 1e3) && within(r.decayRate, 1) && within(r.epochOrbit, 1e8) &&
           within(r.semiMajorAxis, 1e6);
}

Preparation Satellite::prepareElements(const datafiles::ElementRecord& r) {
    // A set without an orbit is refused before anything is changed: no division
    // by a zero mean motion, no Kepler equation without an elliptic solution.
    const bool axisGiven = r.semiMajorAxis >= 1000;
    if (!(r.eccentricity >= 0 && r.eccentricity < 1) || (!axisGiven && r.meanMotion == 0))
        return Preparation::NoOrbit;
    if (!plausibleNumbers(r)) return Preparation::NoOrbit;

    ElementSet e;
    e.epochYear = r.epochYear;
    e.daysInEpochYear = Frac(e.epochYear / 4) == 0 ? 366 : 365;
    e.epochDay = r.epochDay;
    e.inclination = r.inclination;
    e.raan = r.raan;
    e.eccentricity = r.eccentricity;
    e.argPerigee = r.argPerigee;
    e.meanAnomaly = r.meanAnomaly;
    e.meanMotion = r.meanMotion;
    e.decayRate = r.decayRate;
    e.epochOrbit = r.epochOrbit;
    e.semiMajorAxis = r.semiMajorAxis;
    if (!axisGiven)
        e.semiMajorAxis = std::exp(std::log(gravityConstant / (e.meanMotion * e.meanMotion)) / 3);
    if (e.meanMotion < 0.1)
        e.meanMotion =
            std::sqrt(gravityConstant / (e.semiMajorAxis * e.semiMajorAxis * e.semiMajorAxis));
    // A perigee inside the Earth, by the axis or by the mean motion the search
    // steps with, is no orbit: it also bounds the mean motion at about 17
    // revolutions a day, so the search steps stay far above the resolution of
    // the computation time.
    const double perigeeByMotion =
        std::cbrt(gravityConstant / (e.meanMotion * e.meanMotion)) * (1 - e.eccentricity);
    if (!(e.meanMotion > 0) || !(e.semiMajorAxis * (1 - e.eccentricity) >= earthRadius) ||
        !(perigeeByMotion >= earthRadius))
        return Preparation::NoOrbit;
    e.inclination /= degreesPerRadian;
    e.argPerigee /= degreesPerRadian;
    e.raan /= degreesPerRadian;
    elements = e;
    return Preparation::Ready;
}

void Satellite::prepareSatellite(double currentTime, const datafiles::Station& station) {
    const ElementSet& e = elements;
    SatelliteConstants& c = constants;
    c.epochRevs = e.meanAnomaly / 360 + e.epochOrbit;
    // The decay is applied once here and held while the satellite is tracked.
    c.meanMotionNow = (currentTime - e.epochDay) * e.decayRate + e.meanMotion;
    // (cos 2 lat - 1) / 596.5 is -sin^2(lat) / 298.25.
    c.stationRadius = ((std::cos(2 * station.stationLatitude) - 1) / 596.5 + 1) * earthRadius +
                      station.stationHeightKm;
    // Two-argument arctangent, so that a station at a pole keeps its hemisphere.
    c.stationGeoLat = std::atan2(0.9933054581 * station.sinStationLat, station.cosStationLat);
    c.stationEcefX = std::cos(c.stationGeoLat) * c.stationRadius * station.cosStationLon;
    c.stationEcefY = std::cos(c.stationGeoLat) * c.stationRadius * station.sinStationLon;
    c.stationEcefZ = std::sin(c.stationGeoLat) * c.stationRadius;
    c.oneMinusE2 = 1 - e.eccentricity * e.eccentricity;
    c.sqrtOneMinusE2 = std::sqrt(c.oneMinusE2);
    c.precessionRate = std::exp(std::log(earthRadius / e.semiMajorAxis) * 3.5) * 9.95 /
                       (c.oneMinusE2 * c.oneMinusE2) / degreesPerRadian;
    c.sinIncl = std::sin(e.inclination);
    c.cosIncl = std::cos(e.inclination);
    c.sinStationLat = station.sinStationLat;
    c.cosStationLat = station.cosStationLat;
    c.sinStationLon = station.sinStationLon;
    c.cosStationLon = station.cosStationLon;
    if (sgp4) stationOnWgs84(station);

    if (attitude.attitudeKnown) {
        Attitude& a = attitude;
        const double alon = a.attitudeSlot == 1 ? a.alon1 : a.alon2;
        const double alat = a.attitudeSlot == 1 ? a.alat1 : a.alat2;
        a.sinTiltIncl = std::sin(e.inclination + alat);
        a.cosTiltIncl = std::cos(e.inclination + alat);
        a.apogeeLength = -e.semiMajorAxis * (1 + e.eccentricity);
        // Alon of 90 or 270 degrees: the offset is infinite and the axis lies along Q.
        a.axisAlongQ = std::fabs(std::cos(alon)) < 1e-6;
        a.alonOffset = a.axisAlongQ ? 0 : std::sin(alon) * a.apogeeLength / std::cos(alon);
    }
}

}  // namespace orbit
