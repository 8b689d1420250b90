#pragma once
// Shared pieces of the map tests: a station directory (from the shared test
// support) with a map file written by the record encoder, a virtual PC on it,
// and a picture dump to look at.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datafiles/MapRecord.hpp"
#include "map/WorldMap.hpp"
#include "pc/Clock.hpp"
#include "pc/Machine.hpp"
#include "support/NullFrontEnd.hpp"
#include "support/StationDir.hpp"

namespace maptest {

inline void writeMapFile(const std::filesystem::path& dir,
                         const std::vector<datafiles::MapRun>& runs) {
    testsupport::writeFile(dir / std::string(datafiles::MapRun::fileName),
                           testsupport::recordBytes(runs));
}

inline datafiles::MapRun run(int row, int xStart, int xEnd) {
    datafiles::MapRun r;
    r.row = static_cast<std::int16_t>(row);
    r.xStart = static_cast<std::int16_t>(xStart);
    r.xEnd = static_cast<std::int16_t>(xEnd);
    return r;
}

// A station directory, a virtual PC on it and the map state.
struct MapRig {
    explicit MapRig(const std::string& name, pc::Adapter adapter = pc::Adapter::Vga)
        : station(name),
          dir(station.path()),
          m(clock, fe, pc::FileSystem(dir), adapter),
          world(m, marksEnabled) {}
    MapRig(const MapRig&) = delete;
    MapRig& operator=(const MapRig&) = delete;

    // Station, map file, graphics: the start-up's order.
    void setUp(const std::vector<datafiles::MapRun>& runs, double latDeg = 0, double lonDeg = 0,
               int mapColour = 2) {
        map::StationPosition s;
        s.latitude = latDeg / map::degreesPerRadian;
        s.longitude = lonDeg / map::degreesPerRadian;
        s.longitudeDeg = lonDeg;
        s.sinLatitude = std::sin(s.latitude);
        s.cosLatitude = std::cos(s.latitude);
        world.setStation(s);
        writeMapFile(dir, runs);
        world.readMapFile();
        world.setGraphics(m.display.adapter(), mapColour);
    }

    int px(int x, int y) const { return m.display.getPixel(x, y); }

    testsupport::StationDir station;
    std::filesystem::path dir;
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00")};
    testsupport::NullFrontEnd fe;
    pc::Machine m;
    bool marksEnabled = true;  // the pass search's flag
    map::WorldMap world;
};

// The sub-satellite point at a latitude and longitude (degrees) with the footprint
// of a satellite at height h km.
inline map::SubSatellitePoint subPoint(double latDeg, double lonDeg, double heightKm = 800) {
    return map::SubSatellitePoint::at(latDeg, lonDeg, heightKm);
}

// The ground track of a circular orbit, one point a minute: inclination in
// degrees, revolutions a day, longitude of the first point in radians.
inline std::vector<map::SubSatellitePoint> groundTrackPoints(double inclinationDeg,
                                                             double revsPerDay, double startLon,
                                                             int count) {
    const double a = std::cbrt(base::gravityConstant / (revsPerDay * revsPerDay));
    const double inc = inclinationDeg / map::degreesPerRadian;
    std::vector<map::SubSatellitePoint> v;
    for (int k = 0; k < count; ++k) {
        const double t = k / 1440.0;
        const double u = map::twoPi * revsPerDay * t;
        double lon =
            startLon + std::atan2(std::cos(inc) * std::sin(u), std::cos(u)) - map::twoPi * t;
        lon = std::remainder(lon, map::twoPi);
        v.push_back(subPoint(std::asin(std::sin(inc) * std::sin(u)) * map::degreesPerRadian,
                             lon * map::degreesPerRadian, a - base::earthRadius));
    }
    return v;
}

// The picture as a binary PPM, for looking at the screen.
inline void writePpm(const pc::Display& d, const std::filesystem::path& path) {
    std::vector<std::uint32_t> rgb;
    int w = 0, h = 0;
    d.render(rgb, w, h);
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << ' ' << h << "\n255\n";
    for (auto p : rgb) {
        const char c[3] = {static_cast<char>((p >> 16) & 0xFF), static_cast<char>((p >> 8) & 0xFF),
                           static_cast<char>(p & 0xFF)};
        out.write(c, 3);
    }
}

}  // namespace maptest
