/*
 * Checks how the map file becomes line segments, how the screen is drawn from them on VGA and CGA,
 * and how the station is marked. Data goes from runs in a file, through a shift by the station's
 * longitude and a split at the edges, to segments that drawMapScreen paints. Land rows count 200
 * lines with the equator at 100; VGA doubles them and CGA uses them as they are. The equator, the
 * meridians and the CGA cross are drawn by toggling pixels, so the order and number of drawings
 * matter.
 */
#include <gtest/gtest.h>

#include "MapTestSupport.hpp"
#include "base/Cp437.hpp"

namespace {

using datafiles::MapRun;
using map::MapSegment;
using maptest::MapRig;
using maptest::run;
using pc::Adapter;

// Runs as they stand in the file and the segments expected from them, in order. A run is a row, a
// first column and a last one.
struct SplitCase {
    const char* name;
    double stationLonDeg;
    std::vector<MapRun> runs;
    std::vector<MapSegment> expected;
};

class RunSplitting : public testing::TestWithParam<SplitCase> {};

// The map is 576 pixels wide, from column 32 to 608, and 360 degrees make 1.6 pixels each. A run
// shifted wholly past one edge comes in at the other: 100 - 160 = -60 becomes 516.
TEST_P(RunSplitting, ShiftsAndSplitsAtTheMapEdges) {
    const auto& c = GetParam();
    MapRig rig(std::string("split-") + c.name);
    rig.setUp(c.runs, 0, c.stationLonDeg);
    // A run over an edge gives two segments: 150 to 250 shifted by -160 is -10 to 90, drawn as 32
    // to 90 and 566 to 608. One that just touches the edge gives the same segment twice, and a run
    // outside the frame gives none.
    EXPECT_EQ(rig.world.segments, c.expected);
    EXPECT_EQ(rig.world.segmentCount, static_cast<int>(c.expected.size()));
    // Reading prepares the segments but does not put the map on the screen.
    EXPECT_FALSE(rig.world.mapScreenOn);
}

// Longitude +100 shifts by -160 pixels, -100 by +160.
INSTANTIATE_TEST_SUITE_P(
    MapFile, RunSplitting,
    testing::Values(
        SplitCase{
            "noShift", 0, {run(100, 40, 60), run(20, 32, 608)}, {{100, 40, 60}, {20, 32, 608}}},
        SplitCase{"westRunMovesRight", 100, {run(50, 100, 150)}, {{50, 516, 566}}},
        SplitCase{"crossesLeftEdge", 100, {run(50, 150, 250)}, {{50, 32, 90}, {50, 566, 608}}},
        SplitCase{"startsOnLeftEdge", 100, {run(50, 192, 260)}, {{50, 32, 100}, {50, 32, 100}}},
        SplitCase{"insideNegative", 100, {run(50, 300, 400)}, {{50, 140, 240}}},
        SplitCase{"eastRunMovesLeft", -100, {run(60, 500, 560)}, {{60, 84, 144}}},
        SplitCase{"crossesRightEdge", -100, {run(60, 400, 500)}, {{60, 560, 608}, {60, 32, 84}}},
        SplitCase{"endsOnRightEdge", -100, {run(60, 400, 448)}, {{60, 560, 608}, {60, 560, 608}}},
        SplitCase{"insidePositive", -100, {run(60, 100, 200)}, {{60, 260, 360}}},
        SplitCase{"offTheGridLeftOut", 0, {run(10, 0, 20), run(11, 40, 41)}, {{11, 40, 41}}}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

// The stop is an orderly one: a message, a bell and exit code 0, so the exit code alone does not
// tell that the map was missing.
TEST(MapFile, MissingFileStopsWithItsMessage) {
    MapRig rig("missing");
    try {
        rig.world.readMapFile();
        FAIL() << "the program went on without its map";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(rig.m.display.rowText(12).substr(9, 35), "Karttatiedosto KARPISTE.DTA puuttuu");
    EXPECT_EQ(rig.m.display.whereY(), 24);
    EXPECT_GE(rig.m.speaker.bellCount(), 1u);
}

// A file of more runs than any map has is refused with the same screen, before
// anything is read into memory (a sparse file may claim gigabytes).
class OversizedMapFile : public ::testing::TestWithParam<std::uintmax_t> {};

TEST_P(OversizedMapFile, StopsWithTheMissingFileMessage) {
    MapRig rig("oversized");
    maptest::writeMapFile(rig.dir, {run(50, 100, 200)});
    // Growing the file adds zeros without writing them, so even the huge case takes little room
    // where the file system keeps sparse files.
    std::filesystem::resize_file(rig.dir / "KARPISTE.DTA", GetParam() * MapRun::size);
    try {
        rig.world.readMapFile();
        FAIL() << "the program went on with an impossible map";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(rig.m.display.rowText(12).substr(9, 35), "Karttatiedosto KARPISTE.DTA puuttuu");
    // Zero capacity is stricter than an empty list: it shows that no room was set aside for the
    // claimed number of runs.
    EXPECT_EQ(rig.world.segments.capacity(), 0u);
}

// One run over the limit tests the boundary. 1 << 31 runs no longer fit a signed 32-bit count,
// which is why the shift is done on a uintmax_t.
INSTANTIATE_TEST_SUITE_P(Sizes, OversizedMapFile,
                         ::testing::Values(map::WorldMap::maxMapRuns + 1, std::uintmax_t{1} << 31),
                         [](const ::testing::TestParamInfo<std::uintmax_t>& p) {
                             return p.index == 0 ? std::string("OneRunTooMany")
                                                 : std::string("SixteenGigabytes");
                         });

// The limit itself is still allowed; only the first run is real.
TEST(MapFile, TheLargestMapIsRead) {
    MapRig rig("largest");
    maptest::writeMapFile(rig.dir, {run(50, 100, 200)});
    std::filesystem::resize_file(rig.dir / "KARPISTE.DTA",
                                 map::WorldMap::maxMapRuns * MapRun::size);
    rig.world.readMapFile();
    EXPECT_EQ(rig.world.segmentCount, 1);  // the zero runs lie off the grid
}

// Lays 2000 short runs in columns of 140 rows, 4 pixels apart so that none overlap. The last,
// number 1999, is at row 30 + 39 = 69 and column 40 + 14 * 4 = 96.
TEST(MapFile, MoreRunsThanTheNominalTableAreAllDrawn) {
    std::vector<MapRun> runs;
    for (int i = 0; i < 2000; ++i)
        runs.push_back(run(30 + i % 140, 40 + i / 140 * 4, 41 + i / 140 * 4));
    MapRig rig("large");
    rig.setUp(runs);
    ASSERT_EQ(rig.world.segmentCount, 2000);
    rig.world.drawMapScreen(false);
    // Looks at the end of the list, as a drawing loop that stopped early would miss this one
    // first. 2 * row + 1 is the lower of its two VGA lines.
    const auto& last = rig.world.segments.back();
    EXPECT_EQ(rig.px(last.xEnd, 2 * last.row + 1), 2);
}

// --- the map screen ---

struct ScreenRig : MapRig {
    ScreenRig(const std::string& name, Adapter a, double lonDeg) : MapRig(name, a) {
        // Land on the equator from x 60 to 120 of the unshifted frame.
        setUp({run(100, 60, 120), run(40, 300, 340)}, 0, lonDeg);
        world.drawMapScreen(false);
    }
};

TEST(MapScreen, VgaFrameLinesAndLand) {
    ScreenRig r("vga-frame", Adapter::Vga, 0);
    EXPECT_EQ(r.m.display.paletteRgb(0), pc::Display::defaultRgb(1));  // blue sea
    EXPECT_EQ(r.px(20, 48), 11);
    EXPECT_EQ(r.px(620, 364), 11);
    EXPECT_EQ(r.px(610, 100), 11);
    EXPECT_EQ(r.px(400, 352), 11);  // inner bottom line
    EXPECT_EQ(r.px(25, 92), 11);    // elevation scale line
    // The scale spans 54 degrees either way: 200 - 108 = 92 to 200 + 108 = 308, and 310 is already
    // below it.
    EXPECT_EQ(r.px(25, 308), 11);
    EXPECT_EQ(r.px(25, 310), 0);
    EXPECT_EQ(r.px(310, 80), 2);  // land row 40 doubled: 80 and 81
    EXPECT_EQ(r.px(330, 81), 2);
    EXPECT_EQ(r.px(330, 82), 0);
    EXPECT_TRUE(r.world.mapScreenOn);
}

TEST(MapScreen, VgaEquatorAndMeridiansAreToggled) {
    ScreenRig r("vga-lines", Adapter::Vga, 0);
    EXPECT_EQ(r.px(200, 200), 2);  // sea becomes land colour
    EXPECT_EQ(r.px(90, 200), 0);   // land becomes sea
    EXPECT_EQ(r.px(90, 201), 2);
    // Toggling is not an exclusive or: that would turn frame colour 11 into 9. Whatever is not
    // land becomes land colour.
    EXPECT_EQ(r.px(30, 200), 2);   // the frame pixel at the end of the equator too
    EXPECT_EQ(r.px(320, 60), 2);   // Greenwich in the middle
    EXPECT_EQ(r.px(320, 200), 0);  // crossing the equator: toggled twice
    EXPECT_EQ(r.px(320, 80), 0);   // through land row 40
    // The antimeridian would fall on the edge columns 608 and 32, where it is left out.
    EXPECT_EQ(r.px(608, 60), 0);   // no antimeridian for a station at Greenwich
    EXPECT_EQ(r.px(32, 60), 0);
}

TEST(MapScreen, AntimeridianIsDottedAfterAShift) {
    ScreenRig r("vga-anti", Adapter::Vga, 100);
    EXPECT_EQ(r.px(160, 60), 2);  // Greenwich at 320 - 160
    EXPECT_EQ(r.px(448, 60), 2);  // 160 + 288, rows that are multiples of 4
    EXPECT_EQ(r.px(448, 61), 0);
    EXPECT_EQ(r.px(448, 62), 0);
    EXPECT_EQ(r.px(448, 64), 2);
    // The other direction needs the wrap: half a turn right of Greenwich lies beyond 608 and must
    // come back by 576.
    ScreenRig west("vga-anti-west", Adapter::Vga, -100);
    EXPECT_EQ(west.px(480, 60), 2);  // Greenwich at 480; 480 + 288 - 576 = 192
    EXPECT_EQ(west.px(192, 60), 2);
    EXPECT_EQ(west.px(192, 62), 0);
}

TEST(MapScreen, ScaleTicksAreTwoPixelsWideOnVga) {
    ScreenRig r("vga-ticks", Adapter::Vga, 0);
    // Steps through 19 marks, one every 6 rows. Each is two dots, doubled in width on VGA to fill
    // columns 16 to 19, but still one line high.
    for (int k = -54; k <= 54; k += 6) {
        const int y = 200 + 2 * k;
        for (int x = 16; x <= 19; ++x) EXPECT_EQ(r.px(x, y), 2) << x << "," << y;
        EXPECT_EQ(r.px(16, y + 1), 0);
    }
    EXPECT_EQ(r.px(20, 200), 11);
}

TEST(MapScreen, CgaUsesSingleRowsAndOneColour) {
    ScreenRig r("cga", Adapter::Cga, 0);
    // Colour 1 is redefined, so land, frame and lines all share the map colour, while the sea
    // stays black.
    EXPECT_EQ(r.m.display.paletteRgb(1),
              pc::Display::defaultRgb(2));  // land in the map colour
    EXPECT_EQ(r.m.display.paletteRgb(0), pc::Display::defaultRgb(0));
    EXPECT_EQ(r.px(20, 24), 1);
    EXPECT_EQ(r.px(620, 182), 1);
    EXPECT_EQ(r.px(25, 46), 1);
    EXPECT_EQ(r.px(330, 40), 1);  // land row 40, not doubled
    EXPECT_EQ(r.px(330, 41), 0);
    EXPECT_EQ(r.px(200, 100), 1);  // equator
    // Land at the equator turns to sea here as well, at row 100 and not 200.
    EXPECT_EQ(r.px(90, 100), 0);
    EXPECT_EQ(r.px(320, 30), 1);  // Greenwich
    EXPECT_EQ(r.px(16, 46), 1);   // ticks one pixel wide
    EXPECT_EQ(r.px(17, 46), 0);
    EXPECT_EQ(r.px(18, 46), 1);
}

TEST(MapScreen, TitleLineInRealTimeAndTestMode) {
    ScreenRig r("title", Adapter::Vga, 0);
    EXPECT_EQ(r.m.display.rowText(23).substr(51, 22), "ORBIKON QQ0QQ 08.03.94");
    r.world.drawMapScreen(true);
    // The test title starts four columns further left and is padded with blanks, so it covers the
    // whole width of the live one.
    EXPECT_EQ(r.m.display.rowText(23).substr(47, 29), "    TESTI     QQ0QQ 08.03.94 ");
}

// Parts of the map are kept aside so that text written over them can be taken away without
// redrawing the land.
TEST(MapScreen, StripsAreSavedOnceAndPutBack) {
    for (Adapter a : {Adapter::Vga, Adapter::Cga}) {
        ScreenRig r(a == Adapter::Vga ? "strips-vga" : "strips-cga", a, 0);
        // Turns map rows into screen lines, so the same row numbers serve both adapters.
        const int s = r.world.geometry.graphicsScale;
        const auto clean = r.m.display.framebuffer();
        auto& d = r.m.display;
        d.setColor(14);
        // Soils the area at seven heights; restoring all three strips has to remove every line.
        for (int y : {104, 113, 122, 128, 146, 152, 170}) d.line(30, y * s, 220, y * s);
        for (int n = 1; n <= 3; ++n) r.world.restoreMapStrip(n);
        EXPECT_EQ(d.framebuffer(), clean);
        // Drawn again (after the table viewer): the strips are not taken again.
        d.setColor(14);
        d.line(30, 110 * s, 220, 110 * s);
        r.world.drawMapScreen(false);
        d.line(40, 112 * s, 200, 112 * s);
        r.world.restoreMapStrip(1);
        EXPECT_EQ(d.framebuffer(), clean);
    }
}

// A station on Greenwich at a latitude in degrees.
map::StationPosition stationAtLatitude(double latDeg) {
    // The longitude keeps its default. Callers draw the map first and set this station afterwards,
    // which works because only the latitude changes and the land needs no new shift.
    map::StationPosition s;
    s.latitude = latDeg / map::degreesPerRadian;
    s.sinLatitude = std::sin(s.latitude);
    s.cosLatitude = std::cos(s.latitude);
    return s;
}

TEST(StationMarker, VgaDiscAndCgaDottedCross) {
    ScreenRig v("marker-vga", Adapter::Vga, 0);
    const map::StationPosition s = stationAtLatitude(50);
    v.world.setStation(s);
    v.world.drawStationMarker();
    EXPECT_TRUE(v.world.stationMarkerDone);
    EXPECT_EQ(v.world.stationX, 320);
    // 200 - 2 * 50 = 100, and half of that on CGA.
    EXPECT_EQ(v.world.stationY, 100);
    EXPECT_EQ(v.px(320, 100), 12);
    EXPECT_EQ(v.px(325, 100), 12);
    EXPECT_EQ(v.px(320, 106), 2);  // Greenwich below the disc

    ScreenRig c("marker-cga", Adapter::Cga, 0);
    c.world.setStation(s);
    const auto before = c.m.display.framebuffer();
    c.world.drawStationMarker();
    EXPECT_EQ(c.world.stationY, 50);
    // The arms run in steps of two pixels with a gap round the centre: x0 - 17 to x0 - 3 on the
    // left and x0 + 4 to x0 + 18 on the right.
    EXPECT_EQ(c.px(303, 50), 1);  // x0 - 17
    EXPECT_EQ(c.px(317, 50), 1);  // x0 - 3
    EXPECT_EQ(c.px(318, 50), 0);
    EXPECT_EQ(c.px(324, 50), 1);  // x0 + 4
    EXPECT_EQ(c.px(338, 50), 1);
    EXPECT_EQ(c.px(340, 50), 0);
    EXPECT_EQ(c.px(320, 44), 0);  // on Greenwich: toggled back to sea
    EXPECT_EQ(c.px(320, 57), 0);  // y0 + 7
    EXPECT_EQ(c.px(320, 58), 1);
    EXPECT_EQ(c.px(320, 50), 1);  // the centre is left alone
    c.world.drawStationMarker();  // toggled: drawn twice is gone
    EXPECT_EQ(c.m.display.framebuffer(), before);
}

// At 80 degrees the row would be 200 - 160 = 40, above the line of 75 degrees at 50, so a message
// takes the place of the marker.
TEST(StationMarker, BeyondSeventyFiveDegreesIsOffTheMap) {
    ScreenRig r("marker-off", Adapter::Vga, 0);
    const map::StationPosition s = stationAtLatitude(80);
    r.world.setStation(s);
    const auto before = r.m.display.framebuffer();
    r.world.drawStationMarker();
    // The flag must stay false: the fixed items are redrawn later and have to know that there is
    // no marker to repeat.
    EXPECT_FALSE(r.world.stationMarkerDone);
    EXPECT_EQ(r.m.display.rowText(18).substr(5, 15), "Ulkona kartalta");
    r.world.drawFixedMapItems(false);  // no disc drawn for it in the corner
    EXPECT_EQ(r.px(0, 0), before[0]);
}

}  // namespace
