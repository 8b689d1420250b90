/*
 * Checks the dotted line that runs from the station along a great circle at a given azimuth, and
 * then the key bar and the items redrawn over the map. A rig draws the map, after which each test
 * sets an azimuth, runs one update and reads the dots back from the world's point arrays or from
 * the framebuffer. The dots begin at index 51 and end at dirLineLast, which is 0 when there is no
 * line. Dots must be erased before that range is lost, or they stay on the map; several tests
 * compare whole framebuffers to show that nothing did.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MapTestSupport.hpp"

namespace {

using maptest::MapRig;
using maptest::run;
using pc::Adapter;

// A map with a single strip of land on row 150, well south of the equator, so lines along the
// equator cross plain sea.
struct LineRig : MapRig {
    LineRig(const std::string& name, double latDeg, double lonDeg, Adapter a = Adapter::Vga)
        : MapRig(name, a) {
        setUp({run(150, 40, 600)}, latDeg, lonDeg);
        world.drawMapScreen(false);
        world.satX = 0;  // no mark to keep clear of
        world.satY = 0;
    }
    // Copies the dots now on the map in drawing order; with dirLineLast at 0 the loop does not run
    // and the list is empty.
    std::vector<std::pair<int, int>> dots() const {
        std::vector<std::pair<int, int>> v;
        for (int i = 51; i <= world.dirLineLast; ++i)
            v.emplace_back(world.pointX[static_cast<std::size_t>(i)],
                           world.pointY[static_cast<std::size_t>(i)]);
        return v;
    }
    // One pass of the update. Whether it draws depends on the style and on the azimuth of the pass
    // before.
    void drawAt(double azimuthDeg) {
        world.dirLineAzimuth = azimuthDeg;
        world.updateDirectionLine();
    }
};

TEST(DirectionLine, EastFromTheEquatorFollowsItForHundredFiftyDegrees) {
    LineRig r("east", 0, 100);
    const auto before = r.m.display.framebuffer();
    r.drawAt(90);
    const auto d = r.dots();
    // The dots lie 0.035 radians apart from 0.105 on, so the last is at 0.105 + 72 * 0.035 = 2.625
    // radians, about 150 degrees.
    ASSERT_EQ(d.size(), 73u);
    for (std::size_t i = 0; i < d.size(); ++i) {
        EXPECT_EQ(d[i].second, 200);
        const double dist = 0.105 + 0.035 * static_cast<double>(i);
        // 576 pixels for a full turn make 91.673 a radian. The dots are thus about 3.2 pixels
        // apart, which leaves the pixel right of each one untouched.
        EXPECT_NEAR(d[i].first, 320 + 91.6732464 * dist, 1.01) << i;
        EXPECT_NE(r.px(d[i].first, 200), before[static_cast<std::size_t>(200 * 640 + d[i].first)]);
        EXPECT_EQ(r.px(d[i].first + 1, 200),
                  before[static_cast<std::size_t>(200 * 640 + d[i].first + 1)]);
    }
    EXPECT_EQ(r.world.dirLineLastAz, 90);
}

// Ten degrees on, the line passes longitude -180. On the screen it must still run evenly left from
// 320 to about 79.
TEST(DirectionLine, WestFromLongitudeMinus170WrapsBackOntoTheMap) {
    LineRig r("west", 0, -170);
    r.drawAt(270);
    const auto d = r.dots();
    ASSERT_EQ(d.size(), 73u);
    for (std::size_t i = 0; i < d.size(); ++i) {
        const double dist = 0.105 + 0.035 * static_cast<double>(i);
        EXPECT_EQ(d[i].second, 200);
        EXPECT_NEAR(d[i].first, 320 - 91.6732464 * dist, 1.01) << i;
    }
}

TEST(DirectionLine, OverAPoleStopsAtSeventyFiveAndResumesOnTheFarSide) {
    // Due north crosses the pole itself; 8 degrees passes beside it, where the longitude swings
    // round quickly instead of jumping.
    for (double az : {0.0, 8.0}) {
        LineRig r("pole", 60, 25);
        r.drawAt(az);
        const auto d = r.dots();
        ASSERT_GT(d.size(), 40u);
        int nearSide = 0, farSide = 0;
        for (const auto& [x, y] : d) {
            // Rows are two pixels a degree here, so 75 degrees north is 200 - 150 = 50.
            EXPECT_GE(y, 200 - 150) << "north of 75 degrees";
            if (x > 250 && x < 390) ++nearSide;
            if (x < 100 || x > 540) ++farSide;  // the meridian of 25 - 180 degrees
        }
        EXPECT_GT(nearSide, 3) << az;
        EXPECT_GT(farSide, 20) << az;
        // Each dot belongs to one side: none may be left in the columns between them.
        EXPECT_EQ(nearSide + farSide, static_cast<int>(d.size())) << az;
        // 150 degrees on: 30 up to the pole and 120 down the far side, to 30 south.
        EXPECT_NEAR(d.back().second, 200 + 2 * 30, 3);
    }
}

// First takes the line without a mark, then the same line with one, and expects exactly the dots
// more than 10 pixels from the mark to remain.
TEST(DirectionLine, KeepsClearOfTheSatelliteMark) {
    LineRig r("clear", 0, 0);
    r.drawAt(90);
    const auto open = r.dots();
    r.world.erasePoints(51, r.world.dirLineLast);
    r.world.satX = 400;
    r.world.satY = 200;
    // An unchanged azimuth would be skipped, so the line goes to 91 and back to force a fresh one
    // at 90.
    r.drawAt(91);
    r.drawAt(90);
    std::size_t outside = 0;
    for (const auto& [x, y] : open) outside += (x - 400) * (x - 400) + (y - 200) * (y - 200) > 100;
    EXPECT_LT(outside, open.size());
    for (const auto& [x, y] : r.dots())
        EXPECT_GT((x - 400) * (x - 400) + (y - 200) * (y - 200), 100);
    EXPECT_EQ(r.dots().size(), outside);
}

TEST(DirectionLine, KeepsClearOfAMarkWrappedOverTheEdge) {
    // From longitude 60 the satellite at -170 lies left of column 32 before the
    // wrap; its mark shows at the right, where the line runs through.
    for (Adapter a : {Adapter::Vga, Adapter::Cga}) {
        LineRig r(a == Adapter::Vga ? "clear-edge-vga" : "clear-edge-cga", 0, 60, a);
        r.world.drawSatelliteMark(maptest::subPoint(0, -170), true);
        // The mark keeps its unwrapped column: 230 degrees west is 320 - 368 = -48, which shows at
        // -48 + 576 = 528. The distance has to be taken from the wrapped column.
        const int markX = map::wrapX(r.world.satX), markY = r.world.satY;
        ASSERT_GT(markX, 500);
        r.drawAt(90);
        ASSERT_GT(r.dots().size(), 60u);
        for (const auto& [x, y] : r.dots())
            EXPECT_GT((x - markX) * (x - markX) + (y - markY) * (y - markY), 100) << x << "," << y;
    }
}

// Goes through the three styles on one map. Equal framebuffers after going to another azimuth and
// back show that erasing puts back every pixel.
TEST(DirectionLine, RedrawnOnChangeOrEveryPassOrNever) {
    LineRig r("styles", 30, 10);
    const auto clean = r.m.display.framebuffer();
    r.drawAt(120);
    const auto at120 = r.m.display.framebuffer();
    r.drawAt(120);  // the same azimuth: nothing happens
    EXPECT_EQ(r.m.display.framebuffer(), at120);
    r.drawAt(200);
    EXPECT_NE(r.m.display.framebuffer(), at120);
    r.drawAt(120);
    EXPECT_EQ(r.m.display.framebuffer(), at120);

    // The satellite mark takes the line away and forces it back on the next pass.
    r.world.drawSatelliteMark(maptest::subPoint(-50, -150), true);
    EXPECT_EQ(r.world.dirLineLast, 0);
    // No azimuth is as large as 400, so the next pass sees a change whatever its angle.
    EXPECT_EQ(r.world.dirLineLastAz, 400);
    r.world.restoreMarkBackground();
    // The line was removed before the mark saved its background; otherwise the restore would bring
    // the dots back.
    EXPECT_EQ(r.m.display.framebuffer(), clean);

    r.world.setDirectionLineStyle(map::DirectionLineStyle::Pulsing);
    r.drawAt(120);
    r.drawAt(120);  // erased and drawn again
    EXPECT_EQ(r.m.display.framebuffer(), at120);
    EXPECT_GT(r.world.dirLineLast, 51);

    // Clears the map by hand, so the clean framebuffer below proves that the Off style draws
    // nothing.
    r.world.erasePoints(51, r.world.dirLineLast);
    r.world.setDirectionLineStyle(map::DirectionLineStyle::Off);
    r.drawAt(10);
    EXPECT_EQ(r.world.dirLineLast, 0);
    EXPECT_EQ(r.m.display.framebuffer(), clean);
}

// --- key bar and fixed items ---

struct KeyBarCase {
    bool antennaControl;
    bool supervision;
    bool pairGiven;
    std::size_t length;
};

class KeyBar : public testing::TestWithParam<KeyBarCase> {};

TEST_P(KeyBar, TextChosenByControlSupervisionAndPair) {
    const auto& c = GetParam();
    for (Adapter a : {Adapter::Vga, Adapter::Cga}) {
        LineRig r("keybar", 0, 0, a);
        r.world.drawKeyBar(false, c.antennaControl, c.supervision, c.pairGiven);
        EXPECT_EQ(r.m.display.getY(), a == Adapter::Vga ? 372 : 184);
        // The text starts at pixel 70 with 8 pixels a character, so 69 characters leave the pen at
        // 70 + 552 = 622.
        EXPECT_EQ(r.m.display.getX(), 70 + 8 * static_cast<int>(c.length));
        if (a == Adapter::Vga) {
            EXPECT_EQ(r.m.display.getColor(), 12);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DirectionLine, KeyBar,
                         testing::Values(KeyBarCase{true, true, false, 69},
                                         KeyBarCase{true, false, true, 68},
                                         KeyBarCase{false, true, false, 67},
                                         KeyBarCase{false, false, true, 66}));

TEST(KeyBarInTestMode, IsNotWritten) {
    LineRig r("keybar-test", 0, 0);
    const auto before = r.m.display.framebuffer();
    // Puts the pen at a known place, so finding it there afterwards shows that no text went out.
    r.m.display.moveTo(1, 2);
    r.world.drawKeyBar(true, false, false, false);
    EXPECT_EQ(r.m.display.getX(), 1);
    EXPECT_EQ(r.m.display.framebuffer(), before);
}

TEST(FixedMapItems, StationDiscOnVgaAndTheF9HintOnCga) {
    LineRig v("fixed-vga", 20, 0);
    v.world.drawStationMarker();
    // Spoils the centre of the disc with white; the fixed items must paint it red again, as lines
    // drawn over the station would also require.
    v.m.display.putPixel(v.world.stationX, v.world.stationY, 15);
    v.world.drawFixedMapItems(false);
    EXPECT_EQ(v.px(v.world.stationX, v.world.stationY), 12);
    EXPECT_EQ(v.m.display.getColor(), 14);

    LineRig c("fixed-cga", 20, 0, Adapter::Cga);
    c.world.drawFixedMapItems(false);
    // The hint is read from column 16 of the bottom text row, with its trailing blanks.
    EXPECT_EQ(c.m.display.rowText(25).substr(15, 31), "F9=SEURANTATAULUKOT .LOC       ");
}

}  // namespace
