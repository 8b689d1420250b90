#include "map/WorldMap.hpp"

#include <cmath>
#include <span>

#include "base/Cp437.hpp"
#include "datafiles/MapRecord.hpp"

namespace map {

using T = texts::TextId;

namespace {
constexpr std::string_view mapFileName = datafiles::MapRun::fileName;

struct StripRect {
    int x1, y1, x2, y2;  // y on the 200-row grid
};
constexpr std::array<StripRect, 3> stripRects = {
    StripRect{30, 104, 220, 122}, StripRect{30, 128, 220, 146}, StripRect{30, 152, 220, 170}};

[[noreturn]] void missingMapFile(pc::Machine& machine, const texts::Catalogue& text) {
    auto& d = machine.display;
    d.clrScr();
    d.textColor(12);
    d.gotoXY(10, 12);
    d.writeChar(7);
    d.write(text[T::mapFileMissing]);
    d.gotoXY(1, 24);
    d.textColor(14);
    machine.stop("KARPISTE.DTA is missing: write it with orbikon-data map (docs/data-tool.md)");
}
}  // namespace

WorldMap::WorldMap(pc::Machine& m, const bool& marks, texts::Catalogue text)
    : machine(m), catalogue(text), marksEnabled(marks) {
    // Image buffers are allocated once; later saves reuse them.
    satMarkImage.pixels.reserve(13 * 13);
}

void WorldMap::setStation(const StationPosition& s) {
    station = s;
    geometry.setStationLongitude(s.longitudeDeg);
    forgetComputedDots();
}

void WorldMap::setGraphics(pc::Adapter checkedAdapter, int configuredMapColour) {
    adapter = checkedAdapter;
    mapColour = configuredMapColour;
    backgroundColour = 0;
    // The toggles compare pixels with the land colour, so it is the value the
    // surface really draws for the configured number.
    landColour = vga() ? (configuredMapColour & 15) : 1;
    geometry.setAdapter(adapter);
    forgetComputedDots();
}

void WorldMap::addSegment(int row, int xStart, int xEnd) {
    segments.push_back(MapSegment{row, xStart, xEnd});
    segmentCount = static_cast<int>(segments.size());
}

void WorldMap::readMapFile() {
    pc::RecordFile file;
    if (file.open(machine.files, mapFileName, datafiles::MapRun::size) != pc::io::ok)
        missingMapFile(machine, catalogue);
    const std::size_t records = file.recordCount();
    if (records > maxMapRuns) {
        file.close();
        missingMapFile(machine, catalogue);
    }
    segments.clear();
    // A run may be split in two at the map's edge; the table is sized once from
    // the file, so a large map is drawn whole.
    segments.reserve(records * 2);
    const int shift = geometry.mapShift;
    std::array<std::uint8_t, datafiles::MapRun::size> bytes{};
    for (std::size_t n = 0; n < records; ++n) {
        if (int code = file.read(n, bytes); code != pc::io::ok) pc::ioStop(mapFileName, code);
        const auto run = datafiles::MapRun::decode(bytes);
        const int row = run.row;
        const int x1 = run.xStart + shift;
        const int x2 = run.xEnd + shift;
        const std::size_t before = segments.size();
        if (shift > 0 && x2 >= mapRight) {
            if (x1 >= mapRight) {
                addSegment(row, x1 - mapWidth, x2 - mapWidth);
            } else {
                addSegment(row, x1, mapRight);
                addSegment(row, mapLeft, x2 - mapWidth);
            }
        }
        if (shift < 0 && x1 <= mapLeft) {
            if (x2 > mapLeft) {
                addSegment(row, mapLeft, x2);
                addSegment(row, x1 + mapWidth, mapRight);
            } else {
                addSegment(row, x1 + mapWidth, x2 + mapWidth);
            }
        }
        if (x1 >= mapLeft && x2 <= mapRight) {
            if (segments.size() > before)
                segments.back() = MapSegment{row, x1, x2};
            else
                addSegment(row, x1, x2);
        }
        // A run that fits none of the cases lies outside the map grid and is left out.
    }
    file.close();
    segmentCount = static_cast<int>(segments.size());
    mapScreenOn = false;
}

void WorldMap::mapToggle(int x, int y) {
    auto& d = machine.display;
    d.putPixel(x, y, d.getPixel(x, y) == landColour ? backgroundColour : landColour);
}

void WorldMap::drawMapScreen(bool testMode) {
    auto& d = machine.display;
    const int s = geometry.graphicsScale;
    d.openGraphics();
    d.setColor(1);
    if (vga()) {
        d.setBkColor(0);
        machine.delay(500);
        d.clearDevice();
        d.setColor(mapColour);
        d.setBkColor(1);  // pixel value 0 shows as blue sea
    } else {
        d.setBkColor(mapColour);
    }

    for (const auto& seg : segments) {
        if (vga()) {
            d.line(seg.xStart, 2 * seg.row, seg.xEnd, 2 * seg.row);
            d.line(seg.xStart, 2 * seg.row + 1, seg.xEnd, 2 * seg.row + 1);
        } else {
            d.line(seg.xStart, seg.row, seg.xEnd, seg.row);
        }
    }

    if (vga()) d.setColor(11);
    d.line(20, 24 * s, 620, 24 * s);
    d.line(620, 24 * s, 620, 182 * s);
    d.line(620, 182 * s, 20, 182 * s);
    d.line(20, 182 * s, 20, 24 * s);
    d.line(610, 24 * s, 610, 176 * s);
    d.line(610, 176 * s, 30, 176 * s);
    d.line(30, 176 * s, 30, 24 * s);
    d.line(25, 46 * s, 25, 154 * s);

    for (int x = 30; x <= 610; ++x) mapToggle(x, 100 * s);
    const int greenwich = wrapX(mapCentre + geometry.mapShift);
    for (int y = 24 * s; y <= 176 * s; ++y) mapToggle(greenwich, y);
    if (geometry.mapShift != 0) {
        int anti = greenwich + 288;
        if (anti > mapRight) anti -= mapWidth;
        for (int y = 24 * s; y <= 176 * s; ++y)
            if (y % 4 == 0) mapToggle(anti, y);
    }

    if (vga()) d.setColor(12);
    const double eq = geometry.equatorY;
    struct Label {
        int offset;  // elevation-scale pixels on the 200-row grid
        std::string_view text;
    };
    constexpr std::array<Label, 7> labels = {Label{-54, "90"}, Label{-36, "60"}, Label{-18, "30"},
                                             Label{0, " 0"},   Label{54, "90"},  Label{36, "60"},
                                             Label{18, "30"}};
    for (const auto& l : labels) d.outTextXY(1, base::nearest(eq + l.offset * s - 3), l.text);

    // The ticks borrow list indices 0 and 1; a ground track being built by a
    // search (the map is drawn again after the table viewer) goes on where it was.
    const int listPosition = pointCount;
    for (int k = -54; k <= 54; k += 6) {
        const int y = base::nearest(eq + k * s);
        pointCount = -1;
        plotPoint(16, y);
        plotPoint(18, y);
    }
    pointCount = listPosition;

    if (vga()) d.setColor(mapColour);
    if (!mapScreenOn) {
        for (std::size_t i = 0; i < stripRects.size(); ++i) {
            const auto& r = stripRects[i];
            d.getImage(r.x1, r.y1 * s, r.x2, r.y2 * s, mapStrips[i]);
        }
    } else {
        // Drawn again after the table viewer: the elevation markers went with the
        // closed picture, so the next erase must not toggle them onto the fresh map
        // as ghosts; and the line, taken off before, comes back on the next pass
        // even if the azimuth has not changed. (The footprint and mark are left to
        // the cycle, which draws them anew without erasing after the viewer.)
        elevMarker1Drawn = false;
        elevMarker2Drawn = false;
        dirLineLastAz = noAzimuth;
    }
    mapScreenOn = true;
    d.gotoXY(35, 23);
    d.write("           ");
    if (testMode) {
        d.gotoXY(48, 23);
        d.write(catalogue[T::mapTestLabel]);
    } else {
        d.gotoXY(52, 23);
        d.write("ORBIKON QQ0QQ 08.03.94");
    }
}

void WorldMap::restoreMapStrip(int n) {
    if (n < 1 || n > 3) return;
    const auto& r = stripRects[static_cast<std::size_t>(n - 1)];
    machine.display.putImage(r.x1, r.y1 * geometry.graphicsScale,
                             mapStrips[static_cast<std::size_t>(n - 1)]);
}

void WorldMap::drawStationMarker() {
    auto& d = machine.display;
    if (std::fabs(std::sin(station.latitude)) > geometry.sin75) {
        d.gotoXY(6, 18);
        d.write(catalogue[T::stationOffMap]);
        return;
    }
    stationMarkerDone = true;
    stationX = geometry.rawX(station.longitude);
    stationY = geometry.placeY(station.latitude);
    if (vga()) {
        d.setFillColor(12);
        d.fillEllipse(stationX, stationY, 5, 5);
        return;
    }
    const int s = geometry.graphicsScale;
    for (int dx = -17; dx <= -3; dx += 2) eraseRule(stationX + dx, stationY);
    for (int dx = 4; dx <= 18; dx += 2) eraseRule(stationX + dx, stationY);
    for (int k = -6; k <= -1; ++k) eraseRule(stationX, stationY + k * s);
    for (int k = 1; k <= 7; ++k) eraseRule(stationX, stationY + k * s);
}

}  // namespace map
