#pragma once
// FREQSAT.DTA in memory: the 21 entries of up-link, down-link, tuning start and
// receive offset per satellite name. The frequency set-up loads it and looks up
// the current satellite (first match); the satellite choice looks up the start
// frequencies of the two chosen satellites (last match).

#include <array>

#include "datafiles/PString.hpp"
#include "pc/Files.hpp"

namespace tuning {

struct FrequencyEntry {
    datafiles::PString<13> satName;
    bool fsk = false;
    double uplinkMHz = 0;
    double downlinkMHz = 0;
    double rxStartMHz = 0;
    double offsetMHz = 0;  // the file's kHz / 1000
    // How the up-link moves with a turn of the receive dial across the passband:
    // -1 inverting, +1 not, 0 a single pair of frequencies (FM), which it keeps.
    int txPerRxTurn = 0;
};

// A frequency or offset in MHz a station can have: finite and within 10^6 MHz
// either way. Anything beyond is refused where it is read, so that no tuning
// difference becomes a burst without end.
inline constexpr double frequencyLimitMHz = 1e6;
bool usableFrequency(double mhz);

struct FrequencyList {
    static constexpr std::size_t entryCount = 21;
    std::array<FrequencyEntry, entryCount> entries{};

    // Reads all 21 records. False when the file does not open or holds a value no
    // station has (the caller shows the missing-file message, and the table stays
    // as it was); a short or unreadable file ends the program with the I/O error
    // report.
    bool read(const pc::FileSystem& files);
    // Names compare exactly, case and blanks included.
    const FrequencyEntry* firstMatch(const datafiles::PString<13>& name) const;
    const FrequencyEntry* lastMatch(const datafiles::PString<13>& name) const;
};

}  // namespace tuning
