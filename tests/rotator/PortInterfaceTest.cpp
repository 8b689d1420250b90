// The control unit's registers: channel selection, the latch strobe and the ramps.

#include "RotatorFixture.hpp"

namespace rotatortest {
namespace {

// The control register before the selection and the value that must be written to it.
struct SelectCase {
    const char* name;
    int channel;
    std::uint8_t before;
    std::uint8_t written;
};

class SelectChannel : public RotatorTest, public ::testing::WithParamInterface<SelectCase> {};

// Bit 3 (0x08) is set for the azimuth and clear for the elevation; the other bits pass through, as
// 0x0E to 0x06 shows. The image keeps the value read, not the one written. One write is made even
// when the channel is already selected.
TEST_P(SelectChannel, FlipsOnlyBit3AndRemembersTheValueRead) {
    const auto& c = GetParam();
    auto& rot = rig();
    unit.latches.control = c.before;
    rot.selectRotatorChannel(c.channel);
    EXPECT_EQ(unit.latches.control, c.written);
    EXPECT_EQ(rot.rotatorControlImage, c.before);
    EXPECT_EQ(unit.writes(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, SelectChannel,
                         ::testing::Values(SelectCase{"azimuthFrom04", 0, 0x04, 0x0C},
                                           SelectCase{"elevationFrom0C", 1, 0x0C, 0x04},
                                           SelectCase{"tuningBitsKept", 1, 0x0E, 0x06},
                                           SelectCase{"azimuthAlreadySelected", 0, 0x0C, 0x0C}),
                         [](const auto& p) { return std::string(p.param.name); });

// The value has to be on the data lines before bit 0 goes high and low again, since that pulse
// latches it. In the log small letters are reads and capitals writes.
TEST_F(RotatorTest, TargetWriteSelectsLatchesAndLeavesStrobeLow) {
    auto& rot = rig();
    unit.latches.control = 0x0C;
    rot.writeRotatorTarget(1, 200);
    const std::vector<Access> want = {{'c', 0x0C}, {'C', 0x04}, {'D', 200},
                                      {'c', 0x04}, {'C', 0x05}, {'C', 0x04}};
    EXPECT_EQ(unit.log, want);
    EXPECT_EQ(unit.latches.target[1], 200);
    EXPECT_EQ(pc->ports.in8(0x378), 200);
    // Bit 3 clear is the elevation channel, bit 0 clear the strobe at rest.
    EXPECT_EQ(unit.latches.control & 0x09, 0);
}

// Results are appended, not replaced: AZ, EL and EL would make six letters, and the sixth is cut
// off.
TEST_F(RotatorTest, RampThatTripsAtOnceAppendsTheTagAndKeepsFiveCharacters) {
    auto& rot = rig();
    unit.atTarget = [](int, int) { return true; };
    rot.rotatorChannelTag.assign("AZ");
    rot.rampToPosition();
    EXPECT_EQ(rot.rotatorCheckResult.view(), "AZ");
    // The four are the channel, the data, and the strobe up and down.
    EXPECT_EQ(unit.writes(), 4u);  // one target write
    EXPECT_EQ(unit.latches.target[0], 0);
    rot.rotatorChannelTag.assign("EL");
    rot.rampToPosition();
    rot.rampToPosition();
    EXPECT_EQ(rot.rotatorCheckResult.view(), "AZELE");
}

// A rotator under manual control is not to be driven, so the ramp ends before its first write and
// adds no tag.
TEST_F(RotatorTest, RampWithTheManualLineHighWritesNothing) {
    auto& rot = rig();
    unit.manual[0] = true;
    rot.rotatorChannelTag.assign("AZ");
    rot.rampToPosition();
    EXPECT_EQ(unit.writes(), 0u);
    EXPECT_TRUE(rot.rotatorCheckResult.empty());
}

// The ramp tries the values 0 to 255, so 256 ms means at least a millisecond a step on average.
// Without a trip no tag is added.
TEST_F(RotatorTest, RampWithoutATripEndsAt255AfterRealWaits) {
    auto& rot = rig();
    unit.atTarget = [](int, int) { return false; };
    rot.currentRotatorChannel = 1;
    const auto before = clock.elapsedMs();
    rot.rampToPosition();
    EXPECT_EQ(unit.latches.target[1], 255);
    EXPECT_TRUE(rot.rotatorCheckResult.empty());
    EXPECT_GE(clock.elapsedMs() - before, 256);
}

// The ramp counts up from 0 and stops at the first value the unit reports as reached, leaving the
// target on the rotator's own position. The other axis keeps its latch.
TEST_F(RotatorTest, RampStopsAtTheRotatorsPosition) {
    auto& rot = rig();
    unit.position[1] = 77;
    rot.currentRotatorChannel = 1;
    rot.rampToPosition();
    EXPECT_EQ(unit.latches.target[1], 77);
    EXPECT_EQ(unit.latches.target[0], 0);
}

}  // namespace
}  // namespace rotatortest
