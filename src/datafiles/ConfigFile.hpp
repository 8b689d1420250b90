#pragma once
// Loading TRCFG.DTA once at start-up; the start-up sequence calls it before it
// reads any other data file. (The clock line and the device openers read the
// same record quietly before the start-up.)

#include "datafiles/TrackerConfig.hpp"
#include "pc/Machine.hpp"
#include "texts/Catalogue.hpp"

namespace datafiles {

// A tuning step a receiver can have, in kHz: 0, or 1 Hz to 1 GHz either way.
bool plausibleTuningStep(double kHz);

// The configuration (a tuning step beyond plausibleTuningStep counts as a
// faulty file), or the missing-file screen and the end of the program.
// A file shorter than one record stops at once with the I/O error code.
LoadedConfig loadTrackerConfig(pc::Machine& machine, const texts::Catalogue& text = {});

}  // namespace datafiles
