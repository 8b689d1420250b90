// Range rate, Doppler figures and the panel lines they give. The ranges and
// times are chosen exactly representable (1/256 h apart), so the figures sit on
// no rounding edge.

#include <gtest/gtest.h>

#include <cmath>

#include "orbit/Doppler.hpp"

namespace {

using Kind = orbit::DopplerLines::Kind;

// Readings of range and hour go into a Doppler object, and the tests check both the figures it
// keeps and the text it leaves on the display. The display lines are drawn from figures computed
// just before, so dopplerFigures runs ahead of showDopplerLines. Ranges 10 km apart over 1/256 h
// give 10 * 256 = 2560 km/h, the speed behind most expected values.
constexpr double t0 = 12.0;
constexpr double t1 = 12.0 + 1.0 / 256;

TEST(Doppler, ApproachingSatellite) {
    orbit::Doppler doppler;
    doppler.dopplerFigures(1990, t1, 2000, t0, 435.0, 0);
    EXPECT_EQ(doppler.approachSpeed, 2560);
    EXPECT_DOUBLE_EQ(doppler.rxTargetFrequency, 435.0 + 435.0 * 2560 / 1.08e9);
    EXPECT_DOUBLE_EQ(doppler.dopplerHzPerMHz, 2560 / 1080.0);
    const orbit::DopplerLines lines = doppler.dopplerLines(435.0);
    EXPECT_EQ(lines.kind, Kind::doppler);
    EXPECT_TRUE(lines.downlink);
    EXPECT_EQ(lines.rxTargetFrequency, doppler.rxTargetFrequency);
    EXPECT_EQ(lines.dopplerHzPerMHz, doppler.dopplerHzPerMHz);
}

TEST(Doppler, RecedingSatelliteWithOffset) {
    orbit::Doppler doppler;
    doppler.dopplerFigures(2000, t1, 1990, t0, 145.8, -0.0125);
    EXPECT_EQ(doppler.approachSpeed, -2560);
    EXPECT_DOUBLE_EQ(doppler.rxTargetFrequency, 145.8 - 0.0125 - 145.8 * 2560 / 1.08e9);
    EXPECT_DOUBLE_EQ(doppler.dopplerLines(145.8).dopplerHzPerMHz, -2560 / 1080.0);
}

TEST(Doppler, WithoutDownlinkThereIsNoReceiveFrequencyLine) {
    orbit::Doppler doppler;
    doppler.dopplerFigures(1990, t1, 2000, t0, 0, 0);
    EXPECT_FALSE(doppler.dopplerLines(0).downlink);
}

TEST(Doppler, ReadingsAcrossMidnightAreSecondsApart) {
    // 14 s before and just at midnight: the same 2560 km/h as at noon.
    orbit::Doppler doppler;
    doppler.dopplerFigures(1990, 0, 2000, 24 - 1.0 / 256, 435.0, 0);
    EXPECT_EQ(doppler.approachSpeed, 2560);
    const orbit::DopplerLines lines = doppler.rangeRateLines(2010, 0, 2000, 24 - 1.0 / 256);
    EXPECT_EQ(lines.kind, Kind::rangeRate);
    EXPECT_EQ(lines.approachTens, -256);
    EXPECT_EQ(doppler.approachTens, -256);
}

struct RateCase {
    double range;  // km at t1, from 2000 km at t0
    double tens;
};

class RangeRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(RangeRate, CutToWholeTensTowardsZero) {
    orbit::Doppler d;
    const orbit::DopplerLines lines = d.rangeRateLines(GetParam().range, t1, 2000, t0);
    EXPECT_EQ(lines.approachTens, GetParam().tens);
    // A receding speed under 10 km/h counts as nearing: no "Loittoni 0".
    EXPECT_EQ(lines.approachTens >= 0, GetParam().tens >= 0);
}

INSTANTIATE_TEST_SUITE_P(Speeds, RangeRate,
                         ::testing::Values(RateCase{1990, 256},           // 2560 km/h nearer
                                           RateCase{2010, -256},          // 2560 km/h away
                                           RateCase{1999.9609375, 1},     // exactly 10 km/h
                                           RateCase{1999.96875, 0},       // 8 km/h cut to 0
                                           RateCase{2000.02734375, 0},    // receding 7 km/h
                                           RateCase{2000.0546875, -1}));  // receding 14 km/h

}  // namespace
