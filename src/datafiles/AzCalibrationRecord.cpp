/*
 * Converts the azimuth calibration between its file bytes and its fields. Decoding and encoding
 * repeat the same offsets, so a layout change must be made in both: one 2-byte integer, then six
 * 6-byte reals, 2 + 6 * 6 = 38 bytes.
 */
#include "datafiles/AzCalibrationRecord.hpp"

#include "datafiles/Real48.hpp"

namespace datafiles {

AzCalibrationRecord AzCalibrationRecord::decode(std::span<const std::uint8_t, size> b) {
    AzCalibrationRecord r;
    // Kept although unused, so that encoding a decoded record does not clear it.
    r.spareWord = readInt16(b, 0);
    r.azCountLow = readReal48(b, 2);
    r.azCountHigh = readReal48(b, 8);
    r.azCountsPerDeg = readReal48(b, 14);
    r.azRefDeg = readReal48(b, 20);
    r.spareReal = readReal48(b, 26);
    r.azEndMargin = readReal48(b, 32);
    return r;
}

std::array<std::uint8_t, AzCalibrationRecord::size> AzCalibrationRecord::encode() const {
    std::array<std::uint8_t, size> b{};
    writeInt16(b, 0, spareWord);
    writeReal48(b, 2, azCountLow);
    writeReal48(b, 8, azCountHigh);
    writeReal48(b, 14, azCountsPerDeg);
    writeReal48(b, 20, azRefDeg);
    writeReal48(b, 26, spareReal);
    writeReal48(b, 32, azEndMargin);
    return b;
}

}  // namespace datafiles
