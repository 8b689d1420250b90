#pragma once
// One 789-byte record of MODESAT.DTA: a satellite's transponder mode schedule by
// orbit phase or by time, and (record 0 only) the automatic-station flag. The mode
// schedule loader, the station step and the companion tool share it.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "datafiles/PString.hpp"

namespace datafiles {

struct ModeScheduleRecord {
    static constexpr std::size_t size = 789;
    static constexpr std::string_view fileName = "MODESAT.DTA";
    static constexpr std::size_t fileRecords = 7;  // the tracker always reads records 0..6
    static constexpr std::size_t phaseSlots = 6;
    static constexpr std::size_t timeSlots = 30;

    std::int16_t recordNumber = 0;  // 0: int16, not read; overwritten in memory when loaded
    std::uint8_t autoStation = 0;   // 2: byte, record 0 only: nonzero = station 1 without asking
    PString<13> satellite;          // 3: PString[13], CP437, matched exactly
    PString<5> kind;                // 17: PString[5], "phase" or "time"
    std::int16_t phaseCount = 0;    // 23: int16, 0..6
    std::array<PString<2>, phaseSlots> phaseModeName{};  // 25: 6 x PString[2]
    // 43 + 4i and 45 + 4i (i from 0): int16 start and end in 1/256 orbit, 0 at perigee;
    // an end below the start runs through phase 0.
    std::array<std::int16_t, phaseSlots> phaseStart{};
    std::array<std::int16_t, phaseSlots> phaseEnd{};
    std::int16_t timeCount = 0;                     // 67: int16, 0..30
    std::array<PString<4>, timeSlots> timeTextA{};  // 69: 30 x PString[4], not used by the tracker
    std::array<PString<4>, timeSlots> timeTextB{};  // 219: 30 x PString[4], not used by the tracker
    std::array<double, timeSlots> timeStart{};  // 369: 30 x Real48, day of year with fraction, UTC
    std::array<double, timeSlots> timeEnd{};    // 549: 30 x Real48, same scale
    std::array<PString<1>, timeSlots> timeMode{};  // 729: 30 x PString[1], mode letter

    // The counts as far as the tables reach: a stored count outside 0..6 (0..30)
    // is cut to the table, so no reader indexes past it.
    std::size_t usablePhaseCount() const;
    std::size_t usableTimeCount() const;

    static ModeScheduleRecord decode(std::span<const std::uint8_t, size> bytes);
    std::array<std::uint8_t, size> encode() const;
};

}  // namespace datafiles
