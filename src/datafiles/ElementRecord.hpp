#pragma once
// One 78-byte record of RADAT.SAT: a satellite's orbital element set. The element
// file reader, the orbit preparation and the companion tool share this layout.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "datafiles/PString.hpp"

namespace datafiles {

struct ElementRecord {
    static constexpr std::size_t size = 78;
    static constexpr std::string_view fileName = "RADAT.SAT";
    static constexpr std::size_t fileRecords = 49;  // always records 0..48
    PString<15> name;                               // 0: PString[15], CP437
    std::int16_t epochYear = 0;                     // 16: int16, two digits
    double epochDay = 0;       // 18: Real48, day of year with fraction, 1.0 = 0 h 1 January UTC
    double inclination = 0;    // 24: Real48, degrees
    double raan = 0;           // 30: Real48, degrees
    double eccentricity = 0;   // 36: Real48
    double argPerigee = 0;     // 42: Real48, degrees
    double meanAnomaly = 0;    // 48: Real48, degrees
    double meanMotion = 0;     // 54: Real48, revolutions per day
    double decayRate = 0;      // 60: Real48, revolutions per day per day
    double epochOrbit = 0;     // 66: Real48, revolution number at epoch
    double semiMajorAxis = 0;  // 72: Real48, km; below 1000 = not given

    static ElementRecord decode(std::span<const std::uint8_t, size> bytes);
    std::array<std::uint8_t, size> encode() const;
};

}  // namespace datafiles
