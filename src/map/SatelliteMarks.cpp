// The moving items of the map: point list, satellite mark, footprint, ground
// track and elevation markers. All are toggled or drawn over a saved background
// so that they come off again without redrawing the map.

#include <cmath>

#include "base/Cp437.hpp"
#include "map/WorldMap.hpp"

namespace map {

using T = texts::TextId;

// Land and background swap on both adapters. They differ on a third colour, such as a marker's:
// VGA turns it to land, CGA to background.
void WorldMap::plotRule(int x, int y) {
    auto& d = machine.display;
    const int p = d.getPixel(x, y);
    if (vga())
        d.putPixel(x, y, p != landColour ? landColour : backgroundColour);
    else
        d.putPixel(x, y, p == backgroundColour ? landColour : backgroundColour);
}

// A swap, not a restore: run twice on the same dot it draws it again, so each plotted dot must be
// erased once.
void WorldMap::eraseRule(int x, int y) {
    auto& d = machine.display;
    d.putPixel(x, y, d.getPixel(x, y) == backgroundColour ? landColour : backgroundColour);
}

// Callers choose the part of the list by setting pointCount first; the dot goes to the next index.
// Indexes above 150 are the ground track, which gets no dots while the satellite is off the map.
void WorldMap::plotPoint(int x, int y) {
    if (!satOnMap && pointCount >= 150) return;
    const int n = pointCount + 1;
    if (n < 0 || n >= pointListSize) return;  // a caller's start index out of the list
    pointCount = n;
    const auto i = static_cast<std::size_t>(n);
    // Track points arrive unwrapped; callers using lower indexes must pass a column already on the
    // map.
    pointX[i] = n > 150 ? wrapX(x) : x;
    pointY[i] = y;
    plotRule(pointX[i], y);
    if (wideIndex(n)) plotRule(pointX[i] + 1, y);
    if (n > 150) trackLast = n;
    // A full track is taken off whole, with the dot just plotted, and starts again at 151.
    if (n > trackLimit) {
        erasePoints(trackFirst, n);
        pointCount = 150;
        trackLast = 0;
    }
}

// The indexes tell which item is going: a range within 51 to 149 clears dirLineLast, one above 150
// clears trackLast. This happens even when the range is empty.
void WorldMap::erasePoints(int first, int last) {
    if (first > 50 && last < 150) dirLineLast = 0;
    if (first > 150) trackLast = 0;
    if (first < 0) first = 0;
    if (last >= pointListSize) last = pointListSize - 1;
    for (int n = first; n <= last; ++n) {
        const auto i = static_cast<std::size_t>(n);
        eraseRule(pointX[i], pointY[i]);
        if (wideIndex(n)) eraseRule(pointX[i] + 1, pointY[i]);
    }
}

// After the map is drawn afresh the swap in eraseRule brings the track's dots back. erasePoints
// clears trackLast, so it is put back for the next erase.
void WorldMap::redrawTrack() {
    const int last = trackLast;
    erasePoints(trackFirst, last);
    trackLast = last;
}

// The dots get denser as the orbit gets larger. For 10000 km k is 0.02, which gives 50 angles
// below pi and up to 100 dots. Starting half a step in keeps clear of angle 0, where both sides
// meet on one meridian.
void WorldMap::setFootprintStep(double semiMajorAxisKm) {
    const double k = 2 / std::sqrt(semiMajorAxisKm);
    footprintStep = pi * k;
    footprintStart = pi * k / 2;
}

// Needs satX and satY as they were when the image was saved, so it must run before they change.
void WorldMap::restoreMarkBackground() {
    if (vga() && satOnMap && satMarkSaved)
        machine.display.putImage(satX - 6, satY - 6, satMarkImage);
    satMarkSaved = false;
}

void WorldMap::drawSatelliteMark(const SubSatellitePoint& p, bool satellite1) {
    placeSatelliteMark(p, satellite1, marksEnabled);
}

void WorldMap::placeSatelliteMark(const SubSatellitePoint& p, bool satellite1, bool drawMark) {
    auto& d = machine.display;
    // The old line left a gap round the old mark position, so it comes off before satX and satY
    // move.
    if (dirLineLast > 0) {
        erasePoints(dirLineFirst, dirLineLast);
        dirLineLastAz = noAzimuth;
    }
    if (vga() && satOnMap && satMarkSaved) d.putImage(satX - 6, satY - 6, satMarkImage);

    d.gotoXY(6, 24);
    // Comparing sines decides the 75 degree limit without an arcsine; the blanks wipe the off-map
    // text.
    if (std::fabs(p.sinSubLat) <= geometry.sin75) {
        d.write("      ");
        satOnMap = true;
    } else {
        d.write(catalogue[T::satelliteOffMap]);
        satOnMap = false;
    }
    satX = geometry.rawX(p.subLon);
    satY = base::nearest(geometry.equatorY - geometry.graphicsScale * degreesPerRadian * p.subLat);
    if (!satOnMap || !drawMark) return;

    if (vga()) {
        // Wrapped here for VGA only. On CGA, or when no mark is drawn, satX stays unwrapped and
        // its users wrap it.
        satX = wrapX(satX);
        // The saved 13 by 13 square just covers the disc of radius 6 and must be taken before the
        // disc is drawn.
        d.getImage(satX - 6, satY - 6, satX + 6, satY + 6, satMarkImage);
        d.setFillColor(15);
        d.fillEllipse(satX, satY, 6, 6);
        d.setColor(0);
        d.outTextXY(satX - 3, satY - 3, satellite1 ? "1" : "2");
        satMarkSaved = true;
        return;
    }
    // CGA draws two crossing diagonals of swapped dots: from a centre of 320, 100 the first runs
    // from 310, 95 to 330, 105. The shared centre, indexes 6 and 17, is left out, as two swaps
    // there would cancel out. The positions are kept for eraseFootprintAndMark.
    const int s = geometry.graphicsScale;
    int x = satX - 12;
    int y = satY - 6 * s;
    for (int i = 1; i <= 11; ++i) {
        x = wrapX(x + 2);
        y += s;
        if (i == 6) continue;
        cgaMarkX[static_cast<std::size_t>(i)] = x;
        cgaMarkY[static_cast<std::size_t>(i)] = y;
        eraseRule(x, y);
    }
    x = wrapX(satX + 12);
    y = satY - 6 * s;
    for (int i = 12; i <= 22; ++i) {
        x = wrapX(x - 2);
        y += s;
        if (i == 17) continue;
        cgaMarkX[static_cast<std::size_t>(i)] = x;
        cgaMarkY[static_cast<std::size_t>(i)] = y;
        eraseRule(x, y);
    }
}

void WorldMap::drawFootprint(const SubSatellitePoint& p) {
    // No footprint while the pass search runs. Beyond 75 degrees the dots that
    // stay on the map leave an open arc, maybe none at all: footprintDrawn
    // tells the cycle that it is drawn all the same.
    if (!marksEnabled) return;
    // A negative count means that nothing has been computed; otherwise the stored dots serve again
    // while point, start and step are unchanged.
    const auto& made = footprintComputed;
    if (made.count < 0 || !(made.point == p) || made.start != footprintStart ||
        made.step != footprintStep)
        computeFootprint(p);
    footprintCount = footprintComputed.count;
    footprintDrawn = true;
    for (std::size_t i = 1; i <= static_cast<std::size_t>(footprintCount); ++i) {
        plotRule(footprintX[i], footprintY[i]);
        if (vga()) plotRule(footprintX[i] + 1, footprintY[i]);
    }
}

void WorldMap::computeFootprint(const SubSatellitePoint& p) {
    int count = 0;
    auto store = [&](int x, int y) {
        ++count;
        footprintX[static_cast<std::size_t>(count)] = x;
        footprintY[static_cast<std::size_t>(count)] = y;
    };
    // Half the circle is enough, as each angle gives a dot on either side of the satellite's
    // meridian. At a pole c is set to 1000000 so that the next test drops the dot.
    for (double theta = footprintStart; theta < pi; theta += footprintStep) {
        const double sLat = p.sinSubLat * p.cosRho + p.cosSubLat * p.sinRho * std::cos(theta);
        const double c = 1 - sLat * sLat > 0 ? (p.cosRho - sLat * p.sinSubLat) /
                                                   (std::sqrt(1 - sLat * sLat) * p.cosSubLat)
                                             : 1000000.0;
        if (1 - c * c <= 0 || std::fabs(sLat) >= geometry.sin75 || theta <= 0) continue;
        const double phi = std::atan(sLat / std::sqrt(1 - sLat * sLat));
        // The arccosine of c: c = 0.5 gives 60 degrees, 96 columns to each side.
        const double dLon = halfPi - std::atan(c / std::sqrt(1 - c * c));
        const int y = geometry.placeY(phi);
        const int x1 = geometry.rawX(p.subLon + dLon);
        if (count >= maxFootprint) break;
        store(wrapX(x1), y);
        // Both sides in the same map column: one dot, or it would be toggled twice
        // and vanish. Compared after the wrap: beyond a pole the two sides lie 576
        // columns apart, on the same column of the map.
        const int x2 = wrapX(geometry.rawX(p.subLon - dLon));
        if (x2 == wrapX(x1)) continue;
        if (count >= maxFootprint) break;
        store(x2, y);
    }
    footprintComputed = {p, footprintStart, footprintStep, count};
}

void WorldMap::eraseFootprintAndMark() {
    if (!vga() && satOnMap && footprintCount > 0) {
        // Indexes 6 and 17 were never stored, so swapping there would leave stray dots.
        for (int i = 1; i <= cgaMarkDots; ++i)
            if (i != 6 && i != 17)
                eraseRule(cgaMarkX[static_cast<std::size_t>(i)],
                          cgaMarkY[static_cast<std::size_t>(i)]);
    }
    for (int n = 1; n <= footprintCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        eraseRule(footprintX[i], footprintY[i]);
        if (vga()) eraseRule(footprintX[i] + 1, footprintY[i]);
    }
    forgetFootprint();
}

void WorldMap::drawElevationMarker(int x0, int firstIndex, int lastIndex, double elevationDeg) {
    if (x0 == antennaMarkerX) elevMarker1Drawn = true;
    if (x0 == satelliteMarkerX) elevMarker2Drawn = true;
    pointCount = firstIndex;
    int x = x0;
    const int y =
        base::nearest(geometry.equatorY - 0.6 * geometry.graphicsScale * elevationDeg + 1);
    // The limit is checked once per column of three dots: a range of 12 indexes gives four
    // columns, two pixels apart.
    while (pointCount < lastIndex) {
        const int before = pointCount;
        x += 2;
        plotPoint(x, y);
        plotPoint(x, y - 1);
        plotPoint(x, y - 2);
        // plotPoint can refuse a dot without counting it, and the loop would then never end.
        if (pointCount <= before) break;  // a start index outside the list
    }
}

// The flags keep a marker that was not drawn from being swapped onto the map.
void WorldMap::eraseElevationMarkers() {
    if (elevMarker1Drawn) {
        erasePoints(1, antennaMarkerLast);
        elevMarker1Drawn = false;
    }
    if (elevMarker2Drawn) {
        erasePoints(antennaMarkerLast + 1, satelliteMarkerLast);
        elevMarker2Drawn = false;
    }
}

// Moves the position without a mark, then adds it to the track. pointCount must already stand in
// the track's part of the list, where plotPoint also wraps the raw satX.
void WorldMap::mapTrackUpdate(const SubSatellitePoint& p, bool satellite1) {
    placeSatelliteMark(p, satellite1, false);
    plotPoint(satX, satY);
}

}  // namespace map
