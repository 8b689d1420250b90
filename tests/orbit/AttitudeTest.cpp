// The attitude question and the squint angle of strongly elliptic orbits.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "OrbitFixture.hpp"
#include "platform/Cp437.hpp"
#include "platform/Machine.hpp"
#include "support/ScriptedKeys.hpp"

namespace {

using namespace orbit_test;

class AttitudeTest : public ::testing::Test {
  protected:
    void keys(const std::string& text) {
        for (char c : text) machine.keyboard.push(static_cast<std::uint8_t>(c));
    }
    std::string row(int r) {
        std::string s(machine.display.rowText(r));
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    void setUp(const std::string& current, const std::string& sat1, const std::string& sat2 = "",
               double eccentricity = 0.73) {
        sat.attitude.setUpAttitude(machine, messages, eccentricity, datafiles::PString<13>(current),
                                   datafiles::PString<13>(sat1), datafiles::PString<13>(sat2));
    }

    platform::VirtualClock clock{*platform::parseDateTime("2018-01-21 12:00:00"), 0};
    testsupport::ScriptedKeys frontEnd;
    platform::Machine machine{clock, frontEnd};
    datafiles::MessageLines messages;
    orbit::Satellite sat;
};

TEST_F(AttitudeTest, EccentricityOfExactlyPointTwoAsksNothing) {
    setUp("MOLNIYA", "MOLNIYA", "", 0.2);  // a key wait would throw
    EXPECT_FALSE(sat.attitude.attitudeKnown);
}

TEST_F(AttitudeTest, AnswerNoPointsAtTheEarthsCentre) {
    messages.setRows(1, 2, 3);
    keys("xE");
    setUp("MOLNIYA", "MOLNIYA");
    EXPECT_TRUE(sat.attitude.attitudeKnown);
    EXPECT_EQ(sat.attitude.alon1, 0);
    EXPECT_EQ(sat.attitude.alat1, 0);
    EXPECT_EQ(sat.attitude.attitudeName1.str(), "MOLNIYA");
    EXPECT_EQ(row(1), "");  // rows cleared after the note
    EXPECT_EQ(clock.elapsedMs(), 2000);
}

TEST_F(AttitudeTest, AnswersInDegreesAndNonNumbersAskedAgain) {
    messages.setRows(1, 2, 3);
    keys("k");
    keys("abc\r200\r");
    keys("x\r10\r");
    setUp("MOLNIYA", "MOLNIYA");
    EXPECT_NEAR(sat.attitude.alon1, 20 / 57.295779, 1e-12);
    EXPECT_NEAR(sat.attitude.alat1, 10 / 57.295779, 1e-12);
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(row(3), "");
}

TEST_F(AttitudeTest, QuestionShowsTheName) {
    messages.setRows(1, 2, 3);
    keys("K");
    try {
        setUp("MOLNIYA 1-53", "MOLNIYA 1-53");
    } catch (const platform::ProgramExit&) {
    }
    using namespace platform::literals;
    EXPECT_EQ(row(1),
              std::string("   Kun antennit ovat apogeessa suunnattuina maapallon keskipis-"_cp));
    EXPECT_EQ(row(2), "   teeseen, Alon = 180 astetta ja Alat = 0 astetta.");
    EXPECT_EQ(row(3), "   Alon asteissa ?");
}

TEST_F(AttitudeTest, AskedOncePerSatelliteAndSlot) {
    keys("E");
    setUp("MOLNIYA", "MOLNIYA", "AO-7");
    setUp("AO-7", "MOLNIYA", "AO-7", 0.001);
    setUp("MOLNIYA", "MOLNIYA", "AO-7");  // no keys left: a question would throw
    EXPECT_TRUE(sat.attitude.attitudeKnown);
    EXPECT_EQ(sat.attitude.attitudeSlot, 1);
    keys("E");
    setUp("MOLNIYA 2", "MOLNIYA 2", "AO-7");  // another satellite in slot 1 is asked
    EXPECT_TRUE(machine.keyboard.empty());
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

TEST(Squint, ShownAtColumn66) {
    platform::VirtualClock clock{*platform::parseDateTime("2018-01-21 12:00:00"), 0};
    platform::NullFrontEnd fe;
    platform::Machine m(clock, fe);
    orbit::Attitude a;
    a.showSquintAngle(m.display);
    EXPECT_EQ(m.display.rowText(2).substr(65, 3), "   ");
    a.attitudeKnown = true;
    a.squintAngle = 42.4;
    a.showSquintAngle(m.display);
    EXPECT_EQ(m.display.rowText(2).substr(65, 3), " 42");
}

}  // namespace
