#pragma once
// The world map of KARPISTE.DTA made from land polygons (TopoJSON): the polygons
// are rasterised into horizontal runs of land on the tracker's 200-row, 576-column
// grid, and a picture of the runs can be written for a look. Used by the map
// command and its tests.

#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/MapRecord.hpp"

namespace tool {

// Rows kept: those inside the map frame (76 degrees north to 75 south); land
// outside it would be drawn over the frame and the screen border.
inline constexpr int firstMapRow = 24;
inline constexpr int lastMapRow = 175;

struct LandRing {
    std::vector<std::pair<double, double>> points;  // longitude, latitude in degrees
};

// Every polygon ring of the TopoJSON topology's objects, as edges ready to fill.
std::vector<LandRing> readTopoJsonLand(const std::string& text, const std::string& fileName);

// Land runs of rows firstMapRow..lastMapRow by the even-odd rule at each grid cell's
// centre (column x holds longitude (x - 320) / 1.6, row y latitude 100 - y).
std::vector<datafiles::MapRun> rasteriseLand(const std::vector<LandRing>& rings);

// The most runs that any station's shift splits in two: the tracker's table must
// hold the file's runs plus these.
std::size_t worstCaseSplits(const std::vector<datafiles::MapRun>& runs);

// A PNG of the map grid, each row two pixels high as on VGA: land green, sea blue;
// png names it in messages.
std::vector<std::uint8_t> mapPicture(const std::vector<datafiles::MapRun>& runs,
                                     const std::filesystem::path& png);

}  // namespace tool
