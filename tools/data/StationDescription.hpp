#pragma once
// The readable station description (a TOML file): configuration, stations, pairs,
// frequencies, mode schedules, rotator calibration and the map's sources, checked and turned into
// the records of the tracker's data files, and written back as text by dump. Used by the
// description commands and the dump of those files.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/AzCalibrationRecord.hpp"
#include "datafiles/ElCalibrationRecord.hpp"
#include "datafiles/FrequencyRecord.hpp"
#include "datafiles/ModeScheduleRecord.hpp"
#include "datafiles/PairRecord.hpp"
#include "datafiles/StationRecord.hpp"
#include "datafiles/TrackerConfig.hpp"

namespace tool {

inline constexpr std::size_t stationRecords = datafiles::StationRecord::fileRecords;
inline constexpr std::size_t pairRecords = datafiles::PairRecord::fileRecords;
inline constexpr std::size_t maxPairs = 25;

struct StationDescription {
    std::optional<datafiles::TrackerConfig> config;
    std::vector<datafiles::StationRecord> stations;  // record order, at most 6
    std::array<datafiles::PairRecord, pairRecords> pairs{};
    bool hasPairs = false;
    std::vector<datafiles::FrequencyRecord> frequencies;  // at most 21
    bool hasFrequencies = false;
    bool hasModes = false;
    std::uint8_t autoStation = 0;
    std::vector<datafiles::ModeScheduleRecord> modes;  // at most 7
    std::optional<datafiles::AzCalibrationRecord> azCalibration;
    std::optional<datafiles::ElCalibrationRecord> elCalibration;
    std::optional<std::int16_t> tablePageLineCount;  // [tables]: LOCSATS.DTA's page length less 3
    std::optional<std::string> mapLand;     // [map]: the land polygons KARPISTE.DTA is made from
    std::optional<std::string> mapPicture;  // [map]: the picture of its runs of land, if wanted
    std::optional<std::string> language;    // language = "fi" or "en": the tracker's LANGUAGE.TXT
    std::optional<std::string> orbit;       // orbit = "spec" or "sgp4": the tracker's ORBIT.TXT
    std::vector<std::string> warnings;      // "file:line: text"
};

// Reads and checks the whole description; throws InputError naming file and line.
StationDescription readStationDescription(const std::string& text, const std::string& fileName);

// Latitude and longitude in degrees of the centre of a Maidenhead locator of 4, 6
// or 8 characters; nullopt for anything else.
std::optional<std::pair<double, double>> maidenheadToDegrees(std::string_view locator);

// Text of one file's records in the description format; reading it back writes the
// same bytes.
std::string describeConfig(const datafiles::TrackerConfig& c);
std::string describeStations(const std::vector<datafiles::StationRecord>& records);
std::string describePairs(const std::vector<datafiles::PairRecord>& records);
std::string describeFrequencies(const std::vector<datafiles::FrequencyRecord>& records);
std::string describeModes(const std::vector<datafiles::ModeScheduleRecord>& records);
std::string describeAzCalibration(const datafiles::AzCalibrationRecord& r);
std::string describeElCalibration(const datafiles::ElCalibrationRecord& r);

// The shortest decimal text that writes the same Real48 bytes as value.
std::string formatReal48(double value);
// A CP437 text as a quoted TOML string.
std::string quoted(std::string_view cp437);

}  // namespace tool
