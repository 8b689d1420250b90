// Whole passes against the simulated station: the satellite's positions are fed
// in as the tracking cycle would compute them, a cycle every 200 ms of the clock.

#include <cmath>
#include <sstream>

#include "RotatorFixture.hpp"
#include "devices/sim/SimStation.hpp"

namespace rotatortest {
namespace {

class Pass : public RotatorTest {
  public:
    Pass() {
        config.azTurnHours = 60.0 / 3600;
        config.elTurnHours = 40.0 / 3600;
        settings.azTurnSeconds = 30;
        settings.elTurnSeconds = 20;
        settings.scale = &scale;
        settings.azParkCount = 10;
        settings.elParkCount = 20;
        station = std::make_unique<devices::sim::SimStation>(clock, settings);
        auto& rot = rig(station.get());
        rot.antennaControl = true;
        rot.resetForNewSatellite();
    }
    // One cycle: decision and execution, the clock, supervision.
    void cycle(double azimuth, double elevation) {
        look(azimuth, elevation);
        r->antennaDecision();
        clock.advanceMicros(200'000);
        r->supervisionCheck();
    }
    // A pass from the south-west over the east to the north, rising to 60 degrees.
    static double passAzimuth(int i) { return std::round(std::fmod(200 + i * 0.12, 360)); }
    static double passElevation(int i) {
        return std::round(60 * std::sin(3.141592654 * i / 1600) - 2);
    }

    rotator::CalibrationScale scale{rotator::Calibration::from(exampleAz(), exampleEl())};
    devices::sim::SimSettings settings;
    std::unique_ptr<devices::sim::SimStation> station;
};

TEST_F(Pass, LatchedTargetsFollowTheSatelliteWithTheCorrection) {
    r->azimuth.correction = 4;
    int requests = 0;
    for (int i = 0; i < 1600; ++i) {
        cycle(passAzimuth(i), passElevation(i));
        if (r->azimuth.moveRequest) {
            ++requests;
            // Latched in the cycle of its request, with the correction.
            EXPECT_EQ(station->target(0),
                      std::lround(r->calibration.azimuthToCount(passAzimuth(i) + 4)))
                << i;
        }
        if (r->elevation.moveRequest) {
            EXPECT_EQ(station->target(1), std::lround(r->calibration.elevationToCount(
                                              std::clamp(passElevation(i), 0.0, 90.0))))
                << i;
        }
    }
    EXPECT_GT(requests, 10);
    EXPECT_TRUE(tones().empty());  // a rotator at half the supervised time never alarms
    EXPECT_EQ(at(14, 25, 21), "Suunta: Ohjaus valmis");
}

TEST_F(Pass, JammedAzimuthAlarmsStopsWithTheLockAndIsReleasedByF8) {
    config.file.azLock = true;
    int i = 0;
    for (; i < 400; ++i) cycle(passAzimuth(i), passElevation(i));
    ASSERT_TRUE(tones().empty());
    station->setJammed(0, true);
    const double stuckAt = station->position(0);
    for (; i < 1200 && r->azLockCount == 0; ++i) cycle(passAzimuth(i), passElevation(i));
    ASSERT_EQ(r->azLockCount, 1) << "no stop";
    const auto t = tones();
    ASSERT_GE(t.size(), 4u);
    EXPECT_EQ(std::vector<int>(t.begin(), t.begin() + 4), (std::vector<int>{300, 600, 300, 600}));
    EXPECT_EQ(at(14, 25, 31), "Suunta: Ohjaus SEIS            ");
    // The stop ramp left the target on the rotator's position.
    EXPECT_NEAR(station->target(0), stuckAt, 0.5);
    r->releaseSupervision();
    EXPECT_EQ(r->azimuth.supervisionState, rotator::idle);
    EXPECT_TRUE(r->azimuth.fullAllowance);
    station->setJammed(0, false);
    const std::size_t alarms = tones().size();
    for (int k = 0; k < 300; ++k) cycle(passAzimuth(i), passElevation(i));
    EXPECT_EQ(tones().size(), alarms);
    EXPECT_EQ(at(14, 25, 21), "Suunta: Ohjaus valmis");
}

TEST_F(Pass, HandTurnedAxesAreReadBackInDegrees) {
    for (int i = 0; i < 400; ++i) cycle(passAzimuth(i), passElevation(i));
    station->setManual(0, true);
    station->turnToDegrees(0, 90);
    station->setManual(1, true);
    station->turnToDegrees(1, 30);
    cycle(passAzimuth(400), passElevation(400));
    EXPECT_FALSE(r->azimuth.automatic);
    EXPECT_FALSE(r->elevation.automatic);
    EXPECT_NEAR(r->azimuth.manualReading, 90, 1);
    EXPECT_NEAR(r->elevation.manualReading, 30, 0.5);
    EXPECT_EQ(at(14, 25, 18), "Manual Suunta:  90");
    EXPECT_EQ(at(48, 25, 19), "Manual Korkeus:  30");
    EXPECT_DOUBLE_EQ(worldMap->dirLineAzimuth, r->azimuth.manualReading);
    // Back to automatic: the next cycle commands both axes again.
    station->setManual(0, false);
    station->setManual(1, false);
    cycle(passAzimuth(401), passElevation(401));
    EXPECT_TRUE(r->azimuth.automatic && r->elevation.automatic);
    cycle(passAzimuth(402), passElevation(402));
    EXPECT_EQ(station->target(0), std::lround(r->calibration.azimuthToCount(passAzimuth(402))));
}

}  // namespace
}  // namespace rotatortest
