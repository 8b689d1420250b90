#pragma once
// One 30-byte record of SATSEL.DTA: a stored satellite pair. Record n holds pair n
// (record 0 is never read); the pair readers and the companion tool share it.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "datafiles/PString.hpp"

namespace datafiles {

struct PairRecord {
    static constexpr std::size_t size = 30;
    static constexpr std::string_view fileName = "SATSEL.DTA";
    static constexpr std::size_t fileRecords = 26;  // record n holds pair n; record 0 is never read
    std::int16_t pairNo = 0;                        // 0: int16, number shown by the pair browser
    PString<13> pairName1;  // 2: PString[13], CP437, satellite 1 as in RADAT.SAT
    PString<13> pairName2;  // 16: PString[13], CP437, satellite 2

    // Both names given: the pair can be taken for alternation.
    bool complete() const { return !pairName1.empty() && !pairName2.empty(); }

    static PairRecord decode(std::span<const std::uint8_t, size> bytes);
    std::array<std::uint8_t, size> encode() const;
};

}  // namespace datafiles
