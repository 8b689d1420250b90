#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "datafiles/Real48.hpp"

using datafiles::decodeReal48;
using datafiles::encodeReal48;
using datafiles::Real48Bytes;

namespace {

struct Real48Case {
    Real48Bytes bytes;
    double value;
};

class Real48Known : public ::testing::TestWithParam<Real48Case> {};

TEST_P(Real48Known, DecodesAndEncodes) {
    const auto& c = GetParam();
    EXPECT_EQ(decodeReal48(c.bytes), c.value);
    EXPECT_EQ(encodeReal48(c.value), c.bytes);
}

// Byte 0 the exponent biased by 129, bytes 1..5 the fraction least significant
// first, bit 7 of byte 5 the sign.
INSTANTIATE_TEST_SUITE_P(
    Values, Real48Known,
    ::testing::Values(Real48Case{{0, 0, 0, 0, 0, 0}, 0.0}, Real48Case{{0x81, 0, 0, 0, 0, 0}, 1.0},
                      Real48Case{{0x81, 0, 0, 0, 0, 0x80}, -1.0},
                      Real48Case{{0x82, 0, 0, 0, 0, 0x40}, 3.0},
                      Real48Case{{0x80, 0, 0, 0, 0, 0}, 0.5},
                      Real48Case{{0x87, 0, 0, 0, 0, 0x74}, 122.0},
                      Real48Case{{0x84, 0, 0, 0, 0, 0xA0}, -10.0},
                      // low byte first: only the least significant fraction bit set
                      Real48Case{{0x81, 1, 0, 0, 0, 0}, 1.0 + std::ldexp(1.0, -39)},
                      // smallest and largest magnitudes
                      Real48Case{{1, 0, 0, 0, 0, 0}, std::ldexp(1.0, -128)},
                      Real48Case{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
                                 std::ldexp(2.0 - std::ldexp(1.0, -39), 126)},
                      Real48Case{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                                 -std::ldexp(2.0 - std::ldexp(1.0, -39), 126)}),
    [](const ::testing::TestParamInfo<Real48Case>& i) { return "case" + std::to_string(i.index); });

TEST(Real48, ExponentZeroIsZeroWhateverTheOtherBytes) {
    EXPECT_EQ(decodeReal48(Real48Bytes{0, 0xFF, 0x12, 0x34, 0x56, 0xFF}), 0.0);
    EXPECT_EQ(encodeReal48(-0.0), (Real48Bytes{}));
}

TEST(Real48, EncodeRoundsToNearestFraction) {
    const double ulp = std::ldexp(1.0, -39);
    // A third of an ulp above 1 rounds down, two thirds rounds up.
    EXPECT_EQ(encodeReal48(1.0 + ulp / 3), (Real48Bytes{0x81, 0, 0, 0, 0, 0}));
    EXPECT_EQ(encodeReal48(1.0 + 2 * ulp / 3), (Real48Bytes{0x81, 1, 0, 0, 0, 0}));
    // Just below 2 rounds up into the next exponent rather than overflowing the fraction.
    EXPECT_EQ(encodeReal48(2.0 - ulp / 4), (Real48Bytes{0x82, 0, 0, 0, 0, 0}));
    // Typical element values survive with the 39-bit precision.
    for (double v : {0.0001234, 98.7654321, 15.21987654321, 0.00000123, -47.3}) {
        double back = decodeReal48(encodeReal48(v));
        EXPECT_NEAR(back, v, std::fabs(v) * std::ldexp(1.0, -39)) << v;
    }
}

TEST(Real48, EncodeClampsOutOfRange) {
    const Real48Bytes largest{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    const Real48Bytes mostNegative{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(encodeReal48(1e300), largest);
    EXPECT_EQ(encodeReal48(std::numeric_limits<double>::infinity()), largest);
    EXPECT_EQ(encodeReal48(-std::numeric_limits<double>::infinity()), mostNegative);
    EXPECT_EQ(encodeReal48(std::ldexp(1.0, -140)), (Real48Bytes{}));
    EXPECT_EQ(encodeReal48(std::numeric_limits<double>::quiet_NaN()), (Real48Bytes{}));
    // Just below the smallest magnitude rounds up to it.
    EXPECT_EQ(encodeReal48(std::ldexp(1.0 - std::ldexp(1.0, -42), -128)),
              (Real48Bytes{1, 0, 0, 0, 0, 0}));
    // Nearer the smallest magnitude than 0, down to its half, which rounds away from 0.
    EXPECT_EQ(encodeReal48(std::ldexp(0.75, -128)), (Real48Bytes{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(encodeReal48(-std::ldexp(0.5, -128)), (Real48Bytes{1, 0, 0, 0, 0, 0x80}));
    EXPECT_EQ(encodeReal48(std::ldexp(0.499, -128)), (Real48Bytes{}));
}

TEST(Int16, LittleEndianTwosComplement) {
    std::array<std::uint8_t, 4> b{};
    datafiles::writeInt16(b, 1, -2);
    EXPECT_EQ(b, (std::array<std::uint8_t, 4>{0, 0xFE, 0xFF, 0}));
    datafiles::writeInt16(b, 0, 0x1234);
    EXPECT_EQ(b[0], 0x34);
    EXPECT_EQ(b[1], 0x12);
    EXPECT_EQ(datafiles::readInt16(std::array<std::uint8_t, 2>{0x00, 0x80}, 0), -32768);
    EXPECT_EQ(datafiles::readInt16(std::array<std::uint8_t, 2>{0xFF, 0x7F}, 0), 32767);
}

}  // namespace
