#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "MapTestSupport.hpp"
#include "orbit/PassSearch.hpp"

namespace {

using maptest::MapRig;
using maptest::run;
using maptest::subPoint;
using pc::Adapter;

// A map with land in the north-east quarter and along the equator, drawn.
struct MarksRig : MapRig {
    // Rows 30 to 99 are latitudes 70 to 1 north, and row 100 is a full-width strip under the
    // equator line, so marks can be tried over both land and sea. The footprint step, given as the
    // orbit's radius in km, is set before anything is drawn.
    MarksRig(const std::string& name, Adapter a, double stationLonDeg = 0) : MapRig(name, a) {
        std::vector<datafiles::MapRun> runs;
        for (int row = 30; row <= 99; ++row) runs.push_back(run(row, 330, 560));
        runs.push_back(run(100, 32, 608));
        setUp(runs, 0, stationLonDeg);
        world.setFootprintStep(7000);
        world.drawMapScreen(false);
    }
    // This is the live framebuffer, not a snapshot. The tests copy it with const auto before
    // drawing; a reference kept instead would compare the picture with itself.
    const std::vector<std::uint8_t>& fb() const { return m.display.framebuffer(); }
};

// --- the toggle rules, through a one-pixel point (index 51) ---

struct ToggleCase {
    const char* name;
    Adapter adapter;
    bool erase;
    int before;  // pixel value under the point
    int after;
};

class ToggleRules : public testing::TestWithParam<ToggleCase> {};

TEST_P(ToggleRules, OnLandSeaAndAThirdColour) {
    const auto& c = GetParam();
    MarksRig r(std::string("toggle-") + c.name, c.adapter);
    // (300, 150) is open sea on either adapter, away from map lines, so the value under the point
    // is just what is put there.
    r.m.display.putPixel(300, 150, c.before);
    r.world.satOnMap = true;
    // plotPoint raises pointCount before storing, so 50 makes the point number 51, a
    // direction-line point.
    r.world.pointCount = 50;
    if (c.erase) {
        r.world.pointX[51] = 300;
        r.world.pointY[51] = 150;
        r.world.erasePoints(51, 51);
    } else {
        r.world.plotPoint(300, 150);
    }
    EXPECT_EQ(r.px(300, 150), c.after);
    EXPECT_EQ(r.px(301, 150), 0);  // direction-line points are one pixel wide
}

// A third colour is not kept: plotting turns 11 into 2, and erasing that 2 leaves 0. Land and sea
// come back, 0 to 2 to 0 and 2 to 0 to 2.
INSTANTIATE_TEST_SUITE_P(Marks, ToggleRules,
                         testing::Values(ToggleCase{"vgaPlotSea", Adapter::Vga, false, 0, 2},
                                         ToggleCase{"vgaPlotLand", Adapter::Vga, false, 2, 0},
                                         ToggleCase{"vgaPlotThird", Adapter::Vga, false, 11, 2},
                                         ToggleCase{"vgaEraseSea", Adapter::Vga, true, 0, 2},
                                         ToggleCase{"vgaEraseLand", Adapter::Vga, true, 2, 0},
                                         ToggleCase{"vgaEraseThird", Adapter::Vga, true, 11, 0},
                                         ToggleCase{"cgaPlotSea", Adapter::Cga, false, 0, 1},
                                         ToggleCase{"cgaPlotLand", Adapter::Cga, false, 1, 0},
                                         ToggleCase{"cgaEraseSea", Adapter::Cga, true, 0, 1},
                                         ToggleCase{"cgaEraseLand", Adapter::Cga, true, 1, 0}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST(ToggleRules, AMapColourBeyondTheSixteenStillTogglesBack) {
    MapRig r("toggle-colour18");
    r.setUp({run(150, 40, 600)}, 0, 0, 18);
    r.world.drawMapScreen(false);
    const auto before = r.m.display.framebuffer();
    // Colour 18 shows as 2, the value within sixteen. Compared with 18, the land pixel would count
    // as a third colour: plotting would leave 2 and erasing 0, a hole in the land.
    EXPECT_EQ(r.px(300, 300), 2);
    r.world.satOnMap = true;
    r.world.pointCount = 50;
    r.world.plotPoint(300, 300);
    EXPECT_EQ(r.px(300, 300), 0);
    r.world.erasePoints(51, 51);
    EXPECT_EQ(r.m.display.framebuffer(), before);
}

// --- mark and footprint ---

struct MarkCase {
    const char* name;
    Adapter adapter;
    double latDeg;
    double lonDeg;
};

class MarkRoundTrip : public testing::TestWithParam<MarkCase> {};

TEST_P(MarkRoundTrip, TakenAwayLeavesTheMapAsBefore) {
    const auto& c = GetParam();
    MarksRig r(std::string("mark-") + c.name, c.adapter);
    const auto before = r.fb();
    const auto p = subPoint(c.latDeg, c.lonDeg);
    r.world.drawSatelliteMark(p, true);
    r.world.drawFootprint(p);
    EXPECT_TRUE(r.world.satOnMap);
    EXPECT_GT(r.world.footprintCount, 40);
    EXPECT_NE(r.fb(), before);
    if (c.adapter == Adapter::Vga) {
        EXPECT_EQ(r.px(r.world.satX, r.world.satY - 5), 15);
    }
    // Taken off in the order opposite to the drawing: footprint dots first, then the background
    // saved under the mark.
    r.world.eraseFootprintAndMark();
    r.world.restoreMarkBackground();
    EXPECT_EQ(r.world.footprintCount, 0);
    EXPECT_EQ(r.fb(), before);
}

INSTANTIATE_TEST_SUITE_P(Marks, MarkRoundTrip,
                         testing::Values(MarkCase{"vgaOverLand", Adapter::Vga, 30, 60},
                                         MarkCase{"vgaOnEquator", Adapter::Vga, 0, -40},
                                         MarkCase{"vgaAtTheEdge", Adapter::Vga, 10, 179},
                                         MarkCase{"cgaOverLand", Adapter::Cga, 30, 60},
                                         MarkCase{"cgaAtTheEdge", Adapter::Cga, -20, -179}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST(SatelliteMark, NextMarkPutsTheBackgroundBackFirst) {
    MarksRig r("mark-next", Adapter::Vga);
    const auto before = r.fb();
    r.world.drawSatelliteMark(subPoint(20, 40), true);
    // 4 degrees are 6.4 pixels, so the two marks overlap. Were the first still there when the
    // second saved its background, the restore would bring part of it back.
    r.world.drawSatelliteMark(subPoint(20, 44), false);
    r.world.restoreMarkBackground();
    EXPECT_EQ(r.fb(), before);
}

TEST(SatelliteMark, CgaMarkIsAnXOfTwentyDots) {
    MarksRig r("mark-cga-x", Adapter::Cga);
    const auto before = r.fb();
    r.world.drawSatelliteMark(subPoint(-30, -60), true);
    int changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] != r.fb()[i];
    EXPECT_EQ(changed, 20);
    const int x = r.world.satX, y = r.world.satY;
    EXPECT_NE(r.px(x - 2, y - 1), before[static_cast<std::size_t>((y - 1) * 640 + x - 2)]);
    EXPECT_EQ(r.px(x, y), before[static_cast<std::size_t>(y * 640 + x)]);  // open centre
}

TEST(SatelliteMark, BeyondSeventyFiveDegreesShowsUlkonaNoMarkAndTheArcOfTheFootprint) {
    MarksRig r("mark-off", Adapter::Vga);
    const auto before = r.fb();
    const auto p = subPoint(80, 10);
    r.world.pointCount = 150;
    r.world.drawSatelliteMark(p, true);
    r.world.drawFootprint(p);
    // With the satellite off the map, plotPoint must leave pointCount as it is, which is checked
    // below.
    r.world.plotPoint(r.world.satX, r.world.satY);
    EXPECT_EQ(r.m.display.rowText(24).substr(5, 6), "ULKONA");
    EXPECT_FALSE(r.world.satOnMap);
    EXPECT_FALSE(r.world.satMarkSaved);
    // A footprint radius of 27 degrees at 800 km reaches down to 53 north, so an arc is left
    // although the mark is not.
    EXPECT_GT(r.world.footprintCount, 10);
    for (int i = 1; i <= r.world.footprintCount; ++i)
        EXPECT_GT(r.world.footprintY[static_cast<std::size_t>(i)], 200 - 150) << i;
    EXPECT_EQ(r.world.pointCount, 150);
    r.world.eraseFootprintAndMark();
    r.world.drawSatelliteMark(subPoint(10, 10), true);
    EXPECT_EQ(r.m.display.rowText(24).substr(5, 6), "      ");
    r.world.restoreMarkBackground();
    EXPECT_EQ(r.fb(), before);
}

TEST(Footprint, CrossingTheSideEdgeWrapsOnce) {
    MarksRig r("fp-edge", Adapter::Vga);
    // At 1500 km the radius is about 36 degrees, or 57 columns. The centre stands near column 605,
    // so the east half passes 608 and comes in from 32 on.
    const auto p = subPoint(0, 178, 1500);
    r.world.drawSatelliteMark(p, true);
    r.world.drawFootprint(p);
    int west = 0, east = 0;
    for (int i = 1; i <= r.world.footprintCount; ++i) {
        const int x = r.world.footprintX[static_cast<std::size_t>(i)];
        ASSERT_GE(x, 32);
        ASSERT_LE(x, 608);
        west += x < 200;
        east += x > 440;
    }
    EXPECT_GT(west, 10);
    EXPECT_GT(east, 10);
}

TEST(Footprint, NearAPoleIsAnOpenArc) {
    MarksRig r("fp-pole", Adapter::Vga);
    // Takes its own drawing off again, so the second call starts from the empty map. top begins at
    // 1000, below the last screen row, and so takes the first dot's y.
    auto countAt = [&r](double lat) {
        const auto p = subPoint(lat, 0);
        r.world.drawSatelliteMark(p, true);
        r.world.drawFootprint(p);
        int top = 1000;
        for (int i = 1; i <= r.world.footprintCount; ++i)
            top = std::min(top, r.world.footprintY[static_cast<std::size_t>(i)]);
        const int n = r.world.footprintCount;
        r.world.eraseFootprintAndMark();
        return std::pair{n, top};
    };
    const auto [fullCount, fullTop] = countAt(0);
    // From 70 north the circle runs over the pole; what is left lies between 43 and 75 degrees.
    // The top dot must come within 3 degrees of 75, y 50 to 56.
    const auto [arcCount, arcTop] = countAt(70);
    EXPECT_LT(arcCount, fullCount - 10);  // the dots beyond 75 degrees are left out
    EXPECT_GE(arcTop, 200 - 150);         // nothing north of 75 degrees
    EXPECT_LE(arcTop, 200 - 144);
    EXPECT_NEAR(fullTop, 200 - 2 * 27, 1);  // 800 km: 27 degrees of footprint radius
}

TEST(Footprint, HasAboutRootADotsAndStopsAtFiveHundred) {
    MarksRig r("fp-count", Adapter::Vga);
    const auto before = r.fb();
    // subPoint wants the height, so the earth's radius is taken off; the root of the 7000 km step
    // is 83.7, hence about 84 dots.
    auto p = subPoint(0, -60, 7000 - 6378.16);
    r.world.drawSatelliteMark(p, true);
    r.world.drawFootprint(p);
    EXPECT_NEAR(r.world.footprintCount, 84, 4);
    r.world.eraseFootprintAndMark();
    // A step for a million-km orbit asks for a thousand dots; 500 are kept.
    r.world.setFootprintStep(1e6);
    // The height sets only how wide the circle is, about 80 degrees here; the number of dots comes
    // from the step, whose root is 1000.
    r.world.drawFootprint(subPoint(0, -60, 30000));
    EXPECT_EQ(r.world.footprintCount, 500);
    r.world.eraseFootprintAndMark();
    r.world.restoreMarkBackground();
    EXPECT_EQ(r.fb(), before);
}

TEST(Footprint, AcrossAPoleTheFarPointIsOneDot) {
    // The circle reaches over the south pole; at the far side both mirror dots of
    // the last azimuth fall on the same column once wrapped onto the map.
    MarksRig r("fp-far-point", Adapter::Vga);
    const auto before = r.fb();
    r.world.setFootprintStep(26000);
    // The radius is acos(6378.16 / 26000), about 76 degrees: 16 to the pole and 60 beyond, to
    // about 30 south. The far point lies on longitude 0, reached as -360 from one side and 0 from
    // the other, and both give column 320.
    const auto p = subPoint(-74, -180, 26000 - 6378.16);
    r.world.drawSatelliteMark(p, true);
    r.world.drawFootprint(p);
    std::set<std::pair<int, int>> dots;
    for (int i = 1; i <= r.world.footprintCount; ++i) {
        const auto n = static_cast<std::size_t>(i);
        const int x = r.world.footprintX[n], y = r.world.footprintY[n];
        // A dot toggled twice would vanish from the screen while still counting in the arrays,
        // hence both the check for doubles and the one for a changed pixel.
        EXPECT_TRUE(dots.insert({x, y}).second) << "dot " << i << " at " << x << "," << y;
        EXPECT_NE(r.px(x, y), before[static_cast<std::size_t>(y * 640 + x)]) << x << "," << y;
    }
    r.world.eraseFootprintAndMark();
    r.world.restoreMarkBackground();
    EXPECT_EQ(r.fb(), before);
}

// Steps 17 to 19 of a tracking pass, again and again, with a satellite at 80 N
// seen from Helsinki: the mark and footprint are drawn once, and the direction
// line drawn after that stays.
struct PolarCase {
    const char* name;
    double heightKm;
    bool dotsOnMap;  // the footprint reaches south of 75 degrees
};

class PolarSatellite : public ::testing::TestWithParam<PolarCase> {};

TEST_P(PolarSatellite, IsDrawnOnceAndKeepsTheDirectionLine) {
    const PolarCase& c = GetParam();
    MapRig r(std::string("polar-") + c.name, Adapter::Vga);
    r.setUp({run(60, 300, 400), run(100, 32, 608)}, 60.17, 24.94);
    r.world.drawMapScreen(false);
    r.world.setFootprintStep(6378.16 + c.heightKm);
    r.world.forgetFootprint();
    const auto p = subPoint(80, 30, c.heightKm);
    int redraws = 0;
    for (int pass = 1; pass <= 5; ++pass) {
        r.world.dirLineAzimuth = 5;
        r.world.updateDirectionLine();
        // The flag is asked and not footprintCount: at 20 km the footprint has no dots on the map,
        // and a count of 0 would bring a redraw in each pass.
        if (!r.world.footprintDrawn) {
            r.world.eraseFootprintAndMark();
            r.world.drawSatelliteMark(p, true);
            r.world.drawFootprint(p);
            ++redraws;
        }
        // In the first pass the mark is drawn after the line and takes it off, so the line is
        // expected from the second pass on.
        if (pass > 1) {
            EXPECT_GT(r.world.dirLineLast, 60) << "pass " << pass;
        }
    }
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(r.m.display.rowText(24).substr(5, 6), "ULKONA");
    EXPECT_EQ(r.world.footprintCount > 0, c.dotsOnMap);
}

// At 20 km the radius is about 4.5 degrees, so the circle ends at 75.5 north, just off the map.
INSTANTIATE_TEST_SUITE_P(Marks, PolarSatellite,
                         ::testing::Values(PolarCase{"Leo800km", 800, true},
                                           PolarCase{"Low20km", 20, false}),
                         [](const ::testing::TestParamInfo<PolarCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(Footprint, NothingWhileTheSearchRuns) {
    MarksRig r("fp-search", Adapter::Vga);
    const auto before = r.fb();
    r.marksEnabled = false;
    const auto p = subPoint(10, 10);
    r.world.drawSatelliteMark(p, true);
    r.world.drawFootprint(p);
    EXPECT_EQ(r.world.footprintCount, 0);
    EXPECT_EQ(r.fb(), before);
}

// --- ground track and elevation markers ---

TEST(SatelliteMark, TheSearchsFlagTurnsTheMarksOffAndOnAgain) {
    MarksRig r("one-flag", Adapter::Vga);
    orbit::PassSearch search;
    map::WorldMap w(r.m, search.marksEnabled);
    w.setStation(map::StationPosition{});
    w.readMapFile();
    w.setGraphics(pc::Adapter::Vga, 2);
    w.setFootprintStep(7000);
    w.drawMapScreen(false);
    const auto before = r.fb();

    search.startPassSearch(orbit::TimeKeeper{});
    w.pointCount = 150;
    for (int i = 0; i < 20; ++i) w.mapTrackUpdate(subPoint(10, 3 * i), true);
    const auto p = subPoint(10, 0);
    w.drawSatelliteMark(p, true);
    w.drawFootprint(p);
    EXPECT_FALSE(w.satMarkSaved);
    EXPECT_EQ(w.footprintCount, 0);

    search.enableMarks();  // the first tracking pass after the search
    w.drawSatelliteMark(p, true);
    w.drawFootprint(p);
    EXPECT_TRUE(w.satMarkSaved);
    EXPECT_GT(w.footprintCount, 50);
    w.eraseFootprintAndMark();
    w.restoreMarkBackground();
    w.erasePoints(151, w.trackLast);
    EXPECT_EQ(r.fb(), before);
}

TEST(GroundTrack, ErasedTwiceIsDrawnAgain) {
    for (Adapter a : {Adapter::Vga, Adapter::Cga}) {
        MarksRig r(a == Adapter::Vga ? "track-vga" : "track-cga", a, 100);
        const auto before = r.fb();
        r.world.pointCount = 150;
        for (int i = 0; i < 120; ++i)
            r.world.mapTrackUpdate(subPoint(50 * std::sin(i / 20.0), -180 + 3 * i), true);
        EXPECT_EQ(r.world.trackLast, 270);
        for (int i = 151; i <= 270; ++i) {
            ASSERT_GE(r.world.pointX[static_cast<std::size_t>(i)], 32);
            ASSERT_LE(r.world.pointX[static_cast<std::size_t>(i)], 608);
        }
        const auto withTrack = r.fb();
        r.world.erasePoints(151, r.world.trackLast);
        EXPECT_EQ(r.world.trackLast, 0);
        EXPECT_EQ(r.fb(), before);
        // Erasing set trackLast to 0 but left the coordinates in the arrays; putting the old end
        // back lets redrawTrack plot the same points.
        r.world.trackLast = 270;
        r.world.redrawTrack();
        EXPECT_EQ(r.world.trackLast, 270);
        EXPECT_EQ(r.fb(), withTrack);
    }
}

TEST(GroundTrack, MapDrawnAgainDuringASearchKeepsTheTrackGoing) {
    MarksRig r("track-redraw", Adapter::Vga);
    r.world.pointCount = 150;
    const auto track = maptest::groundTrackPoints(65, 14, 0, 80);
    for (int i = 0; i < 40; ++i) r.world.mapTrackUpdate(track[static_cast<std::size_t>(i)], true);
    r.world.drawMapScreen(false);  // back from the table viewer
    r.world.redrawTrack();
    // Had the redraw lost the count, new points would overwrite stored ones; 40 points more must
    // give 230, not 190.
    EXPECT_EQ(r.world.pointCount, 190);
    for (int i = 40; i < 80; ++i) r.world.mapTrackUpdate(track[static_cast<std::size_t>(i)], true);
    EXPECT_EQ(r.world.trackLast, 230);
}

TEST(MapDrawnAgain, MarksOfTheClosedPictureLeaveNoGhosts) {
    for (Adapter a : {Adapter::Vga, Adapter::Cga}) {
        MarksRig r(a == Adapter::Vga ? "again-vga" : "again-cga", a);
        auto& w = r.world;
        const auto p1 = subPoint(30, 60);
        w.drawSatelliteMark(p1, true);
        w.drawFootprint(p1);
        w.drawElevationMarker(map::WorldMap::satelliteMarkerX, map::WorldMap::satelliteMarkerStart,
                              map::WorldMap::satelliteMarkerLast, 30);
        w.dirLineAzimuth = 120;
        w.updateDirectionLine();
        // The table viewer: the line comes off, the graphics close, the map is drawn again.
        w.erasePoints(51, w.dirLineLast);
        r.m.display.closeGraphics();
        // drawMapScreen has to forget the marks, markers and line of the closed picture: erasing
        // them later by their old places would toggle dots into the fresh one.
        w.drawMapScreen(false);
        const auto fresh = r.fb();

        // The next pass of the cycle: elevation marker, line, and the mark and
        // footprint drawn without erasing first, as after the viewer.
        w.eraseElevationMarkers();
        w.drawElevationMarker(map::WorldMap::satelliteMarkerX, map::WorldMap::satelliteMarkerStart,
                              map::WorldMap::satelliteMarkerLast, 31);
        w.updateDirectionLine();
        EXPECT_GT(w.dirLineLast, 100) << "the line is back at the same azimuth";
        const auto p2 = subPoint(31, 62);
        if (w.footprintCount == 0) {  // the cycle's redraw when no footprint is drawn
            w.eraseFootprintAndMark();
            w.drawSatelliteMark(p2, true);
            w.drawFootprint(p2);
        }
        w.drawSatelliteMark(p2, true);
        w.drawFootprint(p2);

        // Everything taken off again leaves the fresh map.
        w.eraseFootprintAndMark();
        w.restoreMarkBackground();
        w.eraseElevationMarkers();
        // Nothing above erased the line by name: drawing the mark did it.
        EXPECT_EQ(w.dirLineLast, 0);
        EXPECT_TRUE(r.fb() == fresh);
    }
}

TEST(GroundTrack, RestartsAfterTwoThousandPoints) {
    MarksRig r("track-restart", Adapter::Vga);
    const auto before = r.fb();
    r.world.satOnMap = true;
    r.world.pointCount = 150;
    // 1850 points fill 151 to 2000. They run in rows of 560 columns, 3 rows apart, so no pixel is
    // toggled twice.
    for (int i = 0; i < 1850; ++i) r.world.plotPoint(40 + i % 560, 60 + i / 560 * 3);
    EXPECT_EQ(r.world.trackLast, 2000);
    // One point more finds the track at its limit: the track is erased, the count goes back to 150
    // and the point itself is not drawn.
    r.world.plotPoint(300, 300);
    EXPECT_EQ(r.world.pointCount, 150);
    EXPECT_EQ(r.world.trackLast, 0);
    EXPECT_EQ(r.fb(), before);
}

TEST(ElevationMarkers, TwoColumnsOfThreeDotsOnTheScale) {
    MarksRig r("elev", Adapter::Vga);
    const auto before = r.fb();
    r.world.drawElevationMarker(map::WorldMap::satelliteMarkerX,
                                map::WorldMap::satelliteMarkerStart,
                                map::WorldMap::satelliteMarkerLast, 30);
    EXPECT_TRUE(r.world.elevMarker2Drawn);
    EXPECT_EQ(r.world.pointCount, 12);
    // y = nearest(200 - 0.6 * 2 * 30 + 1) = 165; columns 26 and 28, two pixels each.
    for (int x = 26; x <= 29; ++x)
        for (int y = 163; y <= 165; ++y) EXPECT_EQ(r.px(x, y), 2) << x << "," << y;
    EXPECT_EQ(r.px(26, 162), 0);
    // The two markers have separate places and flags, and one erase call takes off both.
    r.world.drawElevationMarker(map::WorldMap::antennaMarkerX, map::WorldMap::antennaMarkerStart,
                                map::WorldMap::antennaMarkerLast, -10);
    EXPECT_TRUE(r.world.elevMarker1Drawn);
    EXPECT_EQ(r.px(21, 212), 2);  // y = nearest(200 + 12 + 1) = 213, dots 211..213
    r.world.eraseElevationMarkers();
    EXPECT_FALSE(r.world.elevMarker1Drawn);
    EXPECT_FALSE(r.world.elevMarker2Drawn);
    EXPECT_EQ(r.fb(), before);
}

}  // namespace
