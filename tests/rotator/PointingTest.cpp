// Automatic pointing: the minimum elevation, the threshold, the targets latched,
// the pointing correction and the manual read-outs.

#include <cmath>

#include "RotatorFixture.hpp"

namespace rotatortest {
namespace {

// The limit is 5 until the satellite rises above it, then 0 until the satellite is down to that.
// So 3 degrees on the way up is not followed, while 1 degree after having been at 6 still is. This
// keeps a low pass from switching control on and off around one fixed limit.
TEST_F(RotatorTest, MinimumElevationHasHysteresis) {
    auto& rot = rig();
    // The unit reports each move as done at once, so no axis is left waiting for its target
    // between the decisions.
    unit.atTarget = [](int, int) { return true; };
    rot.antennaControl = true;
    rot.resetForNewSatellite();
    look(100, 3);
    rot.antennaDecision();
    rot.antennaDecision();
    EXPECT_EQ(at(48, 25, 25), "Ohjaus, kun korkeus >   5");
    EXPECT_FALSE(rot.azimuth.moveRequest);
    EXPECT_FALSE(rot.elevation.moveRequest);

    look(100, 6);
    rot.antennaDecision();
    EXPECT_DOUBLE_EQ(rot.controlMinElevation, 0);
    EXPECT_TRUE(rot.elevation.moveRequest);
    EXPECT_EQ(unit.latches.target[1], 32);  // 20 + 2 x 6

    look(100, 1);
    rot.antennaDecision();
    EXPECT_DOUBLE_EQ(rot.controlMinElevation, 0);
    EXPECT_EQ(at(48, 25, 22), "Korkeus: Ohjaus valmis");

    look(100, 0);
    rot.antennaDecision();
    EXPECT_DOUBLE_EQ(rot.controlMinElevation, 5);
    EXPECT_EQ(at(48, 25, 25), "Ohjaus, kun korkeus >   5");
}

// With both axes automatic, a satellite below the minimum leaves no move request standing and the
// waiting text on the screen. With one axis manual neither happens: the request set by hand here
// survives the decision and the text is not written.
TEST_F(RotatorTest, BelowTheMinimumWithAManualAxisKeepsTheRequests) {
    auto& rot = rig();
    unit.manual[0] = true;
    rot.antennaControl = true;
    rot.resetForNewSatellite();
    look(100, 3);
    rot.antennaDecision();
    rot.azimuth.moveRequest = true;
    rot.antennaDecision();
    EXPECT_TRUE(rot.azimuth.moveRequest);
    EXPECT_NE(at(48, 25, 6), "Ohjaus");
}

// A target change from one azimuth to another, whether it must raise a request, and the time that
// request may take.
struct ThresholdCase {
    const char* name;
    double from;
    double to;
    bool request;
    double allowedHours;  // of the request; unused without one
};

class Threshold : public RotatorTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(Threshold, RequestsAMoveOnlyBeyondItAndAllowsTimeForThePlainDifference) {
    const auto& c = GetParam();
    // Must be set before tracking(), so that the first move is finished and the axis idle when the
    // second target comes.
    unit.atTarget = [](int, int) { return true; };
    auto& rot = tracking(c.from, 20);
    ASSERT_EQ(rot.azimuth.supervisionState, rotator::idle);
    look(c.to, 20);
    rot.antennaDecision();
    EXPECT_EQ(rot.azimuth.moveRequest, c.request);
    if (c.request) {
        EXPECT_NEAR(rot.azimuth.allowedHours, c.allowedHours, 1e-12);
        EXPECT_DOUBLE_EQ(rot.azimuth.commanded, c.to);
    } else {
        // Without a request the commanded azimuth stays at the old target, so small steps add up
        // against it until together they pass the threshold.
        EXPECT_DOUBLE_EQ(rot.azimuth.commanded, c.from);
    }
}

// The time allowed is the share of a full turn's 0.025 hours plus a fixed 0.002: 36 degrees gives
// 0.0025 + 0.002 = 0.0045. The difference is taken plainly, without going round north, so 359 to 2
// counts as 357 degrees. Taken the short way it would be 3, less than the 4 that raises no
// request.
INSTANTIATE_TEST_SUITE_P(
    Table, Threshold,
    ::testing::Values(ThresholdCase{"within", 100, 104, false, 0},
                      ThresholdCase{"beyond", 100, 106, true, 6 * 0.025 / 360 + 0.002},
                      ThresholdCase{"acrossNorthNoWrap", 359, 2, true, 357 * 0.025 / 360 + 0.002},
                      ThresholdCase{"move36Degrees", 0, 36, true, 0.0045}),
    [](const auto& p) { return std::string(p.param.name); });

// From 180 to 170 is only 10 degrees by the plain difference, but the rotator's scale breaks
// there: the count goes from 14 to 220, and 206 is more than half the span of 240. The antenna
// must go nearly all the way round, so the decision sets the full allowance and the next
// supervision check makes it 0.025 hours.
TEST_F(RotatorTest, AMoveOfMoreThanHalfTheSpanGetsTheFullTurnTime) {
    unit.atTarget = [](int, int) { return true; };
    auto& rot = tracking(180, 20);  // count 14
    rot.supervisionCheck();
    // Cleared so that the flag seen below is the one set by this decision.
    rot.azimuth.fullAllowance = false;
    look(170, 20);  // count 220
    rot.antennaDecision();
    EXPECT_TRUE(rot.azimuth.fullAllowance);
    rot.supervisionCheck();
    EXPECT_DOUBLE_EQ(rot.azimuth.allowedHours, 0.025);
}

// Azimuth 355 + 10 wraps to 5, and elevation 6 - 10 = -4 is held at 0, which is count 20. The
// forces make both axes latch whatever the threshold says. The map line shows the corrected
// azimuth too.
TEST_F(RotatorTest, CorrectionsReachTheLatches) {
    auto& rot = tracking(100, 20);
    rot.azimuth.correction = 10;
    rot.elevation.correction = -10;
    rot.azimuth.force = rot.elevation.force = true;
    look(355, 6);
    rot.antennaDecision();
    EXPECT_EQ(unit.latches.target[0], std::lround(rot.calibration.azimuthToCount(5)));
    EXPECT_DOUBLE_EQ(rot.elevation.desired, 0);
    EXPECT_EQ(unit.latches.target[1], 20);
    EXPECT_DOUBLE_EQ(worldMap->dirLineAzimuth, 5);
}

// A unit that reads its position back: the map shows where the antenna is,
// while the targets stay the satellite's.
TEST_F(RotatorTest, TheReadBackIsWhatTheMapShows) {
    // Stands in for a unit with a read-back; while its direction is empty the map falls back on
    // the commanded azimuth.
    struct ReadBack final : devices::AntennaPosition {
        std::optional<devices::Direction> at;
        std::optional<devices::Direction> antennaDirection() const override { return at; }
    } antenna;
    auto& rot = tracking(100, 20);
    rot.antennaPosition = &antenna;
    rot.azimuth.force = rot.elevation.force = true;
    look(120, 30);
    rot.antennaDecision();
    EXPECT_DOUBLE_EQ(worldMap->dirLineAzimuth, 120);  // nothing read back yet
    antenna.at = devices::Direction{104.5, 22};
    look(121, 30);
    rot.antennaDecision();
    EXPECT_DOUBLE_EQ(worldMap->dirLineAzimuth, 104.5);
    // The move from 120 to 121 is within the threshold, so the latch still holds 120; neither it
    // nor the read-back of 104.5 changes the target.
    EXPECT_EQ(unit.latches.target[0], std::lround(rot.calibration.azimuthToCount(120)));
}

// The limit applies before the conversion: 75 is lowered to 60, which latches 20 + 2 x 60 = 140.
TEST_F(RotatorTest, ElevationAboveTheMaximumIsLowered) {
    auto& rot = tracking(100, 20);
    rot.calibration.elMaxDeg = 60;
    rot.elevation.force = true;
    look(100, 75);
    rot.antennaDecision();
    EXPECT_DOUBLE_EQ(rot.elevation.desired, 60);
    EXPECT_EQ(unit.latches.target[1], 140);
}

TEST_F(RotatorTest, UnitOffShowsNoControlAndLatchesNothing) {
    auto& rot = tracking(100, 20);
    unit.unitOn = false;
    // Drops what tracking() logged, so that a latch entry, kind D, could only come from the
    // decision below, where the forces would otherwise bring one.
    unit.log.clear();
    rot.azimuth.force = rot.elevation.force = true;
    look(200, 40);
    rot.antennaDecision();
    for (const auto& a : unit.log) EXPECT_NE(a.kind, 'D');
    EXPECT_EQ(at(14, 25, 31), "Suunta: Ei ohjausta            ");
    EXPECT_EQ(at(48, 25, 31), "Korkeus: Ei ohjausta           ");
    // Back on: the no-control texts go at once and both axes are commanded at
    // the next decision.
    unit.unitOn = true;
    look(210, 30);
    rot.antennaDecision();
    EXPECT_EQ(at(14, 25, 31), std::string(31, ' '));
    EXPECT_EQ(at(48, 25, 31), std::string(31, ' '));
    EXPECT_TRUE(rot.azimuth.force);
    EXPECT_TRUE(rot.elevation.force);
}

TEST_F(RotatorTest, AntennaControlOffDoesNothingOnTheBus) {
    auto& rot = rig();
    look(100, 20);
    rot.antennaDecision();
    EXPECT_TRUE(unit.log.empty());
}

// The azimuth is manual and gets no question, so both entries go to the elevation: x is refused
// and asked again, then 7 replaces the 2. Both axes are forced afterwards, since a changed
// correction may be smaller than the threshold and would otherwise wait for the satellite to move.
TEST_F(RotatorTest, CorrectionDialogueAsksOnlyTheAutomaticAxis) {
    unit.manual[0] = true;
    auto& rot = tracking(100, 20);
    ASSERT_FALSE(rot.azimuth.automatic);
    ASSERT_TRUE(rot.elevation.automatic);
    rot.elevation.correction = 2;
    type("x\r7\r");
    rot.editPointingCorrection();
    EXPECT_DOUBLE_EQ(rot.azimuth.correction, 0);
    EXPECT_DOUBLE_EQ(rot.elevation.correction, 7);
    EXPECT_TRUE(rot.azimuth.force && rot.elevation.force);
    EXPECT_EQ(at(4, 24, 70), std::string(70, ' '));
}

// The typed keys end after the bad entry, so the dialogue is still asking when the program exit
// ends it; the prompt left on the screen must show the old 3.
TEST_F(RotatorTest, CorrectionDialoguePromptShowsTheValueKeptAfterABadEntry) {
    auto& rot = tracking(100, 20);
    rot.azimuth.correction = 3;
    type("abc\r");
    EXPECT_THROW(rot.editPointingCorrection(), pc::ProgramExit);
    EXPECT_EQ(at(14, 24, 24), "Suuntakorjaus (on   3) ?");
    EXPECT_DOUBLE_EQ(rot.azimuth.correction, 3);
}

// A count of 130 reads as 20 degrees and moves the map line as well. Counts that cannot be
// believed never replace the last reading: 3 goes on showing it, while 300 shows question marks
// instead.
TEST_F(RotatorTest, ManualAzimuthReadOut) {
    unit.manual[0] = true;
    auto& rot = rig();
    rot.azimuth.manualReading = 123;
    unit.position[0] = 3;  // too low to be believed: the last reading stays
    rot.selectRotatorChannel(0);
    rot.manualCheck(rot.azimuth);
    EXPECT_EQ(at(14, 25, 30), "Manual Suunta: 123" + std::string(12, ' '));
    EXPECT_FALSE(rot.azimuth.automatic);
    unit.position[0] = 130;
    rot.manualCheck(rot.azimuth);
    EXPECT_DOUBLE_EQ(rot.azimuth.manualReading, 20);
    EXPECT_EQ(at(14, 25, 18), "Manual Suunta:  20");
    EXPECT_DOUBLE_EQ(worldMap->dirLineAzimuth, 20);
    unit.position[0] = 300;
    rot.manualCheck(rot.azimuth);
    EXPECT_EQ(at(14, 25, 31), "Suunta: ???                    ");
    EXPECT_DOUBLE_EQ(rot.azimuth.manualReading, 20);
}

// Count 60 is (60 - 20) / 2 = 20 degrees. An axis turned by hand can't be expected to reach its
// target, so its supervision goes from moving to idle. Back in automatic the axis is forced, as
// the hand may have left it anywhere, and its text is blanked.
TEST_F(RotatorTest, ManualElevationReadOutAndTheWayBack) {
    unit.manual[1] = true;
    auto& rot = rig();
    rot.elevation.supervisionState = rotator::moving;
    unit.position[1] = 60;
    rot.selectRotatorChannel(1);
    const auto before = clock.elapsedMs();
    rot.manualCheck(rot.elevation);
    EXPECT_EQ(clock.elapsedMs(), before);  // the elevation read-out does not wait
    EXPECT_DOUBLE_EQ(rot.elevation.manualReading, 20);
    EXPECT_EQ(at(48, 25, 30), "Manual Korkeus:  20" + std::string(11, ' '));
    EXPECT_EQ(rot.elevation.supervisionState, rotator::idle);
    unit.manual[1] = false;
    rot.manualCheck(rot.elevation);
    EXPECT_TRUE(rot.elevation.automatic);
    EXPECT_TRUE(rot.elevation.force);
    EXPECT_EQ(at(48, 25, 31), std::string(31, ' '));
}

}  // namespace
}  // namespace rotatortest
