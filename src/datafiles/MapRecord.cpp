/*
 * Converts one run of land between its file bytes and four 16-bit integers. Row and columns are
 * not checked against the grid here, so negative or reversed values pass through.
 */
#include "datafiles/MapRecord.hpp"

#include "datafiles/Real48.hpp"

namespace datafiles {

MapRun MapRun::decode(std::span<const std::uint8_t, size> b) {
    MapRun r;
    r.spareWord = readInt16(b, 0);
    r.row = readInt16(b, 2);
    r.xStart = readInt16(b, 4);
    r.xEnd = readInt16(b, 6);
    return r;
}

std::array<std::uint8_t, MapRun::size> MapRun::encode() const {
    std::array<std::uint8_t, size> b{};
    writeInt16(b, 0, spareWord);
    writeInt16(b, 2, row);
    writeInt16(b, 4, xStart);
    writeInt16(b, 6, xEnd);
    return b;
}

}  // namespace datafiles
