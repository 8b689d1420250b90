#pragma once
// SGP4 and SDP4, the propagators the published mean-element sets are fitted for:
// Hoots and Roehrich, Spacetrack Report No. 3 (1980), with the corrections of
// Vallado, Crawford, Hujsak and Kelso, "Revisiting Spacetrack Report #3" (AIAA
// 2006-6753), on the WGS-72 constants. The tracker, the pass search and the data
// tool initialise a model from an element set once and then propagate it to any
// time since epoch; propagation reads the model only.

#include <cstdint>

namespace orbit::sgp4 {

// One element set as published (TLE or OMM), in its own units.
struct MeanElements {
    double epochJulian = 0;    // Julian date of the epoch, UTC, integral part
    double epochFraction = 0;  // and its fraction, kept apart for precision
    double meanMotion = 0;     // revolutions per day (Kozai mean motion)
    double eccentricity = 0;
    double inclinationDeg = 0;
    double raanDeg = 0;
    double argPerigeeDeg = 0;
    double meanAnomalyDeg = 0;
    double bstar = 0;  // 1 / Earth radii
};

// The Julian date of 0 h UTC on 1 January of a four-digit year.
double julianDateOfYear(int year);

enum class Sgp4Error : std::uint8_t {
    None,
    Eccentricity,           // mean eccentricity out of [0, 1)
    MeanMotion,             // mean motion 0 or below
    PerturbedEccentricity,  // eccentricity after the lunar-solar terms out of [0, 1]
    SemiLatusRectum,        // below 0
    Decayed,                // radius below one Earth radius
};

// The constants of one element set: what the model derives at initialisation.
struct Sgp4Model {
    // The elements in radians and radians per minute.
    double epochDays1950 = 0;  // days since 1949 December 31 0 h UTC
    double meanMotionKozai = 0;
    double meanMotion = 0;     // un-Kozai'd (Brouwer) mean motion
    double semiMajorAxis = 0;  // Earth radii
    double eccentricity = 0;
    double inclination = 0;
    double raan = 0;
    double argPerigee = 0;
    double meanAnomaly = 0;
    double bstar = 0;

    bool deepSpace = false;   // period of 225 minutes or more: SDP4
    bool simplified = false;  // perigee below 220 km (or deep space): the short drag series
    Sgp4Error initError = Sgp4Error::None;
    double siderealAtEpoch = 0;  // Greenwich mean sidereal angle at epoch, radians

    // Secular rates and drag coefficients.
    double meanAnomalyDot = 0;
    double argPerigeeDot = 0;
    double raanDot = 0;
    double cosIncl = 1;
    double sinIncl = 0;
    double x3cos2m1 = 0;  // 3 cos^2 i - 1
    double x1mcos2 = 0;   // 1 - cos^2 i
    double x7cos2m1 = 0;  // 7 cos^2 i - 1
    double eta = 0;
    double cc1 = 0, cc4 = 0, cc5 = 0;
    double d2 = 0, d3 = 0, d4 = 0;
    double t2cof = 0, t3cof = 0, t4cof = 0, t5cof = 0;
    double omgcof = 0, xmcof = 0, nodecf = 0;
    double xlcof = 0, aycof = 0;
    double delmo = 0, sinmao = 0;

    // SDP4: the lunar-solar periodic coefficients of one body (Sun or Moon), and
    // its mean anomaly at epoch.
    struct BodyPeriodics {
        double e2 = 0, e3 = 0, i2 = 0, i3 = 0, l2 = 0, l3 = 0, l4 = 0;
        double gh2 = 0, gh3 = 0, gh4 = 0, h2 = 0, h3 = 0;
        double meanAnomalyAtEpoch = 0;
    };
    BodyPeriodics sun, moon;
    // SDP4: the lunar-solar secular rates, per minute.
    double dedt = 0, didt = 0, dmdt = 0, domdt = 0, dnodt = 0;
    // SDP4: the resonance of 12-hour (2) and one-day (1) orbits; 0 none.
    int resonance = 0;
    double del1 = 0, del2 = 0, del3 = 0;
    double d2201 = 0, d2211 = 0, d3210 = 0, d3222 = 0, d4410 = 0, d4422 = 0;
    double d5220 = 0, d5232 = 0, d5421 = 0, d5433 = 0;
    double xlamo = 0, xfact = 0;
};

// Position and velocity in TEME (true equator, mean equinox of date).
struct TemeState {
    double position[3] = {0, 0, 0};  // km
    double velocity[3] = {0, 0, 0};  // km/s
    double meanAnomaly = 0;          // radians, 0..2 pi, the mean anomaly of the model
    double meanAnomalyTotal = 0;     // radians, the same counted on from the epoch's
    double meanMotion = 0;           // radians per minute, perturbed
    double raan = 0;                 // radians, the mean node of the model
    double argPerigee = 0;           // radians, the mean perigee of the model
    Sgp4Error error = Sgp4Error::None;
};

Sgp4Model initialise(const MeanElements& elements);
// The state minutesSinceEpoch after the epoch; error set where the model fails
// (the position is then of no use, save for Decayed, where it is still given).
TemeState propagate(const Sgp4Model& model, double minutesSinceEpoch);

// Greenwich mean sidereal angle (IAU 1982) at a UT1 Julian date, radians 0..2 pi.
double greenwichSidereal(double julianDate);
// Its rate there, radians per day.
double greenwichSiderealRate(double julianDate);

inline constexpr double earthRadiusWgs72 = 6378.135;  // km
inline constexpr double muWgs72 = 398600.8;           // km^3/s^2

}  // namespace orbit::sgp4
