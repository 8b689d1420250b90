/*
 * Converts the elevation calibration between its file bytes and its fields. Both directions must
 * keep the same offsets: a 2-byte integer and four 6-byte reals fill 2 + 4 * 6 = 26 bytes, with no
 * padding between them.
 */
#include "datafiles/ElCalibrationRecord.hpp"

#include "datafiles/Real48.hpp"

namespace datafiles {

ElCalibrationRecord ElCalibrationRecord::decode(std::span<const std::uint8_t, size> b) {
    ElCalibrationRecord r;
    r.spareWord = readInt16(b, 0);
    r.elControlMinDeg = readReal48(b, 2);
    r.elMaxDeg = readReal48(b, 8);
    r.elCountZero = readReal48(b, 14);
    r.elCountsPerDeg = readReal48(b, 20);
    return r;
}

std::array<std::uint8_t, ElCalibrationRecord::size> ElCalibrationRecord::encode() const {
    std::array<std::uint8_t, size> b{};
    writeInt16(b, 0, spareWord);
    writeReal48(b, 2, elControlMinDeg);
    writeReal48(b, 8, elMaxDeg);
    writeReal48(b, 14, elCountZero);
    writeReal48(b, 20, elCountsPerDeg);
    return b;
}

}  // namespace datafiles
