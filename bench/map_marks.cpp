// One redraw of the satellite on the VGA map: the old footprint and mark come
// off, the mark and footprint are drawn at the next position.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "MadeUpMap.hpp"
#include "datafiles/MapRecord.hpp"
#include "map/WorldMap.hpp"
#include "pc/Clock.hpp"
#include "pc/Machine.hpp"
#include "support/NullFrontEnd.hpp"
#include "support/RecordFiles.hpp"

namespace {

// Builds a map directory in the temporary folder, a machine on a virtual clock and a VGA world
// map, then times redraws alone: all the set-up stands before the loop and the clean-up after it.
// Each iteration moves the point, takes off the last drawing and draws the new one.
void markAndFootprintVga(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "orbikon-bench-map";
    std::filesystem::create_directories(dir);
    testsupport::writeRecords(dir / "KARPISTE.DTA", bench::madeUpContinent());
    pc::VirtualClock clock(*pc::parseDateTime("2018-01-21 12:00:00"));
    testsupport::NullFrontEnd fe;
    pc::Machine m(clock, fe, pc::FileSystem(dir));
    const bool marksEnabled = true;
    map::WorldMap world(m, marksEnabled);
    map::StationPosition station;
    station.longitudeDeg = 25;
    station.longitude = 25 / map::degreesPerRadian;
    world.setStation(station);
    world.readMapFile();
    world.setGraphics(pc::Adapter::Vga, 2);
    world.drawMapScreen(false);
    world.setFootprintStep(7200);

    double lon = -180;
    bool first = true;
    for (auto _ : state) {
        // Starts at -179.3 and goes back to -180 once 180 is reached or passed. The sine keeps the
        // first argument of at() within 50 either way.
        lon = lon >= 180 ? -180 : lon + 0.7;
        const auto p = map::SubSatellitePoint::at(50 * std::sin(lon / 40), lon, 820);
        // Nothing has been drawn on the first iteration, so there is nothing to take off.
        if (!first) world.eraseFootprintAndMark();
        first = false;
        world.drawSatelliteMark(p, true);
        world.drawFootprint(p);
        benchmark::DoNotOptimize(world.footprintCount);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(markAndFootprintVga)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
