#pragma once
// One 41-byte record of FREQSAT.DTA: a satellite's transponder frequencies and
// tuning start. The frequency list reader and the companion tool share it.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "datafiles/PString.hpp"

namespace datafiles {

struct FrequencyRecord {
    static constexpr std::size_t size = 41;
    static constexpr std::string_view fileName = "FREQSAT.DTA";
    static constexpr std::size_t fileRecords = 21;  // the list always holds 21 entries
    // The transponder's passband, which the CAT tuning's transmit side follows
    // when the operator turns the receive dial; the old program read past the word.
    enum Passband : std::int16_t { SinglePair = 0, Linear = 1, InvertingLinear = 2 };
    std::int16_t spareWord = SinglePair;  // 0: int16, Passband; other values count as 0
    PString<13> satName;     // 2: PString[13], CP437, compared exactly with RADAT.SAT names
    bool fsk = false;        // 16: flag, down-link carries FSK
    double uplinkMHz = 0;    // 17: Real48, MHz, 0 = none
    double downlinkMHz = 0;  // 23: Real48, MHz, 0 = none
    double rxStartMHz = 0;   // 29: Real48, MHz, above 10 = pulse tuning on
    double offsetKHz = 0;    // 35: Real48, kHz added to the receive frequency

    static FrequencyRecord decode(std::span<const std::uint8_t, size> bytes);
    std::array<std::uint8_t, size> encode() const;
};

}  // namespace datafiles
