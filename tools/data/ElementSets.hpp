#pragma once
// Element sets as the element services publish them (three-line TLE text and OMM
// CSV), their selection, and their conversion into RADAT.SAT records. Used by the
// elements command and its tests.

#include <string>
#include <string_view>
#include <vector>

#include "datafiles/ElementRecord.hpp"

namespace tool {

struct ElementSet {
    std::string name;          // UTF-8, as in the input
    long catalogueNumber = 0;  // Alpha-5 numbers decoded (A0000 = 100000)
    long line = 0;             // input line where the set starts
    int epochYear = 0;         // two digits
    double epochDay = 0;       // day of year with fraction, 1.0 = 0 h 1 January UTC
    double inclination = 0;    // degrees
    double raan = 0;           // degrees
    double eccentricity = 0;
    double argPerigee = 0;      // degrees
    double meanAnomaly = 0;     // degrees
    double meanMotion = 0;      // revolutions per day
    double meanMotionDot2 = 0;  // first derivative of mean motion / 2, rev/day^2, as published
    long revolution = 0;        // revolution number at epoch
};

// Three-line TLE text (name, line 1, line 2); checksums verified. Throws InputError
// naming file and line for anything it cannot read.
std::vector<ElementSet> parseTle(std::string_view text, const std::string& fileName);
// OMM in CSV with a header row (OBJECT_NAME, NORAD_CAT_ID, EPOCH, MEAN_MOTION, ...).
std::vector<ElementSet> parseOmmCsv(std::string_view text, const std::string& fileName);
// Either of the two, told apart by the first non-blank line.
std::vector<ElementSet> parseElementSets(std::string_view text, const std::string& fileName);

// Catalogue number of a five-character field: digits or Alpha-5; -1 if neither.
long parseCatalogueNumber(std::string_view field);

// The sets a selection names (by name, case-blind, or by catalogue number), in the
// order of the input; an empty selection keeps all. A selection that names no set
// is an error.
std::vector<ElementSet> selectSets(const std::vector<ElementSet>& sets,
                                   const std::vector<std::string>& selection,
                                   const std::string& fileName);

// A name in CP437: each character CP437 lacks, and each byte of an invalid UTF-8
// sequence, becomes '?'; lossy (when given) tells whether any did.
std::string cp437Name(std::string_view utf8, bool* lossy = nullptr);

// The record of one set: name in CP437 cut to 15, decay rate = ṅ/2 as published,
// semi-major axis 0 so that the tracker derives it from the mean motion.
datafiles::ElementRecord toElementRecord(const ElementSet& set);

}  // namespace tool
