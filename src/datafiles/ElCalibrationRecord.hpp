#pragma once
// One 26-byte record of ANTECTRL.DTA: the elevation rotator's calibration and the
// elevation limits of automatic pointing. The calibration loader and the companion
// tool share it.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace datafiles {

struct ElCalibrationRecord {
    static constexpr std::size_t size = 26;
    static constexpr std::string_view fileName = "ANTECTRL.DTA";
    static constexpr std::size_t fileRecords = 1;
    std::int16_t spareWord = 0;  // 0: int16, read past
    double elControlMinDeg = 0;  // 2: Real48, degrees from which automatic pointing works
    double elMaxDeg = 0;         // 8: Real48, highest elevation the antenna is sent to, degrees
    double elCountZero = 0;      // 14: Real48, count at 0 degrees
    double elCountsPerDeg = 0;   // 20: Real48, counts per degree

    static ElCalibrationRecord decode(std::span<const std::uint8_t, size> bytes);
    std::array<std::uint8_t, size> encode() const;
};

}  // namespace datafiles
