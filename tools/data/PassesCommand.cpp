/*
 * Predicts the passes of one satellite over one station and prints them as a text table or as CSV.
 * The run settles the station, the start and the span, then finds the satellite's record and, for
 * SGP4, its full element set; with these it sets up the pass table, has it predict and prints the
 * result. Messages go to the error stream, with exit code 2 for a missing or badly written option
 * and 1 for data that cannot be used. Callers with plain words go through the tool's general
 * command runner, and so through the same parser.
 */
#include "PassesCommand.hpp"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

#include "Commands.hpp"
#include "OrbitChoice.hpp"
#include "ToolError.hpp"
#include "base/Cp437.hpp"
#include "base/Numbers.hpp"
#include "datafiles/ElementFile.hpp"
#include "datafiles/ElementRecord.hpp"
#include "datafiles/RecordBytes.hpp"
#include "datafiles/StationFile.hpp"
#include "datafiles/StationRecord.hpp"
#include "orbit/Calendar.hpp"
#include "orbit/PassTable.hpp"
#include "pc/Clock.hpp"
#include "pc/Files.hpp"

namespace tool {

namespace {

// Reads exactly three numbers parted by two commas. The outputs are set before the range test, so
// they count only when the result is true.
bool parseStation(const std::string& text, double& lat, double& lon, double& heightM) {
    std::array<double, 3> v{};
    std::size_t from = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        std::size_t comma = text.find(',', from);
        // The first two parts must end at a comma and the third must not: "60.2,24.9" fails at k =
        // 1 and "1,2,3,4" at k = 2.
        if ((k < 2) != (comma != std::string::npos)) return false;
        std::string part = text.substr(from, k < 2 ? comma - from : std::string::npos);
        if (!base::parseReal(part, v[k])) return false;
        // After the third part comma is npos and this wraps to 0, which nothing reads any more.
        from = comma + 1;
    }
    lat = v[0];
    lon = v[1];
    heightM = v[2];
    // Longitude may run a full turn either way, so 335 and -25 are both taken for the same
    // meridian.
    return lat >= -90 && lat <= 90 && lon >= -360 && lon <= 360 && std::fabs(heightM) < 1e5;
}

// At most limit bytes of the file: a reader reads no further than its records.
std::optional<std::vector<std::uint8_t>> readBytes(const std::filesystem::path& path,
                                                   std::ostream& err, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "orbikon-data passes: cannot open " << path.string() << "\n";
        return std::nullopt;
    }
    // The buffer starts at the full limit and is cut to what arrived. A file shorter than the
    // limit is therefore no error here; the callers judge what they got.
    std::vector<std::uint8_t> bytes(limit);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// Works on the CP437 bytes of the name. Both sides of a comparison must go through it, as neither
// the file nor the user is bound to one letter case.
datafiles::PString<13> upperCase(const datafiles::PString<13>& name) {
    std::string s(name.view());
    for (char& c : s) c = static_cast<char>(base::upCaseKey(static_cast<std::uint8_t>(c)));
    return datafiles::PString<13>(s);
}

// The last record whose name matches as the tracker's loader matches it (the
// first 13 characters, letter case aside), among the 49 records it reads;
// anything after them is never read.
std::optional<datafiles::ElementRecord> findRecord(const std::string& path,
                                                   const datafiles::PString<13>& name,
                                                   std::ostream& err) {
    auto read =
        readBytes(path, err, datafiles::ElementFile::recordCount * datafiles::ElementRecord::size);
    if (!read) return std::nullopt;
    const std::vector<std::uint8_t>& bytes = *read;
    // A longer file has already been cut to whole records by the read limit, so only a file
    // shorter than that can fail for its length.
    if (bytes.empty() || bytes.size() % datafiles::ElementRecord::size != 0) {
        err << "orbikon-data passes: " << path << " is not an element file (" << bytes.size()
            << " bytes, not whole records of " << datafiles::ElementRecord::size << ")\n";
        return std::nullopt;
    }
    std::optional<datafiles::ElementRecord> found;
    for (std::size_t at = 0; at < bytes.size(); at += datafiles::ElementRecord::size) {
        auto record = datafiles::ElementRecord::decode(
            std::span<const std::uint8_t, datafiles::ElementRecord::size>(
                bytes.data() + at, datafiles::ElementRecord::size));
        // A name of one character or none marks an empty slot and must not match.
        if (record.name.size() > 1 &&
            upperCase(datafiles::PString<13>(record.name.view())) == upperCase(name))
            found = record;
    }
    if (!found)
        err << "orbikon-data passes: no satellite " << base::cp437ToUtf8(name.view()) << " in "
            << path << "\n";
    return found;
}

// Station n (from 1) of the ZOZ.DTA beside the element file.
std::optional<datafiles::StationRecord> zozStation(const std::string& elementsPath, int n,
                                                   std::ostream& err) {
    // A bare file name has an empty parent path, which here means the current directory.
    auto dir = std::filesystem::path(elementsPath).parent_path();
    auto path = pc::FileSystem(dir.empty() ? "." : dir).resolve(datafiles::StationRecord::fileName);
    auto bytes = readBytes(*path, err,
                           datafiles::StationRecord::fileRecords * datafiles::StationRecord::size);
    if (!bytes) return std::nullopt;
    // Stations are counted from 1 and records from 0, so station 1 is read at index 0.
    auto record =
        datafiles::recordAt<datafiles::StationRecord>(*bytes, static_cast<std::size_t>(n - 1));
    // Two cases share this message: no such record in the file, and a record whose name is under
    // two characters, which is an empty slot.
    if (!record || record->name.size() < 2) {
        err << "orbikon-data passes: " << path->string() << " has no station " << n << "\n";
        return std::nullopt;
    }
    return record;
}

}  // namespace

void addPassesOptions(CLI::App& app, PassesOptions& o) {
    // A repeated option takes its last value instead of being refused. CLI11 copies these defaults
    // into an option when it is added, so this line has to come before the first one.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--elements", o.elements, "element file (RADAT.SAT)")
        ->type_name("FILE")
        ->required();
    app.add_option(
           "--satellite", o.satellite,
           "the satellite as the tracker lists it: its first 13 characters, any letter case")
        ->type_name("NAME")
        ->required();
    auto* station =
        app.add_option("--station", o.station, "degrees north and east, metres above sea level")
            ->type_name("LAT,LON,HEIGHT_M");
    // The number may be left out: with no word or an empty one n keeps its 1, so a bare --zoz
    // means the first station. A word that is no number in range is thrown as a validation error,
    // which the parser reports like its own.
    auto* zoz = app.add_option_function<std::vector<std::string>>(
                       "--zoz",
                       [&o](const std::vector<std::string>& v) {
                           long n = 1;
                           if (!v.empty() && !v[0].empty() &&
                               (!base::parseInt(v[0], n) || n < 1 ||
                                n > static_cast<long>(datafiles::Station::listedRecords)))
                               throw CLI::ValidationError(
                                   "--zoz", "wants a station number 1.." +
                                                std::to_string(datafiles::Station::listedRecords) +
                                                ", not \"" + v[0] + "\"");
                           o.zozStation = static_cast<int>(n);
                       },
                       "station N (default 1) of the ZOZ.DTA beside the element file")
                    ->type_name("[N]")
                    ->expected(0, 1);
    // With this the parser refuses the two together, so runPasses need not settle which of them
    // wins.
    station->excludes(zoz);
    // The start and the days are taken as plain text and parsed in runPasses, which words its own
    // messages about them.
    app.add_option("--start", o.start, "UTC (default: now)")->type_name("\"YYYY-MM-DD hh:mm:ss\"");
    app.add_option("--days", o.days, "length of the span in days")->type_name("D")->required();
    app.add_flag("--csv", o.csv, "comma-separated values instead of the text table");
    addOrbitOption(app, o.orbit);
}

// Puts the subcommand's name back in front of the words, because the general runner picks the
// command by it.
int runPassesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> words = {"passes"};
    words.insert(words.end(), args.begin(), args.end());
    return runCommand(words, out, err);
}

int runPasses(const PassesOptions& o, std::ostream& out, std::ostream& err) {
    double lat = 0, lon = 0, heightM = 0;
    std::string stationName;
    if (o.zozStation) {
        auto r = zozStation(o.elements, *o.zozStation, err);
        if (!r) return 1;
        lat = r->latitude;
        lon = r->longitude;
        heightM = r->height;
        stationName = std::string(r->name.view());
    } else if (o.station.empty()) {
        // The parser cannot demand either option by itself, since each may stand in for the other,
        // so having neither is caught here.
        err << "orbikon-data passes: give --station LAT,LON,HEIGHT_M or --zoz [N]\n";
        return 2;
    } else if (!parseStation(o.station, lat, lon, heightM)) {
        err << "orbikon-data passes: --station wants LAT,LON,HEIGHT_M in degrees and metres "
               "(latitude -90..90), not \""
            << o.station << "\"\n";
        return 2;
    }
    // An empty start means the present moment, taken in UTC like a start given by the user.
    auto start =
        o.start.empty()
            ? std::optional(pc::fromEpochMs(pc::utcEpochMs(std::chrono::system_clock::now())))
            : pc::parseDateTime(o.start);
    if (!start) {
        err << "orbikon-data passes: --start wants \"YYYY-MM-DD hh:mm:ss\" (UTC), not \"" << o.start
            << "\"\n";
        return 2;
    }
    double days = 0;
    // The negated comparison also catches a NaN. The upper bound keeps the table, and the room
    // reserved for it below, within limits.
    if (!base::parseReal(o.days, days) || !(days > 0) || days > 3660) {
        err << "orbikon-data passes: --days wants a number of days above 0 (at most 3660), not \""
            << o.days << "\"\n";
        return 2;
    }
    // The names in the element file are CP437, so the typed name is converted before it is
    // compared.
    datafiles::PString<13> name(base::utf8ToCp437(o.satellite));
    auto record = findRecord(o.elements, name, err);
    if (!record) return 1;

    datafiles::Station station;
    // For a station given by coordinates the name stays empty; only one from the station file
    // brings its own.
    station.setLocation(stationName, lat, lon, heightM);
    std::optional<datafiles::FullElementSet> full;
    // The spec model works from the record alone, and setUp then gets a null pointer in place of
    // the full set.
    if (o.orbit == "sgp4") {
        try {
            full = wholeSet(o.elements, *record);
        } catch (const InputError& e) {
            err << "orbikon-data passes: " << e.what() << "\n";
            return 1;
        }
    }
    orbit::PassTable table;
    // Each refusal ends the command before a line of the table is printed. Any other status lets
    // the prediction go on.
    switch (table.setUp(*record, station, *start, full ? &*full : nullptr)) {
        case orbit::PassTableStatus::Sgp4Refused:
            err << "orbikon-data passes: SGP4 finds no orbit in the whole element set of "
                << o.satellite << " (its eccentricity, or it has decayed)\n";
            return 1;
        case orbit::PassTableStatus::NoOrbit:
            err << "orbikon-data passes: the element set of " << o.satellite
                << " describes no orbit (eccentricity below 0 or 1 or more, neither axis nor "
                   "mean motion, or a perigee inside the Earth)\n";
            return 1;
        case orbit::PassTableStatus::BeforeEpoch:
            err << "orbikon-data passes: the start lies before the epoch of the element set of "
                << o.satellite << "\n";
            return 1;
        default:
            break;
    }
    // The age may have either sign, so its size is printed, cut to whole days: 45.8 days is shown
    // as 45. This is a warning only, and the table still follows.
    if (const double age = table.elementAgeDays(); orbit::elementsStale(age))
        err << "orbikon-data passes: warning: the element set of " << o.satellite << " is "
            << static_cast<long>(std::fabs(age))
            << " days from the start: its passes may lie far off\n";
    std::vector<orbit::PassPrediction> passes;
    // Room for 20 passes a day and a few more: 7 days reserve 148 entries and the longest span of
    // 3660 days 73208. More passes than that only make the vector grow.
    passes.reserve(static_cast<std::size_t>(days * 20) + 8);
    orbit::PassTableStatus status = table.predict(days, passes);

    // Line by line: a year's table held whole as text would double the memory.
    out << (o.csv ? orbit::PassTable::csvHeader : orbit::PassTable::textHeader) << '\n';
    for (const auto& p : passes) out << (o.csv ? table.csvLine(p) : table.textLine(p)) << '\n';
    // A pass still under way at the end of the span has no end to print. The passes before it are
    // good, so the exit code stays 0.
    if (status == orbit::PassTableStatus::StillInView)
        err << "orbikon-data passes: " << o.satellite
            << " stays above the horizon past the end of the span; its last pass is left out\n";
    return 0;
}

}  // namespace tool
