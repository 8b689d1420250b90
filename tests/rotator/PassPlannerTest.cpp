// The pass planner on a table of passes and rotator ranges: the plan chosen and
// the seconds the antenna is off the satellite, at the dummy rotator's 6
// degrees a second on both axes.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "devices/hamlib/RotctldUnitRange.hpp"
#include "rotator/PassPlanner.hpp"
#include "support/SkyPass.hpp"

namespace {

using devices::hamlib::parseRotatorRange;
using rotator::PlanKind;

struct PlanCase {
    const char* name;
    double culminationAz;
    double maxEl;
    const char* range;
    PlanKind kind;
    double offMin;  // seconds off target, predicted
    double offMax;
    devices::Direction antenna{};  // where the antenna is when the pre-point starts
    double leadSeconds = 120;
};

class Planner : public ::testing::TestWithParam<PlanCase> {};

TEST_P(Planner, ChoosesThePlanWithTheLeastTimeOffTarget) {
    const PlanCase& c = GetParam();
    rotator::PlanInput in;
    in.track = testsupport::orbitPass(c.culminationAz, c.maxEl);
    in.range = *parseRotatorRange(c.range);
    in.antenna = c.antenna;
    in.leadSeconds = c.leadSeconds;
    const rotator::PassPlan plan = rotator::planPass(in);
    EXPECT_EQ(static_cast<int>(plan.kind), static_cast<int>(c.kind));
    EXPECT_GE(plan.offTargetSeconds, c.offMin);
    EXPECT_LE(plan.offTargetSeconds, c.offMax);
    // The plan keeps to the range, starts where the pass does and flies it
    // without a turn-round wherever it is off target for no time at all.
    EXPECT_GE(plan.start.azimuthDeg, in.range.azMinDeg);
    EXPECT_LE(plan.start.azimuthDeg, in.range.azMaxDeg);
    const auto pointed = devices::hamlib::pointedDirection(plan.start, plan.layout.flip);
    EXPECT_LT(devices::hamlib::separationDeg(pointed, in.track.points[0].direction), 0.5);
    EXPECT_DOUBLE_EQ(plan.offTargetSeconds, rotator::offTargetSeconds(in, plan.layout));
}

// A pass crosses north at 20 degrees (low) and 75 (high); an overhead one at
// 89.5 swings its azimuth round at the zenith, which a flip rotator flies over
// the top; a short one rises to 3 degrees.
INSTANTIATE_TEST_SUITE_P(
    Passes, Planner,
    ::testing::Values(
        PlanCase{"northLowOn360", 0, 20, "0:360", PlanKind::Normal, 40, 90},
        PlanCase{"northLowOn450", 0, 20, "0:450", PlanKind::Overlap, 0, 0},
        PlanCase{"northLowOnMinus180", 0, 20, "-180:180", PlanKind::Overlap, 0, 0},
        PlanCase{"northLowOnFlip", 0, 20, "0:360,180", PlanKind::Flip, 0, 0},
        PlanCase{"northHighOn360", 0, 75, "0:360", PlanKind::Normal, 30, 90},
        PlanCase{"northHighOn450", 0, 75, "0:450", PlanKind::Overlap, 0, 0},
        PlanCase{"northHighOnFlip", 0, 75, "0:360,180", PlanKind::Flip, 0, 0},
        PlanCase{"overheadOn360", 200, 89.5, "0:360", PlanKind::Normal, 10, 60},
        PlanCase{"overheadOnFlip", 200, 89.5, "0:360,180", PlanKind::Flip, 0, 1},
        PlanCase{"southOn360", 180, 30, "0:360", PlanKind::Normal, 0, 0},
        PlanCase{"southOn450", 180, 30, "0:450", PlanKind::Normal, 0, 0},
        PlanCase{"southOnFlip", 180, 30, "0:360,180", PlanKind::Normal, 0, 0},
        PlanCase{"shortNorthOn360", 0, 3, "0:360", PlanKind::Normal, 20, 90},
        PlanCase{"shortNorthOn450", 0, 3, "0:450", PlanKind::Overlap, 0, 0},
        // The last pass left the antenna at 100 degrees two seconds before AOS:
        // the overlap starts 190 degrees round, the flip 13 degrees round but
        // with the elevation to raise to 180.
        PlanCase{"soonAfterTheLastOn450", 0, 20, "0:450", PlanKind::Overlap, 20, 40, {100, 0}, 2},
        PlanCase{
            "soonAfterTheLastOnFlip", 0, 20, "0:360,180", PlanKind::Flip, 15, 35, {100, 0}, 2}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(RotatorRange, FormsOfTheOptionAndTheirRefusals) {
    const auto r = parseRotatorRange("0:450");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->azMinDeg, 0);
    EXPECT_EQ(r->azMaxDeg, 450);
    EXPECT_EQ(r->elMaxDeg, 90);
    EXPECT_FALSE(r->flips());
    const auto f = parseRotatorRange("0:360,180");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->flips());
    EXPECT_EQ(parseRotatorRange("-180:180")->azMinDeg, -180);
    for (const char* bad : {"", "450", "0:", ":450", "0:300", "0:800", "-400:0", "0:450,",
                            "0:450,0", "0:450,181", "0:x", "0:450,90,1", "nan:400"})
        EXPECT_FALSE(parseRotatorRange(bad)) << bad;
    EXPECT_EQ(parseRotatorRange("-180:180,180")->text(), "-180:180,180");
}

// Satellite directions laid into the range and read back through the layout.
TEST(RotatorRange, DirectionsLaidIntoTheRangeAndBack) {
    using devices::hamlib::PassLayout;
    using devices::hamlib::physicalDirection;
    using devices::hamlib::pointedDirection;
    const auto r450 = *parseRotatorRange("0:450");
    const PassLayout overlap{false, 300, 400, 300};
    // North and beyond on the overlap, wherever the last target was.
    EXPECT_EQ(physicalDirection({10, 20}, overlap, r450, 355).azimuthDeg, 370);
    EXPECT_EQ(physicalDirection({10, 20}, overlap, r450, 0).azimuthDeg, 370);
    EXPECT_EQ(physicalDirection({310, 20}, overlap, r450, 370).azimuthDeg, 310);
    // Between passes, the nearer of the two.
    const auto whole = PassLayout::whole(r450);
    EXPECT_EQ(physicalDirection({30, 5}, whole, r450, 400).azimuthDeg, 390);
    EXPECT_EQ(physicalDirection({30, 5}, whole, r450, 100).azimuthDeg, 30);
    // A flip turns the azimuth and lays the elevation over the zenith.
    const auto flipRange = *parseRotatorRange("0:360,180");
    const PassLayout flip{true, 100, 260, 100};
    const auto p = physicalDirection({350, 30}, flip, flipRange, 100);
    EXPECT_EQ(p.azimuthDeg, 170);
    EXPECT_EQ(p.elevationDeg, 150);
    const auto back = pointedDirection(p, true);
    EXPECT_EQ(back.azimuthDeg, 350);
    EXPECT_EQ(back.elevationDeg, 30);
    // On its way over the top, below 90 degrees, it looks where it stands.
    const auto rising = pointedDirection({50, 40}, true);
    EXPECT_EQ(rising.azimuthDeg, 50);
    EXPECT_EQ(rising.elevationDeg, 40);
    const auto over = pointedDirection({50, 120}, false);
    EXPECT_EQ(over.azimuthDeg, 230);
    EXPECT_EQ(over.elevationDeg, 60);
    // Just past the zenith a flip rotator goes on over the top rather than
    // swinging round to the satellite's new azimuth.
    const PassLayout south{false, 100, 280, 100};
    const auto top = physicalDirection({10, 88}, south, flipRange, 190, 89);
    EXPECT_EQ(top.azimuthDeg, 190);
    EXPECT_EQ(top.elevationDeg, 92);
    // Without the elevation last sent, the layout's own way.
    EXPECT_EQ(physicalDirection({10, 88}, south, flipRange, 190).elevationDeg, 88);
    // A range short of a whole turn is no range this takes, but a direction it
    // cannot reach goes to the stop.
    const devices::hamlib::RotatorRange narrow{0, 300, 90};
    EXPECT_EQ(physicalDirection({330, 5}, PassLayout::whole(narrow), narrow, 10).azimuthDeg, 300);
}

}  // namespace
