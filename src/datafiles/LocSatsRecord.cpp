/*
 * Picks the page length out of a settings record and carries the bytes around it unchanged. The
 * three parts must cover the record without a gap, 18 + 2 + 2 = 22, or encoding would write zeros
 * over the uncovered bytes.
 */
#include "datafiles/LocSatsRecord.hpp"

#include <algorithm>

#include "datafiles/Real48.hpp"

namespace datafiles {

LocSatsRecord LocSatsRecord::decode(std::span<const std::uint8_t, size> b) {
    LocSatsRecord r;
    std::copy_n(b.begin(), r.leadingBytes.size(), r.leadingBytes.begin());
    r.pageLineCount = readInt16(b, 18);
    std::copy_n(b.begin() + 20, r.trailingBytes.size(), r.trailingBytes.begin());
    return r;
}

std::array<std::uint8_t, LocSatsRecord::size> LocSatsRecord::encode() const {
    std::array<std::uint8_t, size> b{};
    std::copy(leadingBytes.begin(), leadingBytes.end(), b.begin());
    writeInt16(b, 18, pageLineCount);
    std::copy(trailingBytes.begin(), trailingBytes.end(), b.begin() + 20);
    return b;
}

}  // namespace datafiles
