#pragma once
// One 22-byte record of LOCSATS.DTA, the settings of the tracking-table tools. The
// table viewer reads only the page length of record 1; the other bytes are kept
// as they stand so that a rewritten file loses nothing.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace datafiles {

struct LocSatsRecord {
    static constexpr std::size_t size = 22;
    static constexpr std::string_view fileName = "LOCSATS.DTA";
    static constexpr std::size_t pageRecord = 1;  // the viewer reads the second record
    std::array<std::uint8_t, 18> leadingBytes{};  // 0: 18 bytes, not used by the tracker
    std::int16_t pageLineCount = 0;               // 18: int16, table lines per page less 3
    std::array<std::uint8_t, 2> trailingBytes{};  // 20: 2 bytes, not used by the tracker

    static LocSatsRecord decode(std::span<const std::uint8_t, size> bytes);
    std::array<std::uint8_t, size> encode() const;
};

}  // namespace datafiles
