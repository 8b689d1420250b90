/*
 * Converts a satellite's frequency entry between its file bytes and its fields; the one-byte flag
 * at 16 puts the four reals at odd offsets, ending at 17 + 4 * 6 = 41.
 */
#include "datafiles/FrequencyRecord.hpp"

#include "datafiles/Real48.hpp"

namespace datafiles {

FrequencyRecord FrequencyRecord::decode(std::span<const std::uint8_t, size> b) {
    FrequencyRecord r;
    r.spareWord = readInt16(b, 0);
    r.satName = PString<13>::decode(b, 2);
    // Any nonzero byte counts as set, but encoding writes 1, so a stored 5 comes back as 1.
    r.fsk = b[16] != 0;
    r.uplinkMHz = readReal48(b, 17);
    r.downlinkMHz = readReal48(b, 23);
    r.rxStartMHz = readReal48(b, 29);
    r.offsetKHz = readReal48(b, 35);
    return r;
}

std::array<std::uint8_t, FrequencyRecord::size> FrequencyRecord::encode() const {
    std::array<std::uint8_t, size> b{};
    writeInt16(b, 0, spareWord);
    satName.encode(b, 2);
    b[16] = fsk ? 1 : 0;
    writeReal48(b, 17, uplinkMHz);
    writeReal48(b, 23, downlinkMHz);
    writeReal48(b, 29, rxStartMHz);
    writeReal48(b, 35, offsetKHz);
    return b;
}

}  // namespace datafiles
