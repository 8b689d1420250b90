/*
 * Maps the station record to its fields and back at matching offsets: a length byte with 15
 * characters, then three 6-byte reals, 16 + 3 * 6 = 34 bytes.
 */
#include "datafiles/StationRecord.hpp"

#include "datafiles/Real48.hpp"

namespace datafiles {

StationRecord StationRecord::decode(std::span<const std::uint8_t, size> b) {
    StationRecord r;
    r.name = PString<15>::decode(b, 0);
    r.latitude = readReal48(b, 16);
    r.longitude = readReal48(b, 22);
    r.height = readReal48(b, 28);
    return r;
}

std::array<std::uint8_t, StationRecord::size> StationRecord::encode() const {
    std::array<std::uint8_t, size> b{};
    name.encode(b, 0);
    writeReal48(b, 16, latitude);
    writeReal48(b, 22, longitude);
    writeReal48(b, 28, height);
    return b;
}

}  // namespace datafiles
