#pragma once
// One 8-byte record of KARPISTE.DTA: a horizontal run of land on the 200-row,
// 576-column map grid. The map reader and the companion tool share it.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace datafiles {

struct MapRun {
    static constexpr std::size_t size = 8;
    static constexpr std::string_view fileName = "KARPISTE.DTA";
    static constexpr std::size_t maxRuns = 1600;     // the tracker's segment table
    static constexpr std::int16_t firstColumn = 32;  // longitude -180 degrees
    static constexpr std::int16_t lastColumn = 608;  // longitude +180 degrees
    static constexpr std::int16_t greenwichColumn = 320;
    static constexpr std::int16_t rows = 200;  // row 100 is the equator, 1 row per degree
    std::int16_t spareWord = 0;                // 0: int16, not used by the tracker
    std::int16_t row = 0;     // 2: int16, map row: 100 = equator, one row per degree, north up
    std::int16_t xStart = 0;  // 4: int16, first land column, unshifted frame
    std::int16_t xEnd = 0;    // 6: int16, last land column

    static MapRun decode(std::span<const std::uint8_t, size> bytes);
    std::array<std::uint8_t, size> encode() const;
    friend bool operator==(const MapRun&, const MapRun&) = default;
};

}  // namespace datafiles
