// The direction line from the station along an azimuth, the function-key bar
// under the map, and the items drawn again on every tracking pass.

#include <cmath>

#include "base/Cp437.hpp"
#include "map/WorldMap.hpp"

namespace map {

using T = texts::TextId;

// The line is redrawn when the azimuth has changed or, in the pulsing style, when
// directionLineStands cannot show that a redraw would leave the same pixels. placeSatelliteMark
// sets dirLineLastAz to noAzimuth to force this after erasing the line.
void WorldMap::updateDirectionLine() {
    if (dirLineAzimuth == dirLineLastAz &&
        (dirLineStyle != DirectionLineStyle::Pulsing || directionLineStands()))
        return;
    dirLineLastAz = dirLineAzimuth;
    if (dirLineLast > 0) erasePoints(dirLineFirst, dirLineLast);
    drawDirectionLine();
}

// Steps outward from the station by 0.035 radian: the first step is at 0.105, and a dot stored at
// 2.62 or beyond ends the line. The dots are kept by azimuth alone, so a change of station or
// geometry has to clear valid.
const WorldMap::DirectionDots& WorldMap::directionDotsNow() {
    auto& dots = directionDots;
    if (dots.valid && dots.azimuth == dirLineAzimuth) return dots;
    dots.valid = true;
    dots.azimuth = dirLineAzimuth;
    dots.count = 0;
    const double a = dirLineAzimuth / degreesPerRadian;
    const double cA = std::cos(a);
    const double sinLat = station.sinLatitude;
    const double cosLat = station.cosLatitude;
    double d = 0.07;
    while (dots.count < maxDirectionDots) {
        d += 0.035;
        const double sd = std::sin(d);
        const double cd = std::cos(d);
        // Sine of the dot's latitude, from the spherical triangle of pole, station and dot.
        const double s = cosLat * sd * cA + sinLat * cd;
        if (1 - s * s < 0.0001) continue;  // next to a pole
        const double phi = std::atan(s / std::sqrt(1 - s * s));
        if (std::fabs(phi) > 1.308996951) continue;
        const double c = (cd - s * sinLat) / (std::cos(phi) * cosLat);
        double lambda = station.longitude;
        if (1 - c * c < 0.0001) {
            // On the station's meridian; beyond a pole it is the opposite one.
            if (c < 0) lambda = station.longitude + pi;
        } else {
            // The arctangent gives the arcsine of c, the cosine of the longitude difference. With
            // c = 0.5 delta is 30 degrees, so the dot lies 60 degrees east of the station, or 60
            // west for an azimuth above 180.
            const double delta = std::atan(c / std::sqrt(1 - c * c));
            if (dirLineAzimuth > 180)
                lambda = (station.longitude - halfPi) + delta;
            else
                lambda = (halfPi - delta) + station.longitude;
        }
        if (lambda > pi) lambda -= twoPi;
        if (lambda < -pi) lambda += twoPi;
        const auto i = static_cast<std::size_t>(dots.count++);
        dots.x[i] = static_cast<std::int16_t>(geometry.placeX(lambda));
        dots.y[i] = static_cast<std::int16_t>(geometry.placeY(phi));
        if (d >= 2.62) break;
    }
    return dots;
}

void WorldMap::drawDirectionLine() {
    if (dirLineStyle == DirectionLineStyle::Off) return;
    const auto& dots = directionDotsNow();
    // The mark's column on the map: on CGA satX is left before the wrap.
    const int markX = wrapX(satX);
    // plotPoint counts up before it stores, so the line's dots begin at index 51.
    pointCount = 50;
    for (std::size_t i = 0; i < static_cast<std::size_t>(dots.count); ++i) {
        const int x = dots.x[i];
        const int y = dots.y[i];
        // Leaves a gap round the mark: a dot 6 across and 8 down gives 100 and is left out.
        if ((y - satY) * (y - satY) + (x - markX) * (x - markX) > 100) plotPoint(x, y);
    }
    dirLineLast = pointCount;
}

// Erasing and then plotting a dot swaps land and background twice, which puts the pixel back. This
// holds while the pixels have just these two colours and the stored dots are those that would be
// drawn now; otherwise the answer is false and the line is redrawn.
bool WorldMap::directionLineStands() {
    if (dirLineLast < dirLineFirst || dirLineLast >= trackFirst - 1 ||
        landColour == backgroundColour)
        return false;
    const auto& dots = directionDotsNow();
    const int markX = wrapX(satX);
    auto& d = machine.display;
    int n = dirLineFirst - 1;
    for (std::size_t i = 0; i < static_cast<std::size_t>(dots.count); ++i) {
        const int x = dots.x[i];
        const int y = dots.y[i];
        // Must match the gap in drawDirectionLine, or n falls out of step with the stored list.
        if ((y - satY) * (y - satY) + (x - markX) * (x - markX) <= 100) continue;
        if (++n > dirLineLast) return false;
        const auto k = static_cast<std::size_t>(n);
        if (pointX[k] != x || pointY[k] != y) return false;
        for (int dx = 0; dx <= (wideIndex(n) ? 1 : 0); ++dx) {
            const int p = d.getPixel(x + dx, y);
            if (p != landColour && p != backgroundColour) return false;
        }
    }
    if (n != dirLineLast) return false;
    // Leaves the list position where drawDirectionLine would have left it.
    pointCount = dirLineLast;
    return true;
}

// supervisionEnabled matters only with antennaControl, pairNumberGiven only without it.
void WorldMap::drawKeyBar(bool testMode, bool antennaControl, bool supervisionEnabled,
                          bool pairNumberGiven) {
    if (testMode) return;
    auto& d = machine.display;
    if (vga()) {
        d.setColor(12);
        d.moveTo(70, 372);
    } else {
        d.moveTo(70, 184);
    }
    if (antennaControl && supervisionEnabled) {
        d.outText(catalogue[T::keyBarFull]);
    } else if (antennaControl) {
        d.outText(catalogue[T::keyBarRotators]);
    } else if (!pairNumberGiven) {
        d.outText(catalogue[T::keyBarChoice]);
    } else {
        d.outText(catalogue[T::keyBarStartPair]);
    }
}

void WorldMap::drawFixedMapItems(bool antennaControl) {
    auto& d = machine.display;
    if (!vga()) {
        if (!antennaControl) writeF9Hint(16);
        return;
    }
    // A station beyond the map's latitudes has no marker to redraw.
    if (stationMarkerDone) {
        d.setFillColor(12);
        d.fillEllipse(stationX, stationY, 5, 5);
    }
    d.setColor(12);
    d.outTextXY(30, 440, catalogue[T::keyBarTables]);
    d.setColor(14);
}

void WorldMap::writeF9Hint(int column) {
    auto& d = machine.display;
    d.gotoXY(column, 25);
    d.write(catalogue[T::keyBarTablesRow]);
}

}  // namespace map
