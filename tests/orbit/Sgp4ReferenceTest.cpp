// The SGP4 path of the tracker (Satellite::useSgp4: TEME, the Earth-fixed frame,
// the station, the look angles) against skyfield for four kinds of orbit over the
// day after their epochs: the ISS, a sun-synchronous satellite (AO-91), a Molniya
// and a geostationary one (reference/sgp4_reference.py writes
// reference/Sgp4ReferenceData.inc). Skyfield propagates with its own SGP4, so
// what differs is the frame and the station: within 0.001 degree, 1 m and 1 cm/s
// (measured: 2e-6 degree, 6 cm and 0.6 mm/s at worst).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "OrbitFixture.hpp"
#include "reference/ReferenceElements.hpp"

namespace {

using namespace orbit_test;

struct Sample {
    const char* utc;
    double azimuth, elevation, range, rangeRate;  // degrees, km, km/s
};

struct Reference {
    const char* name;
    struct {
        long catalogue;
        int year;
        double day, n, ndot, nddot, ecc, incl, raan, argp, ma, bstar;
        long rev;
    } set;
    std::vector<Sample> samples;
};

const Reference references[] = {
#include "reference/Sgp4ReferenceData.inc"
};

double angleDifference(double a, double b) {
    return std::fabs(std::fmod(a - b + 540.0, 360.0) - 180.0);
}

class Sgp4Reference : public ::testing::TestWithParam<Reference> {};

TEST_P(Sgp4Reference, LookAnglesRangeAndRangeRateAsSkyfield) {
    const Reference& ref = GetParam();
    const auto& f = ref.set;
    datafiles::FullElementSet full;
    full.name = ref.name;
    full.catalogueNumber = f.catalogue;
    full.epochYear = f.year;
    full.epochDay = f.day;
    full.meanMotion = f.n;
    full.meanMotionDot = f.ndot;
    full.meanMotionDdot = f.nddot;
    full.eccentricity = f.ecc;
    full.inclination = f.incl;
    full.raan = f.raan;
    full.argPerigee = f.argp;
    full.meanAnomaly = f.ma;
    full.bstar = f.bstar;
    full.revolution = f.rev;
    Elements e{f.year % 100, f.day, f.incl, f.raan, f.ecc,
               f.argp,       f.ma,  f.n,    f.ndot, static_cast<double>(f.rev)};

    orbit::Satellite sat;
    ASSERT_EQ(sat.prepareElements(record(ref.name, e)), orbit::Preparation::Ready);
    ASSERT_TRUE(sat.useSgp4(full));
    for (const Sample& s : ref.samples) {
        orbit::TimeKeeper time = timeAt(s.utc, sat.elements);
        computeAt(sat, time, helsinki());
        EXPECT_NEAR(sat.look.elevationExact, s.elevation, 0.001) << s.utc;
        if (s.elevation < 89.9) {  // the azimuth of the zenith is no figure
            EXPECT_LE(angleDifference(sat.look.azimuthRad * 180 / M_PI, s.azimuth), 0.001) << s.utc;
        }
        EXPECT_NEAR(sat.look.slantRange, s.range, 0.001) << s.utc;
        EXPECT_NEAR(sat.orbit.rangeRate, s.rangeRate, 1e-5) << s.utc;
        // The CAT Doppler's range rate at the same moment: 1 cm/s is 0.015 Hz on 435 MHz.
        EXPECT_NEAR(orbit::rangeRateAt(sat, time, time.currentTime).approachSpeed,
                    -s.rangeRate * 3600, 0.036)
            << s.utc;
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, Sgp4Reference, ::testing::ValuesIn(references), [](const auto& c) {
    std::string n;
    for (const char* p = c.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

}  // namespace

namespace {

using namespace orbit_test;

// The orbit count and phase of the SGP4 path come from SGP4's own mean anomaly:
// at the epoch the set's revolution and mean anomaly, a day on 15.5 revolutions
// more (the ISS), and the phase's 256 steps a revolution from perigee.
TEST(Sgp4Orbit, CountAndPhaseFromSgp4sMeanAnomaly) {
    orbit::Satellite sat;
    ASSERT_EQ(sat.prepareElements(referenceRecord("ISS")), orbit::Preparation::Ready);
    ASSERT_TRUE(sat.useSgp4(referenceFullSet("ISS")));
    sat.prepareSatellite(sat.elements.epochDay, helsinki());
    const double epoch = sat.elements.epochDay;
    sat.orbit = {};
    sat.resetOrbit();
    sat.propagateSgp4(epoch);
    EXPECT_EQ(sat.orbit.orbitNumber, 9561);
    EXPECT_NEAR(sat.orbit.orbitPhase, 39.5332 / 360 * 256, 1);
    sat.propagateSgp4(epoch + 1);
    EXPECT_EQ(sat.orbit.orbitNumber, 9561 + 15);  // 0.11 + 15.54 revolutions on
    EXPECT_GE(sat.orbit.orbitPhase, 0);
    EXPECT_LE(sat.orbit.orbitPhase, 256);
    EXPECT_NEAR(sat.orbit.revolutionCount - 9561, 39.5332 / 360 + 15.5419, 0.01);
}

// A set SGP4 cannot follow is refused, and the program's own model stays.
TEST(Sgp4Orbit, RefusedSetKeepsTheOwnModel) {
    orbit::Satellite sat;
    ASSERT_EQ(sat.prepareElements(referenceRecord("ISS")), orbit::Preparation::Ready);
    auto set = referenceFullSet("ISS");
    set.eccentricity = 1.2;
    EXPECT_FALSE(sat.useSgp4(set));
    EXPECT_FALSE(sat.sgp4);
}

}  // namespace

namespace {

using namespace orbit_test;

// SDP4 through the tracker's state with the antenna-axis model on: the axis
// follows SGP4's node and perigee, and the squint stays a figure, over a day.
TEST(Sgp4Orbit, MolniyaSquintFromSdp4sOrbit) {
    orbit::Satellite sat;
    ASSERT_EQ(sat.prepareElements(referenceRecord("MOLNIYA 1-53")), orbit::Preparation::Ready);
    ASSERT_TRUE(sat.useSgp4(referenceFullSet("MOLNIYA 1-53")));
    ASSERT_TRUE(sat.sgp4->model.deepSpace);
    sat.attitude.attitudeKnown = true;
    for (const char* utc : {"2018-01-21 00:00:00", "2018-01-21 09:30:00", "2018-01-21 21:10:00"}) {
        orbit::TimeKeeper time = timeAt(utc, sat.elements);
        computeAt(sat, time, helsinki());
        EXPECT_GE(sat.attitude.squintAngle, 0) << utc;
        EXPECT_LE(sat.attitude.squintAngle, 180) << utc;
        EXPECT_NEAR(sat.orbit.raanNow, sat.sgp4->model.raan, 0.01) << utc;  // 0.14 deg/day
        EXPECT_GT(sat.orbit.height, 400) << utc;
    }
}

}  // namespace
