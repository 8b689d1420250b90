/*
 * Pins down the rounding, padding and parsing of the base number helpers, whose results reach the
 * operator's screen and the pulse counts.
 */
#include <gtest/gtest.h>

#include "base/Numbers.hpp"

namespace {

struct FormatCase {
    double value;
    int width;
    int decimals;
    const char* text;
};

class FormatRealTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatRealTest, WritesLikeTheRunTime) {
    const auto& c = GetParam();
    EXPECT_EQ(base::formatReal(c.value, c.width, c.decimals), c.text);
}

// Halves round away from zero, a number too wide for its field is written in full, and -0.04 loses
// its sign once it rounds to zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatRealTest,
    ::testing::Values(FormatCase{435.15, 9, 4, " 435.1500"}, FormatCase{2.5, 2, 0, " 3"},
                      FormatCase{-2.5, 2, 0, "-3"}, FormatCase{12345.678, 3, 1, "12345.7"},
                      FormatCase{-0.04, 4, 1, " 0.0"}, FormatCase{0.125, 0, 2, "0.13"}));

TEST(NumberHelpers, IntFracRoundKeepSigns) {
    EXPECT_EQ(base::Int(-2.7), -2.0);
    EXPECT_DOUBLE_EQ(base::Frac(-2.75), -0.75);
    EXPECT_EQ(base::Round(-2.5), -3);
    EXPECT_EQ(base::Round(2.5), 3);
    EXPECT_EQ(base::nearest(-0.5), -1);
}

// Blanks around a number are accepted; a decimal comma, hex and a value too large for a double are
// not.
TEST(NumberHelpers, ParseRealRefusesNonNumbers) {
    double v = 0;
    EXPECT_TRUE(base::parseReal(" -20 ", v));
    EXPECT_EQ(v, -20);
    EXPECT_TRUE(base::parseReal("0.4", v));
    for (const char* bad : {"", "abc", "1,5", "nan", "inf", "0x10", "1e999"})
        EXPECT_FALSE(base::parseReal(bad, v)) << bad;
}

}  // namespace
