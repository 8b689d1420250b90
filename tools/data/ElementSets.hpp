#pragma once
// Element sets as the element services publish them (three-line TLE text, OMM in
// CSV, JSON or XML, and lists of TLEs in JSON), their selection, and their
// conversion into RADAT.SAT records. Used by the elements and fetch commands.

#include <string>
#include <string_view>
#include <vector>

#include "datafiles/ElementRecord.hpp"
#include "datafiles/FullElementFile.hpp"

namespace tool {

struct ElementSet {
    std::string name;          // UTF-8, as in the input
    long catalogueNumber = 0;  // Alpha-5 numbers decoded (A0000 = 100000)
    long line = 0;             // input line where the set starts
    long entry = 0;            // or, in JSON, which has no lines to name, its entry from 1
    int epochYear = 0;         // two digits
    double epochDay = 0;       // day of year with fraction, 1.0 = 0 h 1 January UTC
    double inclination = 0;    // degrees
    double raan = 0;           // degrees
    double eccentricity = 0;
    double argPerigee = 0;       // degrees
    double meanAnomaly = 0;      // degrees
    double meanMotion = 0;       // revolutions per day
    double meanMotionDot2 = 0;   // first derivative of mean motion / 2, rev/day^2, as published
    long revolution = 0;         // revolution number at epoch
    double meanMotionDdot6 = 0;  // second derivative of mean motion / 6, rev/day^3, as published
    double bstar = 0;            // drag term, 1 / Earth radii
    long elementSetNumber = 0;
};

// Every parser throws InputError naming file and line for anything it cannot read.
// Given skipped, a set it cannot read is left out instead, with a line in skipped
// that names it; a file without one good set is still refused.

// Three-line TLE text (name, line 1, line 2); checksums verified.
std::vector<ElementSet> parseTle(std::string_view text, const std::string& fileName,
                                 std::vector<std::string>* skipped = nullptr);
// OMM in CSV with a header row (OBJECT_NAME, NORAD_CAT_ID, EPOCH, MEAN_MOTION, ...).
std::vector<ElementSet> parseOmmCsv(std::string_view text, const std::string& fileName,
                                    std::vector<std::string>* skipped = nullptr);
// A JSON array of OMM objects (the CSV's columns as keys), or of TLEs as objects
// with the three lines tle0, tle1 and tle2.
std::vector<ElementSet> parseJson(std::string_view text, const std::string& fileName,
                                  std::vector<std::string>* skipped = nullptr);
// OMM in XML: one <omm> element a set, its values in elements named as the CSV's columns.
std::vector<ElementSet> parseOmmXml(std::string_view text, const std::string& fileName,
                                    std::vector<std::string>* skipped = nullptr);
// Any of them, told apart by the first non-blank line.
std::vector<ElementSet> parseElementSets(std::string_view text, const std::string& fileName,
                                         std::vector<std::string>* skipped = nullptr);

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

// How well a published name names a stored one (CP437, at most 15 characters),
// letter case aside: 3 the same name, 2 the name in its parentheses ("SO-50" in
// "SAUDISAT 1C (SO-50)"), 1 the name before them ("ISS" in "ISS (ZARYA)"), 0 not
// at all.
int nameMatch(std::string_view stored, const std::string& published);

// The tracker lists and finds a satellite by the first 13 characters of its name.
inline constexpr std::size_t trackedNameLength = 13;

// The name a record stores for a published one (CP437): the name itself when it
// fits in 13 characters; else its designator in parentheses ("SO-50" of
// "SAUDISAT 1C (SO-50)") when that fits, else its words that fit, else the name
// cut to 13.
std::string storedName(const std::string& name);

// Where a set stands, for messages: "file:14" or "file: entry 3".
std::string placeOf(const ElementSet& set, const std::string& fileName);

// The record of one set: its stored name (above), decay rate = ṅ/2 as published,
// semi-major axis 0 so that the tracker derives it from the mean motion.
datafiles::ElementRecord toElementRecord(const ElementSet& set);
// The whole set for RADAT.OMM, under the name its RADAT.SAT record has.
datafiles::FullElementSet toFullElementSet(const ElementSet& set,
                                           const datafiles::PString<15>& recordName);

}  // namespace tool
