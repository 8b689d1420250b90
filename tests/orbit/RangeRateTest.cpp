// The range rate at an exact moment: smooth across a new revolution, where the
// held orbit orientation moves the tracking's position by a revolution's
// precession, and in step with the ranges the tracking computes in between.

#include <gtest/gtest.h>

#include <cmath>

#include "OrbitFixture.hpp"

namespace {

class RangeRateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(sat.prepareElements(orbit_test::record("FO-29", orbit_test::fo29())),
                  orbit::Preparation::Ready);
        time = orbit_test::timeAt("2018-01-21 18:20:00", sat.elements);
        orbit_test::computeAt(sat, time, orbit_test::helsinki());
        start = time.currentTime;
    }
    // The tracking's own range at s seconds past 18:20.
    double rangeAt(double s) {
        time.currentTime = start + s / 86400;
        sat.propagate(time);
        sat.lookAngles();
        return sat.look.slantRange;
    }
    orbit::RangeRate rateAt(double s) { return orbit::rangeRateAt(sat, time, start + s / 86400); }

    orbit::Satellite sat;
    orbit::TimeKeeper time;
    double start = 0;
};

TEST_F(RangeRateTest, SmoothAcrossTheNewRevolutionWhereTheRangeItselfSteps) {
    const double newRevolution = 11 * 60 + 38;
    // The fault the rate must not see: the tracking's range steps by 1.7 km, a
    // third of a second's travel, in the second the revolution changes.
    double ranges[4];
    for (int i = 0; i < 4; ++i) ranges[i] = rangeAt(newRevolution - 3 + i);  // forwards, as tracked
    const double before = ranges[1] - ranges[0];
    const double across = ranges[3] - ranges[2];
    EXPECT_GT(std::fabs(across - before), 1.5);
    const double held = sat.orbit.orbitNumber;
    rateAt(newRevolution);
    EXPECT_EQ(sat.orbit.orbitNumber, held);  // the satellite's own state untouched
    // Every tenth of a second over the pass, the rate moves only as fast as its
    // own change says (at most 170 km/h a second here).
    double worstStep = -1e9;
    orbit::RangeRate prev = rateAt(60);
    for (int tenth = 601; tenth <= 960 * 10; ++tenth) {
        const orbit::RangeRate r = rateAt(tenth / 10.0);
        const double allowed = std::fabs(r.approachChange) / 36000 + 0.5;  // km/h in 0.1 s
        worstStep = std::max(worstStep, std::fabs(r.approachSpeed - prev.approachSpeed) - allowed);
        prev = r;
    }
    EXPECT_LT(worstStep, 0);
}

TEST_F(RangeRateTest, AgreesWithTheTrackingsRangesWhileItsOrientationIsFresh) {
    // The tracking took its orientation at 18:20 and at the new revolution; a
    // minute on, the two positions are a fraction of a kilometre apart.
    for (double s : {2.0, 30.0, 60.0, 700.0, 730.0, 760.0}) {
        const orbit::RangeRate r = rateAt(s);
        EXPECT_NEAR(r.rangeKm, rangeAt(s), 0.25) << s;
        // km/h from the ranges a second either side; 3.6 km/h is 1 m/s.
        const double fromRanges = (rangeAt(s - 1) - rangeAt(s + 1)) / 2 * 3600;
        EXPECT_NEAR(r.approachSpeed, fromRanges, 3.6) << s;
        const double change = (rateAt(s + 1).approachSpeed - rateAt(s - 1).approachSpeed) / 2;
        EXPECT_NEAR(r.approachChange / 3600, change, 0.5) << s;
    }
}

}  // namespace
