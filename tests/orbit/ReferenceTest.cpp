// The orbit, look angles and squint of real element sets against values computed
// apart from this code (reference/orbit_reference.py, which writes
// reference/OrbitReferenceData.inc).
//
// The script differs from this code in the sidereal angle (Meeus' expression),
// the Kepler solution (bisection to 1e-13), the station (exact ellipsoid) and the
// look-angle rotation. Tolerances: this code stops Kepler's iteration at a
// residual of 1e-6 rad, which moves a position by at most 1e-6 * a (0.03 km for
// MOLNIYA 1-53's 26,600 km axis), the station approximation differs by metres,
// and the reference is printed to 1e-4: 0.05 km for positions and ranges, and
// 0.01 degree for angles (0.05 km seen from at least 400 km is below 0.01
// degree).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "OrbitFixture.hpp"

namespace {

using namespace orbit_test;

struct Reference {
    const char* name;
    const char* utc;
    Elements elements;
    double x, y, z, height;
    int phase, orbitNumber;
    double azimuth, elevation, range, subLatDeg, subLonDeg, squint;
};

const Reference references[] = {
#include "reference/OrbitReferenceData.inc"
};

class ReferenceCase : public ::testing::TestWithParam<Reference> {};

double angleDifference(double a, double b) {
    double d = std::fmod(a - b + 540.0, 360.0) - 180.0;
    return std::fabs(d);
}

TEST_P(ReferenceCase, MatchesIndependentModel) {
    const Reference& ref = GetParam();
    orbit::Satellite sat;
    ASSERT_EQ(sat.prepareElements(record(ref.name, ref.elements)), orbit::Preparation::Ready);
    orbit::TimeKeeper time = timeAt(ref.utc, sat.elements);
    // Default attitude (Alon 180, Alat 0) for the squint angle.
    sat.attitude.attitudeKnown = sat.elements.eccentricity > 0.2;
    auto st = helsinki();
    computeAt(sat, time, st);

    const auto& o = sat.orbit;
    EXPECT_NEAR(o.satEcefX, ref.x, 0.05);
    EXPECT_NEAR(o.satEcefY, ref.y, 0.05);
    EXPECT_NEAR(o.satInertialZ, ref.z, 0.05);
    EXPECT_NEAR(o.height, ref.height, 0.05);
    EXPECT_EQ(o.orbitPhase, ref.phase);
    EXPECT_EQ(o.orbitNumber, ref.orbitNumber);
    EXPECT_LT(angleDifference(sat.look.azimuthRad * orbit::degreesPerRadian, ref.azimuth), 0.01);
    EXPECT_NEAR(sat.look.elevationExact, ref.elevation, 0.01);
    EXPECT_NEAR(sat.look.slantRange, ref.range, 0.05);
    EXPECT_NEAR(o.subLat * orbit::degreesPerRadian, ref.subLatDeg, 0.01);
    EXPECT_LT(angleDifference(o.subLon * orbit::degreesPerRadian, ref.subLonDeg), 0.01);
    if (sat.attitude.attitudeKnown) {
        EXPECT_NEAR(sat.attitude.squintAngle, ref.squint, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(RealElementSets, ReferenceCase, ::testing::ValuesIn(references),
                         [](const ::testing::TestParamInfo<Reference>& p) {
                             std::string n =
                                 std::string(p.param.name) + "_" + std::to_string(p.index);
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace
