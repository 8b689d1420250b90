#pragma once
// RADAT.SAT as the tracker reads it: the start-up check that lists the satellite
// names and notes the file date, and the loader that finds a satellite's element
// set by name at every satellite change. The start-up and the satellite choice
// call it.

#include <array>
#include <cstdint>
#include <vector>

#include "datafiles/ElementRecord.hpp"
#include "datafiles/PString.hpp"
#include "datafiles/StationFile.hpp"
#include "pc/Machine.hpp"
#include "texts/Catalogue.hpp"

namespace datafiles {

struct ElementFile {
    static constexpr std::size_t recordCount = ElementRecord::fileRecords;

    int satCount = 0;  // non-empty records
    // Entries 1..satCount: the first 13 characters of each name, in file order.
    std::array<PString<13>, recordCount + 1> satNameTable{};
    // Entry k holds k, the list position of entry k.
    std::array<std::int16_t, recordCount + 1> satListPosition{};
    int listFirst = 1;  // initial list window of the satellite choice
    int listLast = 0;
    FileDate radatDate;
    int elementRecordIndex = 0;  // record of the last name that matched

    // Start-up, once: a missing file ends the program through the missing-file
    // screen, a short or unreadable one with the I/O code.
    void checkElementFile(pc::Machine& machine, const texts::Catalogue& text = {});
    // The record whose name matches chosenName (the stored name's first 13
    // characters; the last match wins); without a match the record found last time.
    ElementRecord loadElementRecord(pc::Machine& machine, const PString<13>& chosenName);
    // Every record with a name, in file order, for the pass list of the web view.
    std::vector<ElementRecord> loadNamedRecords(pc::Machine& machine) const;
};

// True when a stored name, cut to 13 characters as every list holds it, is name.
bool elementNameMatches(const PString<15>& stored, const PString<13>& name);

}  // namespace datafiles
