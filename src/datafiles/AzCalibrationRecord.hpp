#pragma once
// One 38-byte record of ANTACTRL.DTA: the azimuth rotator's count-to-degree
// calibration. The calibration loader and the companion tool share it.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace datafiles {

struct AzCalibrationRecord {
    static constexpr std::size_t size = 38;
    static constexpr std::string_view fileName = "ANTACTRL.DTA";
    static constexpr std::size_t fileRecords = 1;
    std::int16_t spareWord = 0;  // 0: int16, read past
    double azCountLow = 0;  // 2: Real48, count at the low end, where the antenna points to azRefDeg
    double azCountHigh = 0;     // 8: Real48, count at the high end
    double azCountsPerDeg = 0;  // 14: Real48, counts per degree
    double azRefDeg = 0;        // 20: Real48, degrees at azCountLow
    double spareReal = 0;       // 26: Real48, read past
    double azEndMargin = 0;     // 32: Real48, counts kept clear of both ends

    static AzCalibrationRecord decode(std::span<const std::uint8_t, size> bytes);
    std::array<std::uint8_t, size> encode() const;
};

}  // namespace datafiles
