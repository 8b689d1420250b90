#pragma once
// The world map's pixel geometry: longitude and latitude to map pixels with the
// station's meridian in the middle, and the one-wrap rule for columns. Every map
// drawing operation of WorldMap places its points through it.

#include <cmath>

#include "base/Constants.hpp"
#include "base/Numbers.hpp"
#include "pc/Display.hpp"

namespace map {

constexpr int mapLeft = 32;     // column of longitude -180 degrees, unshifted
constexpr int mapRight = 608;   // column of longitude +180 degrees, unshifted
constexpr int mapWidth = 576;   // 360 degrees of longitude, 1.6 pixels a degree
constexpr int mapCentre = 320;  // the station's meridian
using base::degreesPerRadian;
using base::halfPi;
using base::pi;
using base::twoPi;

// 2 on VGA, 1 on CGA: every vertical pixel position given for CGA is multiplied by it.
constexpr int graphicsScale(pc::Adapter adapter) {
    return adapter == pc::Adapter::Vga ? 2 : 1;
}

// One wrap only: a column left of 32 moves right by 576, right of 608 left by 576.
constexpr int wrapX(int x) {
    if (x < mapLeft) return x + mapWidth;
    if (x > mapRight) return x - mapWidth;
    return x;
}

struct MapGeometry {
    static constexpr double pxPerRadX = 91.6732464;  // 576 / 2 pi
    int graphicsScale = 2;                           // graphicsScale(WorldMap::adapter)
    double equatorY = 200;                           // pixels, 100 x graphicsScale
    double pxPerRadY = 2 * degreesPerRadian;         // graphicsScale x 57.295779
    int mapShift = 0;                                // pixels, 16-bit in the original
    double greenwichX = mapCentre;                   // pixels, held as a Real48 there
    double sin75 = std::sin(1.308996951);

    // The start-up's geometry from the station's longitude (degrees east).
    void setStationLongitude(double stationLongitudeDeg) {
        mapShift = -base::nearest(stationLongitudeDeg * mapWidth / 360.0);
        greenwichX = wrapX(mapCentre + mapShift);
    }
    void setAdapter(pc::Adapter adapter) {
        const int scale = map::graphicsScale(adapter);
        graphicsScale = scale;
        equatorY = 100.0 * scale;
        pxPerRadY = scale * degreesPerRadian;
    }

    // Column of a longitude (radians east), before the wrap.
    int rawX(double longitude) const { return base::nearest(pxPerRadX * longitude + greenwichX); }
    int placeX(double longitude) const { return wrapX(rawX(longitude)); }
    int placeY(double latitude) const { return base::nearest(equatorY - pxPerRadY * latitude); }
};

}  // namespace map
