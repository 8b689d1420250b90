#pragma once
// TRCFG.DTA: the station's fixed settings in one 39-byte record, and the loaded
// form in converted units that every hardware subsystem reads.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace datafiles {

struct TrackerConfig {
    static constexpr std::size_t size = 39;
    static constexpr std::string_view fileName = "TRCFG.DTA";
    static constexpr std::size_t fileRecords = 1;  // further records are not read
    std::int16_t mapColour = 0;                    // 0: int16, VGA map colour
    std::int16_t spareWord = 0;                    // 2: int16, read past
    std::int16_t lptNumber = 1;                    // 4: int16, 1 = 0x378, else 0x278
    std::int16_t pulseLengthMs = 0;                // 6: int16, ms
    std::int16_t pulsePauseMs = 0;                 // 8: int16, ms
    std::int16_t clockOffsetHours = 0;             // 10: int16, PC clock ahead of UTC, hours
    double antennaThreshold = 0;                   // 12: Real48, degrees
    double tuningStepKHz = 0;                      // 18: Real48, kHz per pulse
    bool pulseBeep = false;                        // 24: flag
    double azTurnSeconds = 0;                      // 25: Real48, s for 360 degrees
    double elTurnSeconds = 0;                      // 31: Real48, s for 90 degrees
    bool azLock = false;                           // 37: flag
    bool elLock = false;                           // 38: flag

    static TrackerConfig decode(std::span<const std::uint8_t, size> bytes);
    std::array<std::uint8_t, size> encode() const;
};

struct LoadedConfig {
    TrackerConfig file;
    double tuningStepMHz = 0;
    double azTurnHours = 0;
    double elTurnHours = 0;
    std::uint16_t lptDataPort = 0x278;
    std::uint16_t lptStatusPort = 0x279;
    std::uint16_t lptControlPort = 0x27A;

    static LoadedConfig from(const TrackerConfig& c);
};

}  // namespace datafiles
