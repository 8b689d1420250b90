// Range rate, Doppler figures and their status lines. The ranges and times are
// chosen exactly representable (1/256 h apart), so the figures sit on no
// rounding edge.

#include <gtest/gtest.h>

#include <string>

#include "orbit/Doppler.hpp"
#include "pc/Machine.hpp"
#include "support/NullFrontEnd.hpp"

namespace {

constexpr double t0 = 12.0;
constexpr double t1 = 12.0 + 1.0 / 256;

class DopplerTest : public ::testing::Test {
  protected:
    std::string at(int col, int row, std::size_t n) {
        return std::string(
            machine.display.rowText(row).substr(static_cast<std::size_t>(col - 1), n));
    }
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00"), 0};
    testsupport::NullFrontEnd frontEnd;
    pc::Machine machine{clock, frontEnd};
    orbit::Doppler doppler;
};

TEST_F(DopplerTest, ApproachingSatellite) {
    doppler.dopplerFigures(1990, t1, 2000, t0, 435.0, 0);
    EXPECT_EQ(doppler.approachSpeed, 2560);
    EXPECT_DOUBLE_EQ(doppler.rxTargetFrequency, 435.0 + 435.0 * 2560 / 1.08e9);
    EXPECT_DOUBLE_EQ(doppler.dopplerHzPerMHz, 2560 / 1080.0);
    doppler.showDopplerLines(machine.display, 435.0);
    EXPECT_EQ(at(54, 21, 23), "Frx = 435.0010 MHz     ");
    EXPECT_EQ(at(54, 20, 20), "Doppler +  2 Hz/MHz ");
}

TEST_F(DopplerTest, RecedingSatelliteWithOffset) {
    doppler.dopplerFigures(2000, t1, 1990, t0, 145.8, -0.0125);
    EXPECT_EQ(doppler.approachSpeed, -2560);
    EXPECT_DOUBLE_EQ(doppler.rxTargetFrequency, 145.8 - 0.0125 - 145.8 * 2560 / 1.08e9);
    doppler.showDopplerLines(machine.display, 145.8);
    EXPECT_EQ(at(54, 20, 20), "Doppler   -2 Hz/MHz ");
}

TEST_F(DopplerTest, WithoutDownlinkTheDopplerLineIsOnRow21) {
    doppler.dopplerFigures(1990, t1, 2000, t0, 0, 0);
    doppler.showDopplerLines(machine.display, 0);
    EXPECT_EQ(at(54, 21, 8), "Doppler ");
    EXPECT_EQ(at(54, 20, 8), "        ");
}

TEST_F(DopplerTest, ReadingsAcrossMidnightAreSecondsApart) {
    // 14 s before and just at midnight: the same 2560 km/h as at noon.
    doppler.dopplerFigures(1990, 0, 2000, 24 - 1.0 / 256, 435.0, 0);
    EXPECT_EQ(doppler.approachSpeed, 2560);
    doppler.showRangeRateLine(machine.display, 2010, 0, 2000, 24 - 1.0 / 256);
    EXPECT_EQ(at(54, 21, 21), "Loittoni   2560 km/h ");
}

struct RateCase {
    double range;  // km at t1, from 2000 km at t0
    const char* line;
};

class RangeRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(RangeRate, ShownInWholeTens) {
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00"), 0};
    testsupport::NullFrontEnd frontEnd;
    pc::Machine machine{clock, frontEnd};
    machine.display.gotoXY(54, 20);
    machine.display.write("xxxxxxxxxxxxxxxxxxxxxx");
    orbit::Doppler d;
    d.showRangeRateLine(machine.display, GetParam().range, t1, 2000, t0);
    EXPECT_EQ(std::string(machine.display.rowText(21).substr(53, 21)), GetParam().line);
    EXPECT_EQ(std::string(machine.display.rowText(20).substr(53, 20)), std::string(20, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, RangeRate,
    ::testing::Values(RateCase{1990, "Lahestyi   2560 km/h "},            // 2560 km/h nearer
                      RateCase{2010, "Loittoni   2560 km/h "},            // 2560 km/h away
                      RateCase{1999.9609375, "Lahestyi     10 km/h "},    // exactly 10 km/h
                      RateCase{1999.96875, "Lahestyi      0 km/h "},      // 8 km/h cut to 0
                      RateCase{2000.02734375, "Lahestyi      0 km/h "},   // receding 7 km/h
                      RateCase{2000.0546875, "Loittoni     10 km/h "}));  // receding 14 km/h

}  // namespace
