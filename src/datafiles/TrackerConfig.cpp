/*
 * Converts the 39-byte settings record to its fields and back, and derives from it the units and
 * printer port addresses used at run time. decode and encode have to keep the same offsets.
 */
#include "datafiles/TrackerConfig.hpp"

#include "datafiles/Real48.hpp"

namespace datafiles {

TrackerConfig TrackerConfig::decode(std::span<const std::uint8_t, size> b) {
    TrackerConfig c;
    c.mapColour = readInt16(b, 0);
    c.spareWord = readInt16(b, 2);
    c.lptNumber = readInt16(b, 4);
    c.pulseLengthMs = readInt16(b, 6);
    c.pulsePauseMs = readInt16(b, 8);
    c.clockOffsetHours = readInt16(b, 10);
    c.antennaThreshold = readReal48(b, 12);
    c.tuningStepKHz = readReal48(b, 18);
    // Any nonzero byte counts as set, while encode writes 1, so a stored 5 comes back as 1.
    c.pulseBeep = b[24] != 0;
    c.azTurnSeconds = readReal48(b, 25);
    c.elTurnSeconds = readReal48(b, 31);
    c.azLock = b[37] != 0;
    c.elLock = b[38] != 0;
    return c;
}

std::array<std::uint8_t, TrackerConfig::size> TrackerConfig::encode() const {
    std::array<std::uint8_t, size> b{};
    writeInt16(b, 0, mapColour);
    writeInt16(b, 2, spareWord);
    writeInt16(b, 4, lptNumber);
    writeInt16(b, 6, pulseLengthMs);
    writeInt16(b, 8, pulsePauseMs);
    writeInt16(b, 10, clockOffsetHours);
    writeReal48(b, 12, antennaThreshold);
    writeReal48(b, 18, tuningStepKHz);
    b[24] = pulseBeep ? 1 : 0;
    writeReal48(b, 25, azTurnSeconds);
    writeReal48(b, 31, elTurnSeconds);
    b[37] = azLock ? 1 : 0;
    b[38] = elLock ? 1 : 0;
    return b;
}

// The derived values are computed once; a later change to file does not reach them. A step of 5
// kHz becomes 0.005 MHz, and 90 s becomes 0.025 h.
LoadedConfig LoadedConfig::from(const TrackerConfig& c) {
    LoadedConfig l;
    l.file = c;
    l.tuningStepMHz = c.tuningStepKHz / 1000.0;
    l.azTurnHours = c.azTurnSeconds / 3600.0;
    l.elTurnHours = c.elTurnSeconds / 3600.0;
    // Every number except 1, including 0 and 3, selects the 0x278 group. Status and control lie at
    // the data port plus 1 and plus 2.
    bool first = c.lptNumber == 1;
    l.lptDataPort = first ? 0x378 : 0x278;
    l.lptStatusPort = first ? 0x379 : 0x279;
    l.lptControlPort = first ? 0x37A : 0x27A;
    return l;
}

}  // namespace datafiles
