#pragma once
// The satellite being computed: its working element set, the per-satellite
// constants, the propagation state, the look angles and the attitude state. The
// tracking cycle and the pass search call prepareElements, prepareSatellite,
// propagate, lookAngles and subSatellitePoint in that order; propagate reads the
// time it is given and changes none.

#include <cmath>
#include <cstdint>
#include <optional>

#include "base/Constants.hpp"
#include "base/Numbers.hpp"
#include "datafiles/ElementRecord.hpp"
#include "datafiles/FullElementFile.hpp"
#include "datafiles/PString.hpp"
#include "datafiles/StationFile.hpp"
#include "orbit/Sgp4.hpp"

namespace orbit {

struct TimeKeeper;

using base::degreesPerRadian;
using base::earthRadius;
using base::gravityConstant;
using base::pi;
using base::twoPi;

// Full-circle angle of the point (x, y) from +x towards +y, 0 to below 2 pi.
inline double quadrantAngle(double x, double y) {
    if (x == 0) return y >= 0 ? 1.5707963 : 4.7123889;
    const double a = std::atan(y / x);
    if (x < 0) return a + pi;
    return y >= 0 ? a : a + twoPi;
}

// The whole-degree elevation everything but the pass search uses: Int(e + 0.5),
// so it is 0 from just above -1.5 to below 0.5 degrees.
inline double roundedElevation(double elevationExact) {
    return std::trunc(elevationExact + 0.5);
}

// The working element set, filled from an ElementRecord.
struct ElementSet {
    double epochYear = 0;       // two-digit year
    int daysInEpochYear = 365;  // 366 when epochYear / 4 has no fraction
    double epochDay = 0;        // day number, 1.0 = 0 h UTC on 1 January
    double inclination = 0;     // radians
    double raan = 0;            // radians
    double eccentricity = 0;
    double argPerigee = 0;     // radians
    double meanAnomaly = 0;    // degrees
    double meanMotion = 0;     // revolutions per day
    double decayRate = 0;      // revolutions per day per day
    double epochOrbit = 0;     // revolutions
    double semiMajorAxis = 0;  // km
};

enum class Preparation {
    Ready,
    NoOrbit,  // eccentricity negative or 1 or more, neither an axis of 1000 km nor a
              // mean motion, a perigee inside the Earth, or a number out of all bounds
};

// Every number of the record finite and within bounds no real element set comes
// near: an epoch day of 0 to 367, angles within 10000 degrees, a mean motion within
// 1000 revolutions and a decay within 1 revolution a day, an axis within 10^6 km.
bool plausibleNumbers(const datafiles::ElementRecord& record);

// Constants fixed while one satellite is tracked.
struct SatelliteConstants {
    double epochRevs = 0;      // revolutions at epoch
    double meanMotionNow = 0;  // revolutions per day at preparation
    double stationRadius = 0;  // km
    double stationGeoLat = 0;  // radians, geocentric
    double stationEcefX = 0;   // km
    double stationEcefY = 0;   // km
    double stationEcefZ = 0;   // km
    double oneMinusE2 = 1;
    double sqrtOneMinusE2 = 1;
    double precessionRate = 0;  // radians per day
    double sinIncl = 0;
    double cosIncl = 1;
    // The station's geodetic latitude and longitude, copied from the station choice.
    double sinStationLat = 0;
    double cosStationLat = 1;
    double sinStationLon = 0;
    double cosStationLon = 1;
};

struct Vector3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

// The orbit plane's unit vectors in inertial coordinates for a perigee argument
// and node (radians) and an inclination's cosine and sine: P towards perigee, Q
// 90 degrees ahead in the direction of motion.
struct PlaneAxes {
    Vector3 p;
    Vector3 q;
};
PlaneAxes planeAxes(double argPerigee, double raan, double cosIncl, double sinIncl);

// Marks orbitNumber as not computed: no whole revolution count can equal it.
inline constexpr double orbitNotComputed = -0.5;

struct OrbitState {
    double elapsedDays = 0;      // days since epoch
    double revolutionCount = 0;  // revolutions with fraction
    double orbitNumber = orbitNotComputed;
    double raanNow = 0;           // radians, held for the revolution
    double argPerigeeNow = 0;     // radians, held for the revolution
    Vector3 axisP;                // unit vector towards perigee, inertial
    Vector3 axisQ;                // unit vector 90 degrees ahead, inertial
    double meanAnomalyNow = 0;    // radians
    double eccentricAnomaly = 0;  // radians
    double radiusFactor = 1;      // distance / semiMajorAxis
    double orbitPhase = 0;        // 1/256 revolution from perigee, 0..256
    double planeX = 0;            // km, towards perigee
    double planeY = 0;            // km
    double satInertialX = 0;      // km
    double satInertialY = 0;      // km
    double satInertialZ = 0;      // km
    double height = 0;            // km above the equatorial radius
    double siderealAngle = 0;     // radians
    double satEcefX = 0;          // km
    double satEcefY = 0;          // km
    double rangeX = 0;            // km, station to satellite, Earth-fixed
    double rangeY = 0;            // km
    double rangeZ = 0;            // km
    double cosRho = 1;
    double sinRho = 0;
    double sinSubLat = 0;
    double cosSubLat = 1;
    double subLat = 0;     // radians, geocentric
    double subLon = 0;     // radians east, -pi..pi
    double rangeRate = 0;  // km/s, positive receding; SGP4 only (the Doppler differences ranges)
};

// The orbit state at currentTime, siderealAngle being Greenwich's there
// (TimeKeeper::siderealAngleNow), written over state. Of what state holds only
// the orientation of the previous call is read: it is kept while the revolution
// stays the same and computed anew (newOrbit) when it changes. A function of what
// it is given: it reads no clock and changes no time, so the caller owns the time
// and its floor.
void propagate(const ElementSet& elements, const SatelliteConstants& constants, double currentTime,
               double siderealAngle, OrbitState& state);
// The Earth-fixed part of state from its inertial position: the satellite turned
// by the sidereal angle (state.siderealAngle, its cosine and sine given), and the
// range vector from the station there (km).
void earthFixed(double cosSidereal, double sinSidereal, const Vector3& station, OrbitState& state);

// propagate without a new revolution's orientation: the plane of state is kept
// whatever the time, so that ranges a moment apart lie on one smooth curve.
void propagateHeld(const ElementSet& elements, const SatelliteConstants& constants,
                   double currentTime, double siderealAngle, OrbitState& state);

inline double slantRangeOf(const OrbitState& o) {
    return std::sqrt(o.rangeX * o.rangeX + o.rangeY * o.rangeY + o.rangeZ * o.rangeZ);
}

struct LookAngles {
    double slantRange = 0;  // km
    double northComp = 0;   // km
    double eastComp = 0;    // km
    double upComp = 0;      // km
    double sinElevation = 0;
    double elevationExact = 0;  // degrees
    double azimuthRad = 0;      // radians
    double azimuth = 0;         // whole degrees, 0..360
    double elevation = 0;       // whole degrees, Int(elevationExact + 0.5)
};

// Antenna-axis model of a strongly elliptic orbit: the axis is fixed in space for
// a revolution; the squint angle is its angle to the station-to-satellite line.
struct Attitude {
    bool attitudeKnown = false;  // eccentricity above 0.2
    datafiles::PString<13> attitudeName1;
    datafiles::PString<13> attitudeName2;
    double alon1 = 0;  // radians, Alon - 180 degrees
    double alat1 = 0;  // radians
    double alon2 = 0;
    double alat2 = 0;
    int attitudeSlot = 1;  // slot whose answers the current satellite uses
    double sinTiltIncl = 0;
    double cosTiltIncl = 1;
    double apogeeLength = 0;  // km
    double alonOffset = 0;    // km
    bool axisAlongQ = false;  // Alon of 90 or 270 degrees: the tangent is infinite
    Vector3 axisPT;
    Vector3 axisQT;
    double antennaX = 0;  // km, inertial
    double antennaY = 0;
    double antennaZ = 0;
    double antennaUnitX = 0;  // Earth-fixed unit vector
    double antennaUnitY = 0;
    double antennaUnitZ = 0;
    double squintCos = 1;
    double squintAngle = 0;  // degrees, 0..180

    // The hooks of propagation while attitudeKnown: the inertial axis of a new
    // revolution, with its node and perigee, and the axis Earth-fixed at a
    // sidereal angle.
    void newOrbit(const OrbitState& orbit);
    void earthFixedAxis(double siderealAngle);

    struct Answer {
        double alon = 0;  // radians, Alon - 180 degrees
        double alat = 0;  // radians
    };
    // At every satellite change, after prepareElements and before prepareSatellite:
    // on for an eccentricity above 0.2, and then the answers of each slot (slot 1
    // is sat1Name, slot 2 sat2Name) that currentSat takes under a name not asked
    // before come from ask(currentSat), the operator's dialogue of the shell; so
    // the operator is asked once per satellite and slot.
    template <class Ask>
    void setUpAttitude(double eccentricity, const datafiles::PString<13>& currentSat,
                       const datafiles::PString<13>& sat1Name,
                       const datafiles::PString<13>& sat2Name, Ask&& ask) {
        attitudeKnown = false;
        attitudeSlot = currentSat == sat1Name ? 1 : 2;
        if (!(eccentricity > 0.2)) return;
        attitudeKnown = true;
        if (currentSat == sat1Name && !(currentSat == attitudeName1)) {
            attitudeName1 = currentSat;
            const Answer a = ask(currentSat);
            alon1 = a.alon;
            alat1 = a.alat;
        }
        if (currentSat == sat2Name && !(currentSat == attitudeName2)) {
            attitudeName2 = currentSat;
            const Answer a = ask(currentSat);
            alon2 = a.alon;
            alat2 = a.alat;
        }
    }
};

// Which orbit model gives the figures: the tracker's own (Kepler motion with the
// secular J2 terms) or SGP4/SDP4 from the whole element set.
enum class OrbitModel { KeplerJ2, Sgp4 };

// The whole set is that of the record: the same epoch (a RADAT.OMM left behind
// by a RADAT.SAT written anew is not).
bool sameEpoch(const datafiles::FullElementSet& set, const datafiles::ElementRecord& record);

// A whole element set in the units SGP4 takes.
sgp4::MeanElements meanElements(const datafiles::FullElementSet& set);

// The SGP4 model of a satellite, from its whole element set.
struct Sgp4Orbit {
    sgp4::Sgp4Model model;
    int epochYear = 0;           // four digits: the year currentTime counts from
    double epochDay = 1;         // day of that year with fraction, 1.0 = 0 h 1 January
    double epochRevolution = 0;  // revolution number at epoch
    // Greenwich sidereal angle at epoch (radians) and its rate (radians a day): over
    // the weeks of a set's use the IAU 1982 expression is linear to 1e-8 rad.
    double siderealAtEpoch = 0;
    double siderealRate = 0;
    double stationEcefX = 0;  // km, the station on WGS-84
    double stationEcefY = 0;
    double stationEcefZ = 0;
};

struct Satellite;

// The slant range and how fast it changes at an exact moment (a day number on
// currentTime's scale, not floored to the clock's second), without changing the
// satellite's state. The orbit's orientation is the one of that moment rather
// than the one held for the revolution, so the figures run smoothly through a
// new revolution; the range is then within a few km of the tracking's.
// approachSpeed is positive while the satellite comes nearer, as
// Doppler::approachSpeed.
struct RangeRate {
    double rangeKm = 0;
    double approachSpeed = 0;   // km/h
    double approachChange = 0;  // km/h per hour
};
RangeRate rangeRateAt(const Satellite& satellite, const TimeKeeper& time, double day);

struct Satellite {
    ElementSet elements;
    SatelliteConstants constants;
    OrbitState orbit;
    LookAngles look;
    Attitude attitude;
    // Set (useSgp4): the orbit comes from SGP4/SDP4 and fills the same state.
    std::optional<Sgp4Orbit> sgp4;

    // Fills the working set from the record; refuses a set with no orbit and then
    // leaves the previous working set untouched.
    Preparation prepareElements(const datafiles::ElementRecord& record);
    // Per-satellite constants at currentTime, for the chosen station.
    void prepareSatellite(double currentTime, const datafiles::Station& station);
    // After prepareElements, before prepareSatellite: SGP4/SDP4 from the whole set
    // of the same satellite. False, and the tracker's own model kept, where SGP4
    // refuses the set or it is not the working set's (sameEpoch).
    bool useSgp4(const datafiles::FullElementSet& set);
    void propagateSgp4(double currentTime);
    void stationOnWgs84(const datafiles::Station& station);
    // The next propagate computes the orbit orientation anew.
    void resetOrbit() { orbit.orbitNumber = orbitNotComputed; }

    // orbit (and the antenna axis while attitudeKnown) at time.currentTime, as it
    // stands: the tracking cycle raises it to the shown start day before.
    void propagate(const TimeKeeper& time);
    // propagate for a pass table's search: the same orbit, range and antenna axis,
    // without the height and the orbit phase that only the screens show.
    void propagateForSearch(const TimeKeeper& time);
    void subSatellitePoint();
    void lookAngles();
};

// In the header, so that a pass table's step inlines it: it runs once a step.
[[gnu::always_inline]] inline void Satellite::lookAngles() {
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
    l.azimuth = base::Int(degreesPerRadian * l.azimuthRad + 0.5);
    l.elevation = roundedElevation(l.elevationExact);
}

}  // namespace orbit
