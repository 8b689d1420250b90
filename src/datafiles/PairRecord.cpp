/*
 * Maps the pair record to its fields and back at matching offsets; each name takes a length byte
 * and 13 characters, so 2 + 14 + 14 = 30 bytes.
 */
#include "datafiles/PairRecord.hpp"

#include "datafiles/Real48.hpp"

namespace datafiles {

PairRecord PairRecord::decode(std::span<const std::uint8_t, size> b) {
    PairRecord r;
    r.pairNo = readInt16(b, 0);
    r.pairName1 = PString<13>::decode(b, 2);
    r.pairName2 = PString<13>::decode(b, 16);
    return r;
}

std::array<std::uint8_t, PairRecord::size> PairRecord::encode() const {
    std::array<std::uint8_t, size> b{};
    writeInt16(b, 0, pairNo);
    pairName1.encode(b, 2);
    pairName2.encode(b, 16);
    return b;
}

}  // namespace datafiles
