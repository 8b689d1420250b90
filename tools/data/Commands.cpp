#include "Commands.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "DataDump.hpp"
#include "ElementSets.hpp"
#include "LocCommand.hpp"
#include "OutputFile.hpp"
#include "PassesCommand.hpp"
#include "StationDescription.hpp"
#include "ToolError.hpp"
#include "WorldMap.hpp"
#include "datafiles/ElementRecord.hpp"
#include "datafiles/LocSatsRecord.hpp"
#include "datafiles/MapRecord.hpp"
#include "orbit/Satellite.hpp"
#include "platform/Cp437.hpp"
#include "platform/Numbers.hpp"
#include "tuning/Tuning.hpp"

namespace tool {

namespace fs = std::filesystem;

namespace {

struct Options {
    std::vector<std::string> inputs;
    std::vector<std::string> selections;
    std::optional<std::string> dir;
    std::optional<std::string> output;
    std::optional<std::string> png;
};

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError(path, 0, "cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) throw InputError(path, 0, "cannot be read");
    return s.str();
}

std::vector<std::uint8_t> readBinaryFile(const std::string& path) {
    std::string s = readTextFile(path);
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

fs::path target(const Options& o, std::string_view fileName) {
    if (o.output) return *o.output;
    return fs::path(o.dir.value_or(".")) / fileName;
}

template <typename Record>
void append(std::vector<std::uint8_t>& bytes, const Record& r) {
    auto b = r.encode();
    bytes.insert(bytes.end(), b.begin(), b.end());
}

const std::string& onlyInput(const Options& o) {
    if (o.inputs.size() != 1) throw UsageError("give exactly one input file");
    return o.inputs[0];
}

void wrote(std::ostream& out, const fs::path& p, std::size_t records, const std::string& what) {
    out << "wrote " << p.string() << ": " << records << (records == 1 ? " record" : " records")
        << (what.empty() ? "" : ", " + what) << "\n";
}

int elementsCommand(const Options& o, std::ostream& out, std::ostream& err) {
    const std::string& input = onlyInput(o);
    auto sets = parseElementSets(readTextFile(input), input);
    auto chosen = selectSets(sets, o.selections, input);
    if (chosen.size() > datafiles::ElementRecord::fileRecords)
        throw InputError(input, 0,
                         std::to_string(chosen.size()) + " element sets, the element file holds " +
                             std::to_string(datafiles::ElementRecord::fileRecords) +
                             (o.selections.empty() ? ": choose with --select" : ""));
    std::vector<std::uint8_t> bytes;
    std::map<std::string, long> seen;
    for (const auto& s : chosen) {
        auto r = toElementRecord(s);
        bool lossy = false;
        std::string full = cp437Name(s.name, &lossy);
        std::string where = input + ":" + std::to_string(s.line) + ": warning: ";
        if (r.name.size() < 2)
            throw InputError(input, s.line, "name '" + s.name + "' is shorter than 2 characters");
        if (lossy)
            err << where << "name '" << platform::cp437ToUtf8(full)
                << "': characters the PC character set lacks are stored as '?'\n";
        orbit::Satellite check;
        if (check.prepareElements(r) != orbit::Preparation::Ready)
            err << where << "'" << platform::cp437ToUtf8(r.name.view())
                << "' has its perigee inside the Earth: the tracker refuses it as an orbit it "
                   "cannot follow\n";
        if (full.size() > 15)
            err << where << "name '" << s.name << "' cut to 15 characters: '"
                << platform::cp437ToUtf8(r.name.view()) << "'\n";
        if (r.name.size() > 13)
            err << where << "name '" << platform::cp437ToUtf8(r.name.view())
                << "' is longer than the 13 characters the satellite list shows; the tracker lists "
                   "and finds it as '"
                << platform::cp437ToUtf8(r.name.view().substr(0, 13))
                << "', the name its pairs, frequencies and modes must use\n";
        std::string shown(r.name.view().substr(0, 13));
        if (auto it = seen.find(shown); it != seen.end())
            err << where << "'" << platform::cp437ToUtf8(shown) << "' also starts the name at line "
                << it->second << "; the tracker finds only one of them\n";
        seen[shown] = s.line;
        append(bytes, r);
    }
    datafiles::ElementRecord empty;
    for (std::size_t i = chosen.size(); i < datafiles::ElementRecord::fileRecords; ++i)
        append(bytes, empty);
    fs::path p = target(o, datafiles::ElementRecord::fileName);
    writeFileReplacing(p, bytes);
    wrote(out, p, datafiles::ElementRecord::fileRecords,
          std::to_string(chosen.size()) + (chosen.size() == 1 ? " element set" : " element sets"));
    return 0;
}

StationDescription description(const Options& o, std::ostream& err) {
    const std::string& input = onlyInput(o);
    auto d = readStationDescription(readTextFile(input), input);
    for (const auto& w : d.warnings) err << w << "\n";
    return d;
}

[[noreturn]] void missing(const Options& o, const std::string& what) {
    throw InputError(o.inputs[0], 0, "no " + what + " in the description");
}

int configCommand(const Options& o, std::ostream& out, std::ostream& err) {
    auto d = description(o, err);
    if (!d.config) missing(o, "[config] table");
    std::vector<std::uint8_t> bytes;
    append(bytes, *d.config);
    fs::path p = target(o, datafiles::TrackerConfig::fileName);
    writeFileReplacing(p, bytes);
    wrote(out, p, 1, "clock offset " + std::to_string(d.config->clockOffsetHours) + " h");
    return 0;
}

int stationsCommand(const Options& o, std::ostream& out, std::ostream& err) {
    auto d = description(o, err);
    if (d.stations.empty()) missing(o, "[[station]] table");
    if (std::none_of(d.stations.begin(), d.stations.end(),
                     [](const auto& s) { return s.name.size() >= 2; }))
        throw InputError(o.inputs[0], 0,
                         "every station is an empty slot (a name of fewer than 2 characters)");
    std::vector<std::uint8_t> bytes;
    for (const auto& s : d.stations) append(bytes, s);
    for (std::size_t i = d.stations.size(); i < datafiles::StationRecord::fileRecords; ++i)
        append(bytes, datafiles::StationRecord{});
    fs::path p = target(o, datafiles::StationRecord::fileName);
    writeFileReplacing(p, bytes);
    wrote(out, p, datafiles::StationRecord::fileRecords,
          std::to_string(d.stations.size()) + (d.stations.size() == 1 ? " station" : " stations"));
    return 0;
}

int pairsCommand(const Options& o, std::ostream& out, std::ostream& err) {
    auto d = description(o, err);
    if (!d.hasPairs) missing(o, "[[pair]] table");
    std::vector<std::uint8_t> bytes;
    for (const auto& r : d.pairs) append(bytes, r);
    fs::path p = target(o, datafiles::PairRecord::fileName);
    writeFileReplacing(p, bytes);
    wrote(out, p, datafiles::PairRecord::fileRecords, "");
    return 0;
}

// "2 h 5 min", "3 min 20 s", "40 s".
std::string duration(double seconds) {
    const long s = std::lround(seconds);
    if (s >= 3600) return std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) + " min";
    if (s >= 60) return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
    return std::to_string(s) + " s";
}

// The receiver model starts at 435.150 MHz: an entry tuned by pulses from far away
// spends its first passes catching up, one burst of at most a second per tuning
// step of 0.0015 h.
void warnOfLongCatchUps(const StationDescription& d, const std::string& input,
                        const fs::path& stationDir, std::ostream& err) {
    const datafiles::TrackerConfig c =
        d.config ? *d.config : *readStationDescription("[config]\n", input).config;
    const double stepMHz = c.tuningStepKHz / 1000;
    const double startMHz = 435.150;
    const long pulseMs = static_cast<long>(c.pulseLengthMs) + c.pulsePauseMs;
    for (const auto& f : d.frequencies) {
        if (!(f.rxStartMHz > 10) || !(std::fabs(f.rxStartMHz - startMHz) > 1)) continue;
        // A rig script sets the radio and the model before the pass.
        const std::string script = platform::cp437ToUtf8(f.satName.view()) + "com.dta";
        std::error_code ec;
        if (fs::exists(stationDir / script, ec) ||
            fs::exists(fs::path(input).parent_path() / script, ec))
            continue;
        err << input << ": warning: '" << platform::cp437ToUtf8(f.satName.view())
            << "' starts pulse tuning at " << platform::formatReal(f.rxStartMHz, 1, 3) << " MHz, "
            << platform::formatReal(std::fabs(f.rxStartMHz - startMHz), 1, 3)
            << " MHz from the receiver's 435.150 MHz";
        const long pulses = std::labs(tuning::pulseCount(startMHz, f.rxStartMHz, stepMHz));
        if (pulses == 0) {
            err << "\n";
            continue;
        }
        const long burst = tuning::burstLimit(pulseMs);
        const long bursts = (pulses + burst - 1) / burst;
        err << ": the first catch-up is " << pulses << " pulses, " << bursts
            << (bursts == 1 ? " burst" : " bursts") << " of at most " << burst
            << " pulses, one per 5.4 s tuning step: about "
            << duration(static_cast<double>(bursts) * 5.4)
            << " of tracking; tune the receiver to the start frequency and start it "
               "there, or give the satellite a rig script\n";
    }
}

int frequenciesCommand(const Options& o, std::ostream& out, std::ostream& err) {
    auto d = description(o, err);
    if (!d.hasFrequencies) missing(o, "[[frequency]] table");
    fs::path p = target(o, datafiles::FrequencyRecord::fileName);
    warnOfLongCatchUps(d, o.inputs[0], p.parent_path(), err);
    std::vector<std::uint8_t> bytes;
    for (const auto& r : d.frequencies) append(bytes, r);
    for (std::size_t i = d.frequencies.size(); i < datafiles::FrequencyRecord::fileRecords; ++i)
        append(bytes, datafiles::FrequencyRecord{});
    writeFileReplacing(p, bytes);
    wrote(
        out, p, datafiles::FrequencyRecord::fileRecords,
        std::to_string(d.frequencies.size()) + (d.frequencies.size() == 1 ? " entry" : " entries"));
    return 0;
}

int modesCommand(const Options& o, std::ostream& out, std::ostream& err) {
    auto d = description(o, err);
    if (!d.hasModes) missing(o, "[modes] table");
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < datafiles::ModeScheduleRecord::fileRecords; ++i) {
        datafiles::ModeScheduleRecord r =
            i < d.modes.size() ? d.modes[i] : datafiles::ModeScheduleRecord{};
        r.recordNumber = static_cast<std::int16_t>(i);
        r.autoStation = i == 0 ? d.autoStation : 0;
        append(bytes, r);
    }
    fs::path p = target(o, datafiles::ModeScheduleRecord::fileName);
    writeFileReplacing(p, bytes);
    wrote(out, p, datafiles::ModeScheduleRecord::fileRecords,
          std::to_string(d.modes.size()) + (d.modes.size() == 1 ? " schedule" : " schedules") +
              ", automatic station " + (d.autoStation ? "on" : "off"));
    return 0;
}

int calibrationCommand(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.output) throw UsageError("calibration writes two files: use --dir");
    auto d = description(o, err);
    if (!d.azCalibration) missing(o, "[azCalibration] table");
    if (!d.elCalibration) missing(o, "[elCalibration] table");
    std::vector<std::uint8_t> az, el;
    append(az, *d.azCalibration);
    append(el, *d.elCalibration);
    fs::path pa = target(o, datafiles::AzCalibrationRecord::fileName);
    fs::path pe = target(o, datafiles::ElCalibrationRecord::fileName);
    OutputFiles files;
    files.stage(pa, az);
    files.stage(pe, el);
    files.commit();
    wrote(out, pa, 1, "");
    wrote(out, pe, 1, "");
    return 0;
}

int locsatsCommand(const Options& o, std::ostream& out, std::ostream& err) {
    auto d = description(o, err);
    if (!d.tablePageLineCount) missing(o, "[tables] table");
    // Record 0 and the bytes beside the page length belong to the table tools; the
    // viewer reads only record 1.
    datafiles::LocSatsRecord r;
    r.pageLineCount = *d.tablePageLineCount;
    std::vector<std::uint8_t> bytes;
    append(bytes, datafiles::LocSatsRecord{});
    append(bytes, r);
    fs::path p = target(o, datafiles::LocSatsRecord::fileName);
    writeFileReplacing(p, bytes);
    wrote(out, p, 2, "viewer page length " + std::to_string(r.pageLineCount + 3));
    return 0;
}

int mapCommand(const Options& o, std::ostream& out, std::ostream&) {
    const std::string& input = onlyInput(o);
    auto runs = rasteriseLand(readTopoJsonLand(readTextFile(input), input));
    std::size_t splits = worstCaseSplits(runs);
    if (runs.size() + splits > datafiles::MapRun::maxRuns)
        throw InputError(
            input, 0,
            std::to_string(runs.size()) + " runs of land (" + std::to_string(splits) +
                " more after the shift of some station), the tracker's map holds 1600");
    std::vector<std::uint8_t> bytes;
    for (const auto& r : runs) append(bytes, r);
    fs::path p = target(o, datafiles::MapRun::fileName);
    OutputFiles files;
    files.stage(p, bytes);
    if (o.png) files.stage(*o.png, mapPicture(runs, *o.png));
    files.commit();
    wrote(out, p, runs.size(),
          "at most " + std::to_string(runs.size() + splits) + " after a station's shift");
    if (o.png) out << "wrote " << *o.png << "\n";
    return 0;
}

int dumpCommand(const Options& o, std::ostream& out, std::ostream& err) {
    const std::string& input = onlyInput(o);
    // Only plain files, as the tracker opens them: a device or a FIFO (or a link to
    // one) would be read without end or wait for a writer. And no more than a file
    // of 32767 records, the most a record number reaches, of the longest record.
    constexpr std::uintmax_t maxDumpBytes = 32767 * datafiles::ElementRecord::size;
    std::error_code ec;
    if (!fs::is_regular_file(input, ec))
        throw InputError(input, 0, "is not a plain file: dump reads data files only");
    if (const auto size = fs::file_size(input, ec); !ec && size > maxDumpBytes)
        throw InputError(input, 0,
                         std::to_string(size) + " bytes, more than the " +
                             std::to_string(maxDumpBytes) + " any data file's layout holds");
    auto bytes = readBinaryFile(input);
    dumpDataFile(fs::path(input).filename().string(), bytes, input, out, err);
    return 0;
}

using Command = int (*)(const Options&, std::ostream&, std::ostream&);

struct Subcommand {
    const char* name;
    const char* summary;
    const char* input;  // the positional input's name
    Command run;
};

constexpr std::array<Subcommand, 10> subcommands{{
    {"elements", "writes RADAT.SAT from element sets", "TLE_OR_CSV", elementsCommand},
    {"config", "writes TRCFG.DTA from a station description", "DESCRIPTION", configCommand},
    {"stations", "writes ZOZ.DTA from a station description", "DESCRIPTION", stationsCommand},
    {"pairs", "writes SATSEL.DTA from a station description", "DESCRIPTION", pairsCommand},
    {"frequencies", "writes FREQSAT.DTA from a station description", "DESCRIPTION",
     frequenciesCommand},
    {"modes", "writes MODESAT.DTA from a station description", "DESCRIPTION", modesCommand},
    {"calibration", "writes ANTACTRL.DTA and ANTECTRL.DTA from a station description",
     "DESCRIPTION", calibrationCommand},
    {"locsats", "writes LOCSATS.DTA from a station description", "DESCRIPTION", locsatsCommand},
    {"map", "writes KARPISTE.DTA from land polygons", "LAND_TOPOJSON", mapCommand},
    {"dump", "prints a data file as text", "FILE", dumpCommand},
}};

// The subcommands over o and passes; each writes the fields of its options.
void addCommands(CLI::App& app, Options& o, PassesOptions& passes, LocOptions& loc) {
    app.set_version_flag("--version", "orbikon-data " ORBIKON_VERSION);
    app.require_subcommand(1);
    // An option given twice counts by its last value, as before.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    for (const Subcommand& c : subcommands) {
        CLI::App* sub = app.add_subcommand(c.name, c.summary);
        sub->add_option_function<std::string>(
               c.input, [&o](const std::string& v) { o.inputs = {v}; }, "the input file")
            ->required();
        if (c.run == elementsCommand)
            sub->add_option("--select", o.selections,
                            "catalogue number or name of a set to take (repeatable)")
                ->type_name("NAME_OR_NUMBER")
                ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                ->allow_extra_args(false);
        if (c.run == mapCommand)
            sub->add_option_function<std::string>(
                   "--png", [&o](const std::string& v) { o.png = v; },
                   "also draw the runs of land into this picture")
                ->type_name("PICTURE");
        if (c.run == dumpCommand) continue;
        sub->add_option_function<std::string>(
               "--dir", [&o](const std::string& v) { o.dir = v; },
               "where the file is written (default .)")
            ->type_name("DIRECTORY");
        sub->add_option_function<std::string>(
               "-o,--output", [&o](const std::string& v) { o.output = v; }, "the file itself")
            ->type_name("FILE");
    }
    addPassesOptions(*app.add_subcommand("passes", "prints a pass table; writes no file"), passes);
    addLocOptions(*app.add_subcommand("loc", "writes a tracking table (.LOC) for the viewer"), loc);
}

}  // namespace

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app(
        "Writes every data file of a station directory from readable text, and prints "
        "any of them as text.",
        "orbikon-data");
    Options o;
    PassesOptions passes;
    LocOptions loc;
    addCommands(app, o, passes, loc);
    // CLI11 takes the words last first.
    std::vector<std::string> words(args.rbegin(), args.rend());
    try {
        app.parse(words);
    } catch (const CLI::CallForHelp&) {
        out << app.help();  // the chosen subcommand's, when there is one
        return 0;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        const auto chosen = app.get_subcommands();
        const std::string name =
            "orbikon-data" + (chosen.empty() ? std::string() : " " + chosen[0]->get_name());
        err << name << ": " << e.what() << "\n(see " << name << " --help)\n";
        return 2;
    }
    const std::string command = app.get_subcommands().at(0)->get_name();
    if (command == "passes") return runPasses(passes, out, err);
    if (command == "loc") return runLocParsed(loc, out, err);
    for (const Subcommand& c : subcommands) {
        if (command != c.name) continue;
        try {
            return c.run(o, out, err);
        } catch (const UsageError& e) {
            err << "orbikon-data " << command << ": " << e.what() << "\n(see orbikon-data "
                << command << " --help)\n";
            return 2;
        } catch (const InputError& e) {
            err << e.what() << "\n";
            return 1;
        }
    }
    return 2;
}

}  // namespace tool
