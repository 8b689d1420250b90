/*
 * Loads the fixed-size frequency table from its record file and finds entries by satellite name. A
 * load decodes all records into a local copy, checks each figure and only then replaces the table,
 * so the lookups see either the old contents or a complete new set.
 */
#include "tuning/FrequencyList.hpp"

#include <cmath>

#include "datafiles/FrequencyRecord.hpp"

namespace tuning {

namespace {
constexpr const char* fileName = "FREQSAT.DTA";
}

bool usableFrequency(double mhz) {
    return std::fabs(mhz) <= frequencyLimitMHz;  // false for NaN
}

bool FrequencyList::read(const pc::FileSystem& files) {
    pc::RecordFile file;
    if (file.open(files, fileName, datafiles::FrequencyRecord::size) != pc::io::ok) return false;
    // Read into a copy: the table changes only once the whole file has been read.
    std::array<FrequencyEntry, entryCount> fresh{};
    std::array<std::uint8_t, datafiles::FrequencyRecord::size> bytes{};
    for (std::size_t n = 0; n < entryCount; ++n) {
        if (int code = file.read(n, bytes); code != pc::io::ok) pc::ioStop(fileName, code);
        auto r = datafiles::FrequencyRecord::decode(bytes);
        // The record holds the offset in kHz: -3.5 becomes -0.0035 MHz here.
        fresh[n] = FrequencyEntry{r.satName,     r.fsk,        r.uplinkMHz,
                                  r.downlinkMHz, r.rxStartMHz, r.offsetKHz / 1000};
        // With other values of the word txPerRxTurn stays 0, and the up-link keeps its frequency.
        if (r.spareWord == datafiles::FrequencyRecord::Linear) fresh[n].txPerRxTurn = 1;
        if (r.spareWord == datafiles::FrequencyRecord::InvertingLinear) fresh[n].txPerRxTurn = -1;
    }
    file.close();
    // One unusable figure in one record refuses the whole file.
    for (const auto& e : fresh)
        for (double v : {e.uplinkMHz, e.downlinkMHz, e.rxStartMHz, e.offsetMHz})
            if (!usableFrequency(v)) return false;
    entries = fresh;
    return true;
}

// The pointer leads into entries, so a later successful read changes what it shows.
const FrequencyEntry* FrequencyList::firstMatch(const datafiles::PString<13>& name) const {
    for (const auto& e : entries)
        if (e.satName == name) return &e;
    return nullptr;
}

// Runs through the whole table: with the same name in records 2 and 7 this gives 7, firstMatch
// gives 2.
const FrequencyEntry* FrequencyList::lastMatch(const datafiles::PString<13>& name) const {
    const FrequencyEntry* found = nullptr;
    for (const auto& e : entries)
        if (e.satName == name) found = &e;
    return found;
}

}  // namespace tuning
