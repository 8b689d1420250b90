/*
 * Checks strings stored as a length byte followed by a fixed number of character bytes. Encoding
 * cuts long values and zeroes the unused tail, and decoding trusts the length byte only up to the
 * capacity.
 */
#include <gtest/gtest.h>

#include <array>

#include "datafiles/PString.hpp"

using datafiles::PString;

namespace {

TEST(PString, StoredLengths) {
    std::array<std::uint8_t, 7> b{};
    // The filler shows which bytes encode touches: from offset 1 it writes six, and byte 0 must
    // stay 0xEE.
    b.fill(0xEE);
    PString<5>("").encode(b, 1);
    EXPECT_EQ(b, (std::array<std::uint8_t, 7>{0xEE, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(PString<5>::decode(b, 1).empty());

    PString<5>("ABCDE").encode(b, 1);
    EXPECT_EQ(b, (std::array<std::uint8_t, 7>{0xEE, 5, 'A', 'B', 'C', 'D', 'E'}));
    EXPECT_EQ(PString<5>::decode(b, 1).view(), "ABCDE");

    // A value longer than the capacity is cut.
    EXPECT_EQ(PString<5>("ABCDEFG").view(), "ABCDE");
}

// A length byte of 255 with capacity 5 must give five characters, leaving 'w' unread.
TEST(PString, LengthByteAboveCapacityReadsTheCapacity) {
    std::array<std::uint8_t, 7> b{0xFF, 'x', 'y', 'z', 'u', 'v', 'w'};
    auto p = PString<5>::decode(b, 0);
    EXPECT_EQ(p.size(), 5u);
    EXPECT_EQ(p.view(), "xyzuv");
}

TEST(PString, OnlyTheCountedBytesMatter) {
    std::array<std::uint8_t, 4> a{2, 'A', 'O', 'x'};
    std::array<std::uint8_t, 4> b{2, 'A', 'O', 'y'};
    EXPECT_EQ(PString<3>::decode(a, 0), PString<3>::decode(b, 0));
    // Re-encoding zeroes the bytes beyond the length.
    std::array<std::uint8_t, 4> out{};
    PString<3>::decode(a, 0).encode(out, 0);
    EXPECT_EQ(out, (std::array<std::uint8_t, 4>{2, 'A', 'O', 0}));
}

}  // namespace
