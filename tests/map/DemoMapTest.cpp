// The map screen drawn from the demo station's map file (written by the data
// tool into the build tree): land where land is, the station in the middle, and
// pictures of the VGA and CGA screens to look at (map-vga.png, map-cga.png in the
// test's working directory).

#include <gtest/gtest.h>

#include <filesystem>

#include "MapTestSupport.hpp"
#include "pc/ScreenPng.hpp"

namespace {

using pc::Adapter;

// Relative to the working directory, so the test finds the map only when started from a folder
// beside demo-station.
std::filesystem::path demoMapFile() {
    return std::filesystem::current_path() / ".." / "demo-station" / "KARPISTE.DTA";
}

class DemoMap : public testing::TestWithParam<Adapter> {};

// Runs the whole drawing sequence once for each adapter. The checks are coarse; the picture
// written at the end is there for the eye.
TEST_P(DemoMap, LandWhereLandIsAndTheStationInTheMiddle) {
    if (!std::filesystem::exists(demoMapFile())) GTEST_SKIP() << "no demo map in " << demoMapFile();
    const Adapter a = GetParam();
    const bool vga = a == Adapter::Vga;
    maptest::MapRig r(vga ? "demo-vga" : "demo-cga", a);
    std::filesystem::copy_file(demoMapFile(), r.dir / "KARPISTE.DTA");
    map::StationPosition helsinki;
    // Angles go in as radians, 60.2 degrees being about 1.051. The sine and cosine are stored
    // beside the latitude and have to be filled in from the same value.
    helsinki.latitude = 60.2 / map::degreesPerRadian;
    helsinki.longitudeDeg = 25;
    helsinki.longitude = 25 / map::degreesPerRadian;
    helsinki.sinLatitude = std::sin(helsinki.latitude);
    helsinki.cosLatitude = std::cos(helsinki.latitude);
    auto& w = r.world;
    // The station comes before the map file because the land is shifted to put its longitude in
    // the middle.
    w.setStation(helsinki);
    w.readMapFile();
    w.setGraphics(vga ? pc::Adapter::Vga : pc::Adapter::Cga, 2);
    w.drawMapScreen(false);

    // VGA paints land in the map colour 2 itself; CGA has one drawing colour, 1, whose palette
    // entry is set to the map colour.
    const int land = vga ? 2 : 1;
    struct Place {
        const char* name;
        double lat, lon;
        bool isLand;
    };
    // All lie off the equator, Greenwich and the antimeridian, where toggled pixels would turn
    // land into sea and the other way round.
    const Place places[] = {{"Sahara", 23, 10, true},          {"Siberia", 62, 100, true},
                            {"Brazil", -10, -50, true},        {"Australia", -25, 135, true},
                            {"North America", 45, -100, true}, {"Pacific", 5, -140, false},
                            {"Atlantic", 30, -40, false},      {"Indian Ocean", -30, 80, false}};
    for (const auto& p : places) {
        // The scale is 1.6 pixels a degree from the station: the Sahara point is 15 degrees west
        // of it, so x is about 320 - 24 = 296.
        const int x = w.geometry.placeX(p.lon / map::degreesPerRadian);
        const int y = w.geometry.placeY(p.lat / map::degreesPerRadian);
        EXPECT_EQ(r.px(x, y) == land, p.isLand) << p.name << " at " << x << "," << y;
    }

    w.drawStationMarker();
    EXPECT_EQ(w.stationX, 320);
    // The CGA marker is a cross that leaves its centre alone, so only the VGA disc can be checked
    // here.
    if (vga) {
        EXPECT_EQ(r.px(320, w.stationY), 12);
    }

    // One pass of the tracking cycle after a search: track, markers, line, mark.
    w.pointCount = 150;
    r.marksEnabled = false;
    for (const auto& p : maptest::groundTrackPoints(98, 14.2, 1.3, 150)) w.mapTrackUpdate(p, true);
    r.marksEnabled = true;
    EXPECT_GT(w.trackLast, 250);
    w.eraseElevationMarkers();
    w.drawElevationMarker(map::WorldMap::satelliteMarkerX, map::WorldMap::satelliteMarkerStart,
                          map::WorldMap::satelliteMarkerLast, 23);
    w.setFootprintStep(7200);
    const auto sat = maptest::groundTrackPoints(98, 14.2, 1.3, 150)[14];
    w.drawSatelliteMark(sat, true);
    w.drawFootprint(sat);
    // The line follows the satellite mark, since drawing the mark removes the line, and the line
    // must leave out the dots near it.
    w.dirLineAzimuth = 200;
    w.updateDirectionLine();
    EXPECT_GT(w.dirLineLast, 100);
    w.drawKeyBar(false, false, false, true);
    w.drawFixedMapItems(false);
    EXPECT_TRUE(pc::writePng(r.m.display, vga ? "map-vga.png" : "map-cga.png"));
}

INSTANTIATE_TEST_SUITE_P(Map, DemoMap, testing::Values(Adapter::Vga, Adapter::Cga),
                         [](const auto& tpi) {
                             return std::string(tpi.param == Adapter::Vga ? "vga" : "cga");
                         });

}  // namespace
