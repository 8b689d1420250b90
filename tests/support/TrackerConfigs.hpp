#pragma once
// The configuration records (TRCFG.DTA) the tests and benchmarks run the
// tracker and the tuning with.

#include <cstdint>

#include "datafiles/TrackerConfig.hpp"

namespace testsupport {

// The station the tracking tests and benchmarks run: LPT1, the map in colour 2,
// pulses of 20 ms 30 ms apart at 0.5 kHz each, the PC clock 2 hours ahead of
// UTC, the antennas moved past 3 degrees.
inline datafiles::TrackerConfig stationConfig() {
    datafiles::TrackerConfig c;
    c.mapColour = 2;
    c.lptNumber = 1;
    c.pulseLengthMs = 20;
    c.pulsePauseMs = 30;
    c.clockOffsetHours = 2;
    c.antennaThreshold = 3;
    c.tuningStepKHz = 0.5;
    return c;
}

// The pulse tuning's own: LPT1, 1 kHz a pulse, pulses of the length and pause given.
inline datafiles::TrackerConfig pulseTuningConfig(int pulseLengthMs = 30, int pulsePauseMs = 20) {
    datafiles::TrackerConfig c;
    c.lptNumber = 1;
    c.pulseLengthMs = static_cast<std::int16_t>(pulseLengthMs);
    c.pulsePauseMs = static_cast<std::int16_t>(pulsePauseMs);
    c.tuningStepKHz = 1;
    return c;
}

}  // namespace testsupport
