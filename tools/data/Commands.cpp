#include "Commands.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "DataDump.hpp"
#include "ElementSets.hpp"
#include "OutputFile.hpp"
#include "StationDescription.hpp"
#include "ToolError.hpp"
#include "WorldMap.hpp"
#include "datafiles/ElementRecord.hpp"
#include "datafiles/MapRecord.hpp"
#include "orbit/Satellite.hpp"
#include "platform/Cp437.hpp"

namespace tool {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t elementRecords = 49;

const char* usage =
    "usage: orbikon-data COMMAND [OPTIONS] INPUT\n"
    "  elements [--select NAME_OR_NUMBER]... TLE_OR_CSV   writes RADAT.SAT\n"
    "  config DESCRIPTION                                 writes TRCFG.DTA\n"
    "  stations DESCRIPTION                               writes ZOZ.DTA\n"
    "  pairs DESCRIPTION                                  writes SATSEL.DTA\n"
    "  frequencies DESCRIPTION                            writes FREQSAT.DTA\n"
    "  modes DESCRIPTION                                  writes MODESAT.DTA\n"
    "  calibration DESCRIPTION                            writes ANTACTRL.DTA and ANTECTRL.DTA\n"
    "  map [--png PICTURE] LAND_TOPOJSON                  writes KARPISTE.DTA\n"
    "  dump FILE                                          prints a data file as text\n"
    "  passes ...                                         prints a pass table\n"
    "options: --dir DIRECTORY (where the file is written, default .), -o FILE (the file itself)\n";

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

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--select")
            o.selections.push_back(value());
        else if (a == "--dir")
            o.dir = value();
        else if (a == "-o" || a == "--output")
            o.output = value();
        else if (a == "--png")
            o.png = value();
        else if (a.size() > 1 && a[0] == '-')
            throw UsageError("unknown option " + a);
        else
            o.inputs.push_back(a);
    }
    return o;
}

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

fs::path target(const Options& o, const char* fileName) {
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
    if (chosen.size() > elementRecords)
        throw InputError(input, 0,
                         std::to_string(chosen.size()) + " element sets, the element file holds 49" +
                             (o.selections.empty() ? ": choose with --select" : ""));
    std::vector<std::uint8_t> bytes;
    std::map<std::string, long> seen;
    for (const auto& s : chosen) {
        auto r = toElementRecord(s);
        bool lossy = false;
        std::string full = cp437Name(s.name, &lossy);
        std::string where = input + ":" + std::to_string(s.line) + ": warning: ";
        if (r.name.size() < 2) throw InputError(input, s.line, "name '" + s.name + "' is shorter than 2 characters");
        if (lossy)
            err << where << "name '" << platform::cp437ToUtf8(full)
                << "': characters the PC character set lacks are stored as '?'\n";
        orbit::Satellite check;
        if (check.prepareElements(r) != orbit::Preparation::Ready)
            err << where << "'" << platform::cp437ToUtf8(r.name.view())
                << "' has its perigee inside the Earth: the tracker refuses it as an orbit it cannot follow\n";
        if (full.size() > 15)
            err << where << "name '" << s.name << "' cut to 15 characters: '" << platform::cp437ToUtf8(r.name.view()) << "'\n";
        if (r.name.size() > 13)
            err << where << "name '" << platform::cp437ToUtf8(r.name.view())
                << "' is longer than the 13 characters the satellite list shows; the tracker lists and finds it as '"
                << platform::cp437ToUtf8(r.name.view().substr(0, 13)) << "', the name its pairs, frequencies and modes must use\n";
        std::string shown(r.name.view().substr(0, 13));
        if (auto it = seen.find(shown); it != seen.end())
            err << where << "'" << platform::cp437ToUtf8(shown) << "' also starts the name at line " << it->second
                << "; the tracker finds only one of them\n";
        seen[shown] = s.line;
        append(bytes, r);
    }
    datafiles::ElementRecord empty;
    for (std::size_t i = chosen.size(); i < elementRecords; ++i) append(bytes, empty);
    fs::path p = target(o, "RADAT.SAT");
    writeFileReplacing(p, bytes);
    wrote(out, p, elementRecords, std::to_string(chosen.size()) + (chosen.size() == 1 ? " element set" : " element sets"));
    return 0;
}

StationDescription description(const Options& o, std::ostream& err) {
    const std::string& input = onlyInput(o);
    auto d = readStationDescription(readTextFile(input), input, currentUtcOffsetHours());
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
    fs::path p = target(o, "TRCFG.DTA");
    writeFileReplacing(p, bytes);
    wrote(out, p, 1, "clock offset " + std::to_string(d.config->clockOffsetHours) + " h");
    return 0;
}

int stationsCommand(const Options& o, std::ostream& out, std::ostream& err) {
    auto d = description(o, err);
    if (d.stations.empty()) missing(o, "[[station]] table");
    if (std::none_of(d.stations.begin(), d.stations.end(), [](const auto& s) { return s.name.size() >= 2; }))
        throw InputError(o.inputs[0], 0, "every station is an empty slot (a name of fewer than 2 characters)");
    std::vector<std::uint8_t> bytes;
    for (const auto& s : d.stations) append(bytes, s);
    for (std::size_t i = d.stations.size(); i < stationRecords; ++i) append(bytes, datafiles::StationRecord{});
    fs::path p = target(o, "ZOZ.DTA");
    writeFileReplacing(p, bytes);
    wrote(out, p, stationRecords, std::to_string(d.stations.size()) + (d.stations.size() == 1 ? " station" : " stations"));
    return 0;
}

int pairsCommand(const Options& o, std::ostream& out, std::ostream& err) {
    auto d = description(o, err);
    if (!d.hasPairs) missing(o, "[[pair]] table");
    std::vector<std::uint8_t> bytes;
    for (const auto& r : d.pairs) append(bytes, r);
    fs::path p = target(o, "SATSEL.DTA");
    writeFileReplacing(p, bytes);
    wrote(out, p, pairRecords, "");
    return 0;
}

int frequenciesCommand(const Options& o, std::ostream& out, std::ostream& err) {
    auto d = description(o, err);
    if (!d.hasFrequencies) missing(o, "[[frequency]] table");
    std::vector<std::uint8_t> bytes;
    for (const auto& r : d.frequencies) append(bytes, r);
    for (std::size_t i = d.frequencies.size(); i < datafiles::FrequencyRecord::fileRecords; ++i)
        append(bytes, datafiles::FrequencyRecord{});
    fs::path p = target(o, "FREQSAT.DTA");
    writeFileReplacing(p, bytes);
    wrote(out, p, datafiles::FrequencyRecord::fileRecords, std::to_string(d.frequencies.size()) + (d.frequencies.size() == 1 ? " entry" : " entries"));
    return 0;
}

int modesCommand(const Options& o, std::ostream& out, std::ostream& err) {
    auto d = description(o, err);
    if (!d.hasModes) missing(o, "[modes] table");
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < datafiles::ModeScheduleRecord::fileRecords; ++i) {
        datafiles::ModeScheduleRecord r = i < d.modes.size() ? d.modes[i] : datafiles::ModeScheduleRecord{};
        r.recordNumber = static_cast<std::int16_t>(i);
        r.autoStation = i == 0 ? d.autoStation : 0;
        append(bytes, r);
    }
    fs::path p = target(o, "MODESAT.DTA");
    writeFileReplacing(p, bytes);
    wrote(out, p, datafiles::ModeScheduleRecord::fileRecords,
          std::to_string(d.modes.size()) + (d.modes.size() == 1 ? " schedule" : " schedules") + ", automatic station " + (d.autoStation ? "on" : "off"));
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
    fs::path pa = target(o, "ANTACTRL.DTA");
    fs::path pe = target(o, "ANTECTRL.DTA");
    OutputFiles files;
    files.stage(pa, az);
    files.stage(pe, el);
    files.commit();
    wrote(out, pa, 1, "");
    wrote(out, pe, 1, "");
    return 0;
}

int mapCommand(const Options& o, std::ostream& out, std::ostream&) {
    const std::string& input = onlyInput(o);
    auto runs = rasteriseLand(readTopoJsonLand(readTextFile(input), input));
    std::size_t splits = worstCaseSplits(runs);
    if (runs.size() + splits > datafiles::MapRun::maxRuns)
        throw InputError(input, 0,
                         std::to_string(runs.size()) + " runs of land (" + std::to_string(splits) +
                             " more after the shift of some station), the tracker's map holds 1600");
    std::vector<std::uint8_t> bytes;
    for (const auto& r : runs) append(bytes, r);
    fs::path p = target(o, "KARPISTE.DTA");
    OutputFiles files;
    files.stage(p, bytes);
    if (o.png) files.stage(*o.png, mapPicture(runs, *o.png));
    files.commit();
    wrote(out, p, runs.size(), "at most " + std::to_string(runs.size() + splits) + " after a station's shift");
    if (o.png) out << "wrote " << *o.png << "\n";
    return 0;
}

int dumpCommand(const Options& o, std::ostream& out, std::ostream& err) {
    const std::string& input = onlyInput(o);
    auto bytes = readBinaryFile(input);
    dumpDataFile(fs::path(input).filename().string(), bytes, input, out, err);
    return 0;
}

}  // namespace

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    using Command = int (*)(const Options&, std::ostream&, std::ostream&);
    static const std::map<std::string, Command> commands{
        {"elements", elementsCommand}, {"config", configCommand},           {"stations", stationsCommand},
        {"pairs", pairsCommand},       {"frequencies", frequenciesCommand}, {"modes", modesCommand},
        {"calibration", calibrationCommand}, {"map", mapCommand},           {"dump", dumpCommand}};
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? err : out) << usage;
        return args.empty() ? 2 : 0;
    }
    auto it = commands.find(args[0]);
    if (it == commands.end()) {
        err << "orbikon-data: unknown command '" << args[0] << "'\n" << usage;
        return 2;
    }
    try {
        return it->second(parseOptions(args), out, err);
    } catch (const UsageError& e) {
        err << "orbikon-data " << args[0] << ": " << e.what() << "\n" << usage;
        return 2;
    } catch (const InputError& e) {
        err << e.what() << "\n";
        return 1;
    }
}

}  // namespace tool
