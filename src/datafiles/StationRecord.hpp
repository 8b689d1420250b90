#pragma once
// One 34-byte record of ZOZ.DTA: a station location. The station reader and the
// companion tool share this layout.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "datafiles/PString.hpp"

namespace datafiles {

struct StationRecord {
    static constexpr std::size_t size = 34;
    static constexpr std::string_view fileName = "ZOZ.DTA";
    static constexpr std::size_t fileRecords = 6;  // the station list shows records 0..5
    PString<15> name;      // 0: PString[15], CP437; fewer than 2 characters = empty slot
    double latitude = 0;   // 16: Real48, degrees, north positive
    double longitude = 0;  // 22: Real48, degrees, east positive
    double height = 0;     // 28: Real48, metres above sea level

    static StationRecord decode(std::span<const std::uint8_t, size> bytes);
    std::array<std::uint8_t, size> encode() const;
};

}  // namespace datafiles
