// Element preparation, propagation, the sub-satellite point and the look angles.

#include <gtest/gtest.h>

#include <cmath>

#include "OrbitFixture.hpp"

namespace {

using namespace orbit_test;

// Element records are turned into a prepared satellite, moved to chosen moments and compared with
// values worked out by hand or from closed formulas. Control follows one chain: prepareElements
// checks and converts the set, prepareSatellite derives the constants for a station and time,
// propagate fills the orbit state, and lookAngles and subSatellitePoint read that state. Later
// steps rely on what earlier ones stored in the Satellite, so the order matters. The look angle
// tests enter the chain late by writing the range vector themselves.
constexpr double pi = 3.14159265358979323846;

// --- preparation ---

TEST(PrepareElements, DerivesTheMissingAxisOrMeanMotion) {
    orbit::Satellite sat;
    ASSERT_EQ(sat.prepareElements(record("A", Elements{.meanMotion = 14.2})),
              orbit::Preparation::Ready);
    // Kepler's third law with the constant used below: the cube root of 7.5369793e13 / 14.2^2 is
    // about 7203.44 km.
    EXPECT_NEAR(sat.elements.semiMajorAxis, 7203.44, 0.01);
    EXPECT_DOUBLE_EQ(sat.elements.meanMotion, 14.2);

    // With a mean motion of 0 the axis is the given value, and the law is solved the other way for
    // revolutions per day.
    ASSERT_EQ(sat.prepareElements(record("B", Elements{}, 26600)), orbit::Preparation::Ready);
    EXPECT_NEAR(sat.elements.meanMotion, std::sqrt(7.5369793e13 / (26600.0 * 26600.0 * 26600.0)),
                1e-12);
    EXPECT_NEAR(sat.elements.meanMotion, 2.001, 0.001);

    // Both given: used as stored, even when they disagree.
    ASSERT_EQ(sat.prepareElements(record("C", Elements{.meanMotion = 14.2}, 8000)),
              orbit::Preparation::Ready);
    EXPECT_DOUBLE_EQ(sat.elements.semiMajorAxis, 8000);
    EXPECT_DOUBLE_EQ(sat.elements.meanMotion, 14.2);
}

TEST(PrepareElements, ConvertsAnglesButNotTheMeanAnomaly) {
    orbit::Satellite sat;
    sat.prepareElements(record("A", Elements{.inclination = 57.295779,
                                             .raan = 114.591558,
                                             .argPerigee = 28.6478895,
                                             .meanAnomaly = 90,
                                             .meanMotion = 14}));
    // The divisor is 57.295779 degrees per radian, so the inputs are 1, 2 and 0.5 times that
    // number. The mean anomaly stays in degrees, and code reading it from the elements must still
    // convert it.
    EXPECT_DOUBLE_EQ(sat.elements.inclination, 1);
    EXPECT_DOUBLE_EQ(sat.elements.raan, 2);
    EXPECT_DOUBLE_EQ(sat.elements.argPerigee, 0.5);
    EXPECT_DOUBLE_EQ(sat.elements.meanAnomaly, 90);
}

TEST(PrepareElements, DaysInEpochYear) {
    orbit::Satellite sat;
    // Epoch years have two digits. Year 0 is 2000, which is a leap year although it ends a
    // century.
    for (auto [year, days] : {std::pair{96, 366}, {95, 365}, {0, 366}, {18, 365}}) {
        sat.prepareElements(record("A", Elements{.epochYear = year, .meanMotion = 14}));
        EXPECT_EQ(sat.elements.daysInEpochYear, days) << year;
    }
}

TEST(PrepareElements, RefusesSetsWithoutAnOrbitAndKeepsThePreviousOne) {
    orbit::Satellite sat;
    ASSERT_EQ(sat.prepareElements(record("GOOD", Elements{.meanMotion = 14.2})),
              orbit::Preparation::Ready);
    // Remembered so that the end of the test can show that none of the refused sets overwrote the
    // accepted one.
    const double axis = sat.elements.semiMajorAxis;
    // At eccentricity 1 the term 1 - e^2 is 0, so the limit itself is refused and not only values
    // above it.
    EXPECT_EQ(sat.prepareElements(record("E1", Elements{.eccentricity = 1, .meanMotion = 2})),
              orbit::Preparation::NoOrbit);
    EXPECT_EQ(sat.prepareElements(record("E2", Elements{.eccentricity = 1.5, .meanMotion = 2})),
              orbit::Preparation::NoOrbit);
    // A stored sign bit: 1 - e^2 is as negative as for 1.5.
    EXPECT_EQ(sat.prepareElements(record("E3", Elements{.eccentricity = -1.5, .meanMotion = 2})),
              orbit::Preparation::NoOrbit);
    EXPECT_EQ(sat.prepareElements(record("ZERO", Elements{}, 999)), orbit::Preparation::NoOrbit);
    // A refusal leaves the stored elements alone, so a caller that gets NoOrbit still holds the
    // last good satellite.
    EXPECT_DOUBLE_EQ(sat.elements.semiMajorAxis, axis);
}

// The perigee a(1 - e) inside the Earth is no orbit, by the axis or by the mean
// motion the search steps with; a negative eccentricity is refused too.
struct PerigeeCase {
    const char* name;
    double eccentricity;
    double meanMotion;
    // Kilometres; 0 means that the axis is to be derived from the mean motion.
    double semiMajorAxis;
    bool ready;
};

class PerigeeCheck : public ::testing::TestWithParam<PerigeeCase> {};

TEST_P(PerigeeCheck, RefusesAnOrbitThroughTheEarth) {
    const PerigeeCase& c = GetParam();
    orbit::Satellite sat;
    EXPECT_EQ(sat.prepareElements(
                  record("X", Elements{.eccentricity = c.eccentricity, .meanMotion = c.meanMotion},
                         c.semiMajorAxis)),
              c.ready ? orbit::Preparation::Ready : orbit::Preparation::NoOrbit);
}

// The limit lies between 17 and 18 circular revolutions per day: the axes are about 6389 and 6150
// km against an Earth radius of 6378.16. At 14 revolutions the axis is about 7272 km, which passes
// as a circle, but eccentricity 0.2 lowers the perigee to about 5817 km. An axis of 7000 km does
// not excuse a mean motion of 1e9, because the axis implied by that motion is tested as well.
INSTANTIATE_TEST_SUITE_P(
    Sets, PerigeeCheck,
    ::testing::Values(PerigeeCase{"Iss", 0.0004, 15.54, 0, true},
                      PerigeeCase{"SeventeenRevsCircular", 0, 17.0, 0, true},
                      PerigeeCase{"EighteenRevsCircular", 0, 18.0, 0, false},
                      PerigeeCase{"TenToTheThirteen", 0, 1e13, 0, false},
                      PerigeeCase{"MolniyaLike", 0.72, 2.0, 0, true},
                      PerigeeCase{"EllipticDippingIn", 0.2, 14.0, 0, false},
                      PerigeeCase{"AxisInsideTheEarth", 0, 0, 6000, false},
                      PerigeeCase{"AxisGivenMotionTooFast", 0, 1e9, 7000, false},
                      PerigeeCase{"NegativeEccentricity", -0.001, 14.0, 0, false},
                      PerigeeCase{"ZeroEccentricity", 0, 14.0, 0, true}),
    [](const ::testing::TestParamInfo<PerigeeCase>& p) { return std::string(p.param.name); });

TEST(PrepareSatellite, StationAndSecularRate) {
    orbit::Satellite sat;
    sat.prepareElements(record("A", Elements{.eccentricity = 0.001, .meanMotion = 14.2}, 7203.44));
    auto st = station(60, 0, 0);
    sat.prepareSatellite(1, st);
    // The Earth is flattened by 1/298.25, and the radius shrinks with the squared sine of the
    // latitude: sin^2 60 = 0.75 takes about 16.04 km off 6378.16.
    EXPECT_NEAR(sat.constants.stationRadius, 6378.16 * (1 - 0.75 / 298.25), 1e-6);
    EXPECT_NEAR(sat.constants.stationRadius, 6362.12, 0.01);
    // The rate is held in radians per day and is converted here to degrees. It is the common
    // factor of the node and perigee drift, before the inclination terms are applied.
    EXPECT_NEAR(sat.constants.precessionRate * orbit::degreesPerRadian, 6.4993, 0.0001);
}

TEST(PrepareSatellite, DecayIsAppliedOnceAtPreparation) {
    orbit::Satellite sat;
    sat.prepareElements(
        record("A", Elements{.epochDay = 10, .meanMotion = 14, .decayRate = 0.001}));
    auto st = helsinki();
    sat.prepareSatellite(12, st);
    // Two days after the epoch at 0.001 per day gives 14 + 2 * 0.001 = 14.002. The result depends
    // on the time passed to prepareSatellite, not on later propagation times.
    EXPECT_DOUBLE_EQ(sat.constants.meanMotionNow, 14.002);
}

TEST(PrepareSatellite, StationsAtThePolesKeepTheirHemisphere) {
    orbit::Satellite sat;
    sat.prepareElements(record("A", Elements{.meanMotion = 14}));
    auto north = station(90, 0, 0);
    sat.prepareSatellite(1, north);
    EXPECT_NEAR(sat.constants.stationGeoLat, pi / 2, 1e-7);
    // The flattened polar radius is 6378.16 * (1 - 1/298.25), about 6356.8 km. The sign of z tells
    // the hemispheres apart, which a latitude recovered from its cosine alone would lose.
    EXPECT_GT(sat.constants.stationEcefZ, 6356);
    auto south = station(-90, 0, 0);
    // The same satellite is prepared again, so the constants of the first station must be replaced
    // in full.
    sat.prepareSatellite(1, south);
    EXPECT_NEAR(sat.constants.stationGeoLat, -pi / 2, 1e-7);
    EXPECT_LT(sat.constants.stationEcefZ, -6356);
}

// --- propagation ---

// A satellite at its epoch (day 10 of 2018) for a station on the equator.
struct AtEpoch {
    orbit::Satellite sat;
    orbit::TimeKeeper time;
    datafiles::Station st = station(0, 0, 0);

    explicit AtEpoch(const Elements& e, double axis = 0) {
        sat.prepareElements(record("S", e, axis));
        // The time is set before prepareSatellite because the decay is counted from the epoch to
        // that moment; at the epoch itself it adds nothing.
        time.currentTime = e.epochDay;
        time.displayStartDay = 0;
        sat.prepareSatellite(time.currentTime, st);
    }
    void at(double t) {
        time.currentTime = t;
        // propagate must come first: it writes the range vector that lookAngles turns into angles
        // and the position that subSatellitePoint projects.
        sat.propagate(time);
        sat.lookAngles();
        sat.subSatellitePoint();
    }
};

TEST(Kepler, CircularOrbitHasEqualAnomalies) {
    // A mean anomaly of 57.295779 degrees is 1 radian. With eccentricity 0 Kepler's equation
    // reduces to E = M, so the position in the plane is simply a cos M and a sin M.
    AtEpoch a(Elements{.epochDay = 10, .meanAnomaly = 57.295779, .meanMotion = 14});
    a.at(10);
    EXPECT_NEAR(a.sat.orbit.eccentricAnomaly, a.sat.orbit.meanAnomalyNow, 1e-12);
    EXPECT_NEAR(a.sat.orbit.planeX,
                a.sat.elements.semiMajorAxis * std::cos(a.sat.orbit.meanAnomalyNow), 1e-9);
    EXPECT_NEAR(a.sat.orbit.planeY,
                a.sat.elements.semiMajorAxis * std::sin(a.sat.orbit.meanAnomalyNow), 1e-9);
}

class HighlyElliptic : public ::testing::TestWithParam<double> {};

TEST_P(HighlyElliptic, KeplerConverges) {
    const double e = GetParam();
    // The perigee half an Earth radius up, however eccentric the orbit.
    const double axis = 1.5 * orbit::earthRadius / (1 - e);
    // The mean motion comes from the same law that prepareElements uses, so the derived axis
    // matches and the perigee check passes. For e = 0.7 the axis is 1.5 * 6378.16 / 0.3, about
    // 31891 km.
    const double meanMotion = std::sqrt(orbit::gravityConstant / (axis * axis * axis));
    // The angles crowd around perigee at 0 and 360 degrees, where the eccentric anomaly changes
    // fastest with the mean anomaly and iteration is hardest, and around apogee at 180.
    for (double meanAnomalyDeg : {0.01, 1.0, 10.0, 90.0, 179.0, 180.0, 181.0, 359.0, 359.99}) {
        AtEpoch a(Elements{.epochDay = 10,
                           .eccentricity = e,
                           .meanAnomaly = meanAnomalyDeg,
                           .meanMotion = meanMotion});
        a.at(10);
        const auto& o = a.sat.orbit;
        double residual = o.eccentricAnomaly - e * std::sin(o.eccentricAnomaly) - o.meanAnomalyNow;
        // Putting the solution back into E - e sin E = M measures the error without a second
        // solver. Above 0.95 the bound is looser, since the slope 1 - e cos E almost vanishes at
        // perigee.
        EXPECT_LT(std::fabs(residual), e < 0.95 ? 1e-6 : 1e-3) << e << " " << meanAnomalyDeg;
        EXPECT_TRUE(std::isfinite(o.height));
        EXPECT_DOUBLE_EQ(o.radiusFactor, 1 - e * std::cos(o.eccentricAnomaly));
    }
}

INSTANTIATE_TEST_SUITE_P(Eccentricities, HighlyElliptic, ::testing::Values(0.7, 0.74, 0.9, 0.999));

TEST(Propagate, PhaseNearPerigee) {
    // 0.0087 rad before perigee rounds to phase 256; just after it the phase is 0.
    AtEpoch before(
        Elements{.epochDay = 10, .eccentricity = 0.01, .meanAnomaly = 359.5, .meanMotion = 14});
    before.at(10);
    // A revolution has 256 phase steps, rounded to the nearest: 359.5 / 360 * 256 = 255.6 gives
    // 256. The value is not wrapped to 0, so the phase runs from 0 to 256 inclusive.
    EXPECT_EQ(before.sat.orbit.orbitPhase, 256);
    AtEpoch after(
        Elements{.epochDay = 10, .eccentricity = 0.01, .meanAnomaly = 0.2, .meanMotion = 14});
    after.at(10);
    EXPECT_EQ(after.sat.orbit.orbitPhase, 0);
    AtEpoch half(
        Elements{.epochDay = 10, .eccentricity = 0.01, .meanAnomaly = 180, .meanMotion = 14});
    half.at(10);
    EXPECT_EQ(half.sat.orbit.orbitPhase, 128);
}

TEST(Propagate, NodeAndPerigeeAreHeldForTheRevolution) {
    // 10 revolutions per day from revolution 100.9 at epoch: the next one starts
    // 0.01 days later.
    AtEpoch a(Elements{.epochDay = 10,
                       .inclination = 50,
                       .raan = 30,
                       .eccentricity = 0.01,
                       .argPerigee = 40,
                       .meanAnomaly = 324,
                       .meanMotion = 10,
                       .epochOrbit = 100});
    // The count is 100 + 324/360 + 10 * 0.002 = 100.92, cut to 100. This first call also fixes the
    // node and perigee for the revolution.
    a.at(10.002);
    EXPECT_EQ(a.sat.orbit.orbitNumber, 100);
    const double raanSeen = a.sat.orbit.raanNow;
    a.at(10.009);  // same revolution: orientation kept
    EXPECT_EQ(a.sat.orbit.raanNow, raanSeen);
    // 100.9 + 10 * 0.0105 = 101.005, so the number changes and the orientation is worked out anew
    // for 0.0105 days after the epoch, not for the moment the revolution began.
    a.at(10.0105);  // the next revolution: evaluated at this moment
    EXPECT_EQ(a.sat.orbit.orbitNumber, 101);
    const auto& c = a.sat.constants;
    EXPECT_DOUBLE_EQ(a.sat.orbit.raanNow,
                     a.sat.elements.raan - c.precessionRate * c.cosIncl * 0.0105);
    EXPECT_DOUBLE_EQ(a.sat.orbit.argPerigeeNow,
                     a.sat.elements.argPerigee +
                         0.0105 * c.precessionRate * (2.5 * c.cosIncl * c.cosIncl - 0.5));
    // Going back must change the number too: the comparison is for a different revolution, not a
    // later one.
    a.at(10.009);  // a search that moved into the next revolution and back
    EXPECT_EQ(a.sat.orbit.orbitNumber, 100);
}

TEST(Propagate, FirstRevolutionAfterAnEpochNumberedZero) {
    AtEpoch a(Elements{.epochDay = 10, .inclination = 50, .meanAnomaly = 10, .meanMotion = 14});
    // A reset must leave a number that no real revolution has. If it left 0, revolution 0 would
    // count as already seen and its axes would not be computed.
    a.sat.resetOrbit();
    a.at(10);
    EXPECT_EQ(a.sat.orbit.orbitNumber, 0);
    // The orientation was computed: P is a unit vector.
    const auto& p = a.sat.orbit.axisP;
    EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 1, 1e-12);
}

TEST(Propagate, AtTheTimeGivenAndChangesNone) {
    AtEpoch a(Elements{.epochDay = 10, .meanMotion = 14});
    // The shown start day is put after the requested time to prove that propagate does not apply
    // the floor; callers that want it call applyTimeFloor first.
    a.time.displayStartDay = 11;
    a.at(10.5);
    EXPECT_EQ(a.time.currentTime, 10.5);
    EXPECT_EQ(a.sat.orbit.elapsedDays, 0.5);
    // Of the state only the orientation held for the revolution is read.
    orbit::OrbitState again;
    // Copying the number along with the axes makes propagate treat the revolution as known. Axes
    // without the matching number would be recomputed.
    again.orbitNumber = a.sat.orbit.orbitNumber;
    again.axisP = a.sat.orbit.axisP;
    again.axisQ = a.sat.orbit.axisQ;
    orbit::propagate(a.sat.elements, a.sat.constants, 10.5, a.sat.orbit.siderealAngle, again);
    EXPECT_EQ(again.satInertialX, a.sat.orbit.satInertialX);
    EXPECT_EQ(again.rangeZ, a.sat.orbit.rangeZ);
    // The node has drifted by half a day in the first state, so a raanNow still at its initial 0
    // shows that the orientation was not recomputed.
    EXPECT_EQ(again.raanNow, 0) << "no new revolution";
}

TEST(TimeFloor, NotBeforeTheShownStartDay) {
    orbit::TimeKeeper time;
    time.displayStartDay = 11;
    // The three cases lie below, on and above the start day; only the first is moved.
    for (auto [given, floored] : {std::pair{10.5, 11.0}, {11.0, 11.0}, {11.25, 11.25}}) {
        time.currentTime = given;
        time.applyTimeFloor();
        EXPECT_EQ(time.currentTime, floored) << given;
    }
}

TEST(SubSatellitePoint, OverTheNorthPole) {
    // Polar orbit a quarter revolution past the ascending node.
    AtEpoch a(Elements{.epochDay = 10, .inclination = 90, .meanAnomaly = 90, .meanMotion = 14});
    a.at(10);
    EXPECT_NEAR(a.sat.orbit.subLat, pi / 2, 1e-6);
    // The cosine does not reach 0 over the pole but stops at the root of 0.00001, about 0.0032.
    EXPECT_NEAR(a.sat.orbit.cosSubLat, std::sqrt(0.00001), 1e-5);
    EXPECT_NEAR(a.sat.orbit.cosSubLat, 0.0032, 0.0001);
}

TEST(SubSatellitePoint, FootprintAndLongitudeRange) {
    AtEpoch a(
        Elements{.epochDay = 10, .inclination = 51.6, .eccentricity = 0.001, .meanMotion = 15.5});
    // 0.2 days at 15.5 revolutions per day cover about three revolutions, in steps of some 17
    // degrees, so the longitude crosses the date line on the way.
    for (double t = 10; t < 10.2; t += 0.003) {
        a.at(t);
        const auto& o = a.sat.orbit;
        EXPECT_GE(o.subLon, -pi);
        EXPECT_LE(o.subLon, pi);
        // Rho is the angle at the Earth's centre from the sub-satellite point to the edge of the
        // footprint. At about 417 km height its cosine is near 0.939, or roughly 20 degrees.
        EXPECT_NEAR(o.cosRho, 6378.16 / (o.height + 6378.16), 1e-9);
        EXPECT_NEAR(o.cosRho * o.cosRho + o.sinRho * o.sinRho, 1, 1e-12);
        // The ground track cannot go further north or south than the inclination.
        EXPECT_LE(std::fabs(o.subLat), 51.6 / 57.29578 + 1e-6);
    }
}

// --- look angles ---

struct QuadrantCase {
    double x, y, angle;
};
class Quadrant : public ::testing::TestWithParam<QuadrantCase> {};
TEST_P(Quadrant, FullCircle) {
    EXPECT_NEAR(orbit::quadrantAngle(GetParam().x, GetParam().y), GetParam().angle, 1e-7);
}
// Results run from 0 up to below a full turn. An x of 0 has no quotient y / x and is decided by
// the sign of y; with both 0 the answer is a quarter turn.
INSTANTIATE_TEST_SUITE_P(Quadrants, Quadrant,
                         ::testing::Values(QuadrantCase{-1, 0, pi}, QuadrantCase{1, -1, 7 * pi / 4},
                                           QuadrantCase{0, -5, 3 * pi / 2},
                                           QuadrantCase{0, 0, pi / 2}, QuadrantCase{1, 0, 0},
                                           QuadrantCase{1, 1, pi / 4},
                                           QuadrantCase{-1, 1, 3 * pi / 4},
                                           QuadrantCase{-1, -1, 5 * pi / 4}));

struct LookCase {
    const char* what;
    double north, east, up;
    double azimuth, elevation;
};
class Look : public ::testing::TestWithParam<LookCase> {};

TEST_P(Look, AzimuthAndElevation) {
    // A station at 0 N 0 E: Earth-fixed x is up, y east and z north.
    const LookCase& c = GetParam();
    // No station is prepared, so the test relies on a default Satellite having constants that fit
    // the station at 0 N 0 E.
    orbit::Satellite sat;
    sat.orbit.rangeX = c.up;
    sat.orbit.rangeY = c.east;
    sat.orbit.rangeZ = c.north;
    sat.lookAngles();
    EXPECT_EQ(sat.look.azimuth, c.azimuth) << c.what;
    EXPECT_EQ(sat.look.elevation, c.elevation) << c.what;
}

// Azimuth 359.6 rounds to 360 and is not turned into 0. Straight up or down has no horizontal
// part, so the azimuth is the 90 that quadrantAngle gives for two zeros. Elevations round by
// adding a half and cutting: 26.57 gives 27, while -45 becomes -44.5 and then -44.
INSTANTIATE_TEST_SUITE_P(Directions, Look,
                         ::testing::Values(LookCase{"north", 1000, 0, 1000, 0, 45},
                                           LookCase{"east", 0, 1000, 500, 90, 27},
                                           LookCase{"south-west", -1000, -1000, 10, 225, 0},
                                           LookCase{
                                               "359.6 degrees", std::cos(359.6 / 57.295779) * 1000,
                                               std::sin(359.6 / 57.295779) * 1000, 300, 360, 17},
                                           LookCase{"overhead", 0, 0, 1000, 90, 90},
                                           LookCase{"below", 1000, 0, -1000, 0, -44},
                                           // The nadir: -90, rounded towards zero; not the zenith.
                                           LookCase{"straight down", 0, 0, -1000, 90, -89}));

TEST(Look, ExactNorthHasZeroRadians) {
    orbit::Satellite sat;
    sat.orbit.rangeX = 100;
    sat.orbit.rangeZ = 900;
    sat.lookAngles();
    EXPECT_EQ(sat.look.azimuthRad, 0);
    sat.orbit.rangeZ = 0;
    sat.orbit.rangeY = 50;
    sat.lookAngles();
    // The comparison is exact, against a quarter turn written with seven decimals; the more
    // precise pi / 2 would fail here.
    EXPECT_EQ(sat.look.azimuthRad, 1.5707963);
}

struct RoundCase {
    double exact, rounded;
};
class Rounding : public ::testing::TestWithParam<RoundCase> {};
TEST_P(Rounding, TowardsZeroAfterAddingAHalf) {
    EXPECT_EQ(orbit::roundedElevation(GetParam().exact), GetParam().rounded);
}
// Exact values above -1.5 and below 0.5 all give 0: -1.25 + 0.5 = -0.75 is cut to 0. A rounded
// elevation of 0 can therefore belong to a satellite more than a degree below the horizon, so
// thresholds finer than that need the exact value.
INSTANTIATE_TEST_SUITE_P(Edges, Rounding,
                         ::testing::Values(RoundCase{-1.2, 0}, RoundCase{-1.6, -1},
                                           RoundCase{0.4, 0}, RoundCase{0.5, 1},
                                           RoundCase{-1.5, -1}, RoundCase{-2.5, -2},
                                           RoundCase{-1.25, 0}, RoundCase{89.5, 90}));

}  // namespace
