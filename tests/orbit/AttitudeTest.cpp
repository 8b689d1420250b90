// The attitude set-up's slots and the squint angle of strongly elliptic orbits.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "OrbitFixture.hpp"

namespace {

using namespace orbit_test;

// Which slots setUpAttitude asks for, recorded instead of a dialogue.
class AttitudeSetUp : public ::testing::Test {
  protected:
    void setUp(const std::string& current, const std::string& sat1, const std::string& sat2 = "",
               double eccentricity = 0.73) {
        attitude.setUpAttitude(eccentricity, datafiles::PString<13>(current),
                               datafiles::PString<13>(sat1), datafiles::PString<13>(sat2),
                               [this](const datafiles::PString<13>& name) {
                                   asked.push_back(name.str());
                                   return answer;
                               });
    }

    orbit::Attitude attitude;
    orbit::Attitude::Answer answer{0.5, 0.25};
    std::vector<std::string> asked;
};

TEST_F(AttitudeSetUp, EccentricityOfExactlyPointTwoAsksNothing) {
    setUp("MOLNIYA", "MOLNIYA", "", 0.2);
    EXPECT_FALSE(attitude.attitudeKnown);
    EXPECT_TRUE(asked.empty());
}

TEST_F(AttitudeSetUp, TheAnswersGoToTheSlotsOfTheName) {
    setUp("MOLNIYA", "MOLNIYA", "MOLNIYA");  // the same satellite chosen twice
    EXPECT_EQ(asked, (std::vector<std::string>{"MOLNIYA", "MOLNIYA"}));
    EXPECT_EQ(attitude.alon1, 0.5);
    EXPECT_EQ(attitude.alat2, 0.25);
    EXPECT_EQ(attitude.attitudeName1.str(), "MOLNIYA");
    EXPECT_EQ(attitude.attitudeName2.str(), "MOLNIYA");
}

TEST_F(AttitudeSetUp, AskedOncePerSatelliteAndSlot) {
    setUp("MOLNIYA", "MOLNIYA", "AO-7");
    setUp("AO-7", "MOLNIYA", "AO-7", 0.001);
    setUp("MOLNIYA", "MOLNIYA", "AO-7");
    EXPECT_TRUE(attitude.attitudeKnown);
    EXPECT_EQ(attitude.attitudeSlot, 1);
    EXPECT_EQ(asked, std::vector<std::string>{"MOLNIYA"});
    setUp("MOLNIYA 2", "MOLNIYA 2", "AO-7");  // another satellite in slot 1 is asked
    EXPECT_EQ(asked, (std::vector<std::string>{"MOLNIYA", "MOLNIYA 2"}));
}

// A strongly elliptic orbit put at apogee over the station.
struct AtApogee {
    orbit::Satellite sat;
    orbit::TimeKeeper time;
    datafiles::Station st;

    AtApogee(double alonDeg, double alatDeg) {
        sat.prepareElements(record("M", Elements{.epochDay = 10,
                                                 .inclination = 63.4,
                                                 .raan = 100,
                                                 .eccentricity = 0.73,
                                                 .argPerigee = 270,
                                                 .meanAnomaly = 180,
                                                 .meanMotion = 2.006}));
        sat.attitude.attitudeKnown = true;
        sat.attitude.alon1 = (alonDeg - 180) / 57.295779;
        sat.attitude.alat1 = alatDeg / 57.295779;
        time.currentTime = 10;
        time.siderealRef = 0.3;
        // First find where apogee lies, then stand below it.
        st = station(0, 0, 0);
        sat.prepareSatellite(10, st);
        sat.propagate(time);
        sat.subSatellitePoint();
        const double geocentric = sat.orbit.subLat;
        const double geodetic = std::atan(std::tan(geocentric) / 0.9933054581);
        st = station(geodetic * 57.295779, sat.orbit.subLon * 57.295779, 0);
        sat.prepareSatellite(10, st);
        sat.resetOrbit();
        sat.propagate(time);
        sat.lookAngles();
    }
};

TEST(Squint, StationBelowApogeeSeesTheAxisHeadOn) {
    AtApogee a(180, 0);
    // Up is the ellipsoid normal, up to 0.19 degree from the radial line.
    EXPECT_NEAR(a.sat.look.elevationExact, 90, 0.2);
    EXPECT_LT(a.sat.attitude.squintAngle, 0.01);
    // The axis is the position vector of apogee.
    const auto& at = a.sat.attitude;
    const auto& o = a.sat.orbit;
    const double r = std::sqrt(o.satInertialX * o.satInertialX + o.satInertialY * o.satInertialY +
                               o.satInertialZ * o.satInertialZ);
    EXPECT_NEAR(at.antennaX, o.satInertialX, 1e-6 * r);
    EXPECT_NEAR(at.antennaZ, o.satInertialZ, 1e-6 * r);
}

TEST(Squint, AlatTiltsTheAxisAboutTheLineOfNodes) {
    AtApogee a(180, 10);
    const auto& at = a.sat.attitude;
    const double w = a.sat.orbit.argPerigeeNow;
    const double tilted = (63.4 + 10) / 57.295779;
    // P of the tilted plane: its z is sin(w) sin(i + Alat).
    EXPECT_NEAR(at.antennaZ, at.apogeeLength * std::sin(w) * std::sin(tilted), 1e-6);
    // The tilt moves the axis by 10 degrees from apogee as seen from below it.
    EXPECT_NEAR(a.sat.attitude.squintAngle, 10, 0.2);
}

TEST(Squint, AlonOfNinetyOrTwoSeventyLiesAlongQ) {
    for (double alon : {90.0, 270.0}) {
        AtApogee a(alon, 0);
        const auto& at = a.sat.attitude;
        EXPECT_TRUE(at.axisAlongQ);
        const double length = std::sqrt(at.antennaX * at.antennaX + at.antennaY * at.antennaY +
                                        at.antennaZ * at.antennaZ);
        EXPECT_NEAR(at.antennaX / length, at.axisQT.x, 1e-12);
        EXPECT_NEAR(at.antennaZ / length, at.axisQT.z, 1e-12);
        // Seen from below apogee, Q is square to the line of sight.
        EXPECT_NEAR(at.squintAngle, 90, 0.2);
        EXPECT_TRUE(std::isfinite(at.squintAngle));
    }
}

}  // namespace
