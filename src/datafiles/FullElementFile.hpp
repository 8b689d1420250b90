#pragma once
// RADAT.OMM: beside RADAT.SAT, the whole element set of each of its records as it
// was read (OMM field names, CSV), for the SGP4 model, which needs the drag term
// RADAT.SAT has no room for. The data tool writes it with RADAT.SAT; the tracker
// and the tool's predictions read it when the SGP4 model is chosen.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace datafiles {

struct FullElementSet {
    std::string name;           // UTF-8, the RADAT.SAT record's name
    long catalogueNumber = 0;   // up to 9 digits
    int epochYear = 2000;       // four digits
    double epochDay = 1;        // day of year with fraction, 1.0 = 0 h UTC 1 January
    double meanMotion = 0;      // revolutions per day
    double meanMotionDot = 0;   // first derivative / 2, revolutions per day^2, as published
    double meanMotionDdot = 0;  // second derivative / 6, revolutions per day^3, as published
    double eccentricity = 0;
    double inclination = 0;  // degrees
    double raan = 0;         // degrees
    double argPerigee = 0;   // degrees
    double meanAnomaly = 0;  // degrees
    double bstar = 0;        // 1 / Earth radii
    long elementSetNumber = 0;
    long revolution = 0;  // revolution number at epoch
};

inline constexpr std::string_view fullElementFileName = "RADAT.OMM";
inline constexpr std::size_t fullElementRecords = 49;  // as RADAT.SAT

// One slot per RADAT.SAT record; an empty slot is a record without a set.
using FullElementSlots = std::array<std::optional<FullElementSet>, fullElementRecords>;

std::string encodeFullElementFile(const FullElementSlots& slots);

struct FullElementRead {
    FullElementSlots slots;
    std::string error;  // "line 3: ..." when the text is not such a file; slots then empty
};
FullElementRead decodeFullElementFile(std::string_view text);

// The set of the record whose name (UTF-8) is given, the last of them as the
// tracker takes the last record of a name; none where no slot has it.
std::optional<FullElementSet> findFullSet(const FullElementSlots& slots, std::string_view name);

// RADAT.OMM beside an element file: its name with the extension .OMM.
std::filesystem::path fullElementPath(const std::filesystem::path& elementFile);

}  // namespace datafiles
