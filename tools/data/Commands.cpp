#include "Commands.hpp"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "DataDump.hpp"
#include "Download.hpp"
#include "ElementSets.hpp"
#include "LocCommand.hpp"
#include "OffsetsCommand.hpp"
#include "OutputFile.hpp"
#include "PassesCommand.hpp"
#include "StationDescription.hpp"
#include "ToolError.hpp"
#include "Transmitters.hpp"
#include "WorldMap.hpp"
#include "base/Cp437.hpp"
#include "base/Numbers.hpp"
#include "datafiles/ElementRecord.hpp"
#include "datafiles/LocSatsRecord.hpp"
#include "datafiles/MapRecord.hpp"
#include "orbit/Satellite.hpp"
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
    bool skipBad = false;
    std::optional<std::string> url;                // fetch: instead of a named source
    std::optional<double> maxAgeHours;             // fetch: no download while the last is younger
    long timeoutSeconds = defaultDownloadTimeout;  // fetch: the whole download's time
    std::optional<std::string> tle;                // station: RADAT.SAT from this file
    std::optional<std::string> fetch;              // station: RADAT.SAT from this source
    // station: the satellites its description names (CP437), which a first fetch takes.
    std::vector<std::string> describedNames;
    // Under station: the description read once, and the transaction every file of
    // the commands goes into.
    const StationDescription* parsed = nullptr;
    OutputFiles* transaction = nullptr;
    bool transmitters = false;                   // station: frequency entries from SatNOGS
    std::optional<std::string> transmittersUrl;  // station: instead of SatNOGS's own
    // Under station: the whole sets its element step staged, and the frequency list
    // its description gave, where the files on disk are not yet theirs.
    std::optional<datafiles::FullElementSlots>* writtenFull = nullptr;
    const std::vector<datafiles::FrequencyRecord>* stagedFrequencies = nullptr;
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

// The files of one command, written when it ends or, under station, staged into
// the station's transaction.
class Writes {
  public:
    explicit Writes(const Options& o) : shared(o.transaction) {}
    void stage(const fs::path& p, std::span<const std::uint8_t> bytes) {
        (shared ? *shared : own).stage(p, bytes);
    }
    void commit() {
        if (!shared) own.commit();
    }

  private:
    OutputFiles* shared;
    OutputFiles own;
};

void write(const Options& o, const fs::path& p, std::span<const std::uint8_t> bytes) {
    Writes w(o);
    w.stage(p, bytes);
    w.commit();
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

// The sets of an input, bad ones left out with a warning under --skip-bad.
std::vector<ElementSet> readSets(const Options& o, std::string_view text, const std::string& input,
                                 std::ostream& err) {
    std::vector<std::string> skipped;
    auto sets = parseElementSets(text, input, o.skipBad ? &skipped : nullptr);
    for (const auto& w : skipped) err << w << "\n";
    return sets;
}

// The record of one set, with the warnings its name and orbit deserve; seen holds
// the names the tracker's list shows so far and the places of their sets.
datafiles::ElementRecord checkedRecord(const ElementSet& s, const std::string& input,
                                       std::map<std::string, std::string>& seen,
                                       std::ostream& err) {
    auto r = toElementRecord(s);
    bool lossy = false;
    std::string full = cp437Name(s.name, &lossy);
    const std::string place = placeOf(s, input);
    std::string where = place + ": warning: ";
    if (r.name.size() < 2)
        throw InputError(place, 0, "name '" + s.name + "' is shorter than 2 characters");
    if (lossy)
        err << where << "name '" << base::cp437ToUtf8(full)
            << "': characters the PC character set lacks are stored as '?'\n";
    orbit::Satellite check;
    if (check.prepareElements(r) != orbit::Preparation::Ready)
        err << where << "'" << base::cp437ToUtf8(r.name.view())
            << "' has its perigee inside the Earth: the tracker refuses it as an orbit it "
               "cannot follow\n";
    if (full.size() > trackedNameLength)
        err << place << ": name '" << s.name << "' is longer than the " << trackedNameLength
            << " characters the tracker finds a satellite by; stored as '"
            << base::cp437ToUtf8(r.name.view())
            << "', the name its pairs, frequencies and modes use\n";
    std::string shown(r.name.view().substr(0, trackedNameLength));
    if (auto it = seen.find(shown); it != seen.end())
        err << where << "'" << base::cp437ToUtf8(shown) << "' also starts the name at "
            << it->second << "; the tracker finds only one of them\n";
    seen[shown] = place;
    return r;
}

// The whole sets written beside an element file; none where it has none or it
// cannot be read, as the sets then come anew.
datafiles::FullElementSlots oldFullSets(const fs::path& elementFile) {
    const fs::path p = datafiles::fullElementPath(elementFile);
    if (!fs::exists(p)) return {};
    try {
        return datafiles::decodeFullElementFile(readTextFile(p.string())).slots;
    } catch (const InputError&) {
        return {};
    }
}

void stageText(Writes& files, const fs::path& p, const std::string& text) {
    files.stage(p, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                 text.size()));
}

// The 49 records of RADAT.SAT from the chosen sets, in their order; full gets
// each one's whole set.
std::vector<std::uint8_t> elementFile(const std::vector<ElementSet>& chosen,
                                      const std::string& input, bool selected, std::ostream& err,
                                      datafiles::FullElementSlots& full) {
    if (chosen.size() > datafiles::ElementRecord::fileRecords)
        throw InputError(input, 0,
                         std::to_string(chosen.size()) + " element sets, the element file holds " +
                             std::to_string(datafiles::ElementRecord::fileRecords) +
                             (selected ? "" : ": choose with --select"));
    std::vector<std::uint8_t> bytes;
    std::map<std::string, std::string> seen;
    full = {};
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        const auto record = checkedRecord(chosen[k], input, seen, err);
        full[k] = toFullElementSet(chosen[k], record.name);
        append(bytes, record);
    }
    datafiles::ElementRecord empty;
    for (std::size_t i = chosen.size(); i < datafiles::ElementRecord::fileRecords; ++i)
        append(bytes, empty);
    return bytes;
}

std::string setCount(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " element set" : " element sets");
}

// A satellite the description names that the element sets lack.
void warnNotGiven(const std::string& input, const std::string& name, std::ostream& err) {
    err << input << ": warning: '" << base::cp437ToUtf8(name)
        << "', named in the description, is not in it: RADAT.SAT has no elements for it\n";
}

int elementsCommand(const Options& o, std::ostream& out, std::ostream& err) {
    const std::string& input = onlyInput(o);
    auto chosen = selectSets(readSets(o, readTextFile(input), input, err), o.selections, input);
    datafiles::FullElementSlots full;
    auto bytes = elementFile(chosen, input, !o.selections.empty(), err, full);
    // Under station: the pairs, frequencies and modes find their satellites by name.
    for (const std::string& name : o.describedNames)
        if (std::none_of(chosen.begin(), chosen.end(), [&](const ElementSet& s) {
                return storedName(cp437Name(s.name)).substr(0, trackedNameLength) == name;
            }))
            warnNotGiven(input, name, err);
    fs::path p = target(o, datafiles::ElementRecord::fileName);
    Writes files(o);
    files.stage(p, bytes);
    stageText(files, datafiles::fullElementPath(p), datafiles::encodeFullElementFile(full));
    files.commit();
    if (o.writtenFull) *o.writtenFull = full;
    wrote(out, p, datafiles::ElementRecord::fileRecords,
          setCount(chosen.size()) + ", their whole sets in " +
              datafiles::fullElementPath(p).filename().string());
    return 0;
}

StationDescription description(const Options& o, std::ostream& err) {
    if (o.parsed) return *o.parsed;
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
    write(o, p, bytes);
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
    write(o, p, bytes);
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
    write(o, p, bytes);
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
        const std::string script = base::cp437ToUtf8(f.satName.view()) + "com.dta";
        std::error_code ec;
        if (fs::exists(stationDir / script, ec) ||
            fs::exists(fs::path(input).parent_path() / script, ec))
            continue;
        err << input << ": warning: '" << base::cp437ToUtf8(f.satName.view())
            << "' starts pulse tuning at " << base::formatReal(f.rxStartMHz, 1, 3) << " MHz, "
            << base::formatReal(std::fabs(f.rxStartMHz - startMHz), 1, 3)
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
    write(o, p, bytes);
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
    write(o, p, bytes);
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
    Writes files(o);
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
    write(o, p, bytes);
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
    Writes files(o);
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
    const auto status = fs::status(input, ec);
    if (status.type() == fs::file_type::not_found) throw InputError(input, 0, "does not exist");
    if (!fs::is_regular_file(status))
        throw InputError(input, 0, "is not a plain file: dump reads data files only");
    if (const auto size = fs::file_size(input, ec); !ec && size > maxDumpBytes)
        throw InputError(input, 0,
                         std::to_string(size) + " bytes, more than the " +
                             std::to_string(maxDumpBytes) + " any data file's layout holds");
    auto bytes = readBinaryFile(input);
    dumpDataFile(fs::path(input).filename().string(), bytes, input, out, err);
    return 0;
}

// The public catalogues by name; a name's argument fills the {} of its URL.
struct NamedSource {
    const char* name;
    const char* url;
    const char* argument;  // the characters the argument may have; nullptr: none
};
constexpr std::array<NamedSource, 3> namedSources{{
    {"celestrak", "https://celestrak.org/NORAD/elements/gp.php?GROUP={}&FORMAT=csv",
     "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_"},
    {"celestrak-catnr", "https://celestrak.org/NORAD/elements/gp.php?CATNR={}&FORMAT=csv",
     "0123456789"},
    {"satnogs", "https://db.satnogs.org/api/tle/?format=json", nullptr},
}};
// Not element sets: the frequency entries of the station's satellites.
constexpr std::string_view transmittersSource = "satnogs-transmitters";
constexpr const char* transmittersUrl = "https://db.satnogs.org/api/transmitters/?format=json";

std::string sourceUrl(const std::optional<std::string>& source,
                      const std::optional<std::string>& url) {
    if (url && source) throw UsageError("give a source or --url, not both");
    if (url) return *url;
    if (!source)
        throw UsageError(
            "give a source (celestrak:GROUP, celestrak-catnr:NUMBER, "
            "satnogs) or --url");
    const auto colon = source->find(':');
    const std::string name = source->substr(0, colon);
    const std::string argument = colon == std::string::npos ? "" : source->substr(colon + 1);
    for (const NamedSource& n : namedSources) {
        if (name != n.name) continue;
        std::string u = n.url;
        if (!n.argument) {
            if (colon != std::string::npos) throw UsageError(name + " takes no ':' argument");
            return u;
        }
        if (argument.empty() || argument.find_first_not_of(n.argument) != std::string::npos)
            throw UsageError("source " + *source + ": " + name + ":" +
                             (name == "celestrak" ? "GROUP wants letters, digits, - and _"
                                                  : "NUMBER wants digits"));
        return u.replace(u.find("{}"), 2, argument);
    }
    throw UsageError("unknown source '" + *source +
                     "': celestrak:GROUP, celestrak-catnr:NUMBER, satnogs or satnogs-transmitters");
}

constexpr std::string_view cacheHeading = "orbikon-data fetch cache\n";

}  // namespace

std::optional<FetchCache> readCache(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    if (text.rfind(cacheHeading, 0) != 0) return std::nullopt;
    FetchCache c;
    std::size_t at = cacheHeading.size();
    while (true) {
        const auto nl = text.find('\n', at);
        if (nl == std::string::npos) return std::nullopt;
        const std::string line = text.substr(at, nl - at);
        at = nl + 1;
        if (line.empty()) break;
        const auto space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "url") c.url = value;
        if (key == "etag") c.etag = value;
        if (key == "last-modified") c.lastModified = value;
    }
    c.body = text.substr(at);
    return c;
}

std::string cacheText(const FetchCache& c) {
    return std::string(cacheHeading) + "url " + c.url + "\netag " + c.etag + "\nlast-modified " +
           c.lastModified + "\n\n" + c.body;
}

namespace {

// The set that names a stored satellite best (see nameMatch), the first of equals,
// with a warning when others name it as well; nullptr when none does.
const ElementSet* bestSet(std::string_view stored, const std::vector<ElementSet>& sets,
                          const std::string& input, std::ostream& warnings) {
    const ElementSet* best = nullptr;
    int bestMatch = 0;
    std::size_t ties = 0;
    for (const auto& s : sets) {
        const int m = nameMatch(stored, s.name);
        if (m > bestMatch) {
            best = &s;
            bestMatch = m;
            ties = 0;
        } else if (m == bestMatch && m > 0) {
            ++ties;
        }
    }
    if (best && ties > 0)
        warnings << placeOf(*best, input) << ": warning: '" << base::cp437ToUtf8(stored)
                 << "' is also named by " << ties << (ties == 1 ? " later set" : " later sets")
                 << "; the first, '" << best->name << "', is taken\n";
    return best;
}

// The record of a set under the name the station knows the satellite by.
datafiles::ElementRecord namedRecord(const ElementSet& set, const datafiles::PString<15>& name,
                                     const std::string& input, std::ostream& warnings) {
    auto r = toElementRecord(set);
    r.name = name;
    orbit::Satellite check;
    if (check.prepareElements(r) != orbit::Preparation::Ready)
        warnings << placeOf(set, input) << ": warning: '" << base::cp437ToUtf8(name.view())
                 << "' has its perigee inside the Earth: the tracker refuses it as an orbit it "
                    "cannot follow\n";
    return r;
}

// The satellites a description names that RADAT.SAT does not hold yet, each put
// into a free record under the description's name; a name no set gives, or one
// for which no record is free, is a warning naming it. The number added.
std::size_t addDescribed(std::vector<std::uint8_t>& bytes, datafiles::FullElementSlots& full,
                         const std::vector<std::string>& names, const std::vector<ElementSet>& sets,
                         const std::string& input, std::ostream& err) {
    constexpr std::size_t size = datafiles::ElementRecord::size;
    auto recordAt = [&](std::size_t k) {
        return datafiles::ElementRecord::decode(
            std::span<const std::uint8_t, size>(bytes.data() + k * size, size));
    };
    std::size_t added = 0;
    for (const std::string& name : names) {
        std::optional<std::size_t> free;
        bool held = false;
        for (std::size_t k = 0; k < datafiles::ElementRecord::fileRecords && !held; ++k) {
            const auto record = recordAt(k);
            const auto stored = record.name.view();
            held = stored.substr(0, trackedNameLength) == name;
            if (stored.size() < 2 && !free) free = k;
        }
        if (held) continue;
        const ElementSet* best = bestSet(name, sets, input, err);
        if (!best) {
            warnNotGiven(input, name, err);
            continue;
        }
        if (!free) {
            err << input << ": warning: '" << base::cp437ToUtf8(name)
                << "', named in the description, has no free record left in RADAT.SAT\n";
            continue;
        }
        datafiles::PString<15> stored;
        stored.assign(name);
        std::vector<std::uint8_t> record;
        append(record, namedRecord(*best, stored, input, err));
        std::copy(record.begin(), record.end(), bytes.begin() + static_cast<long>(*free * size));
        full[*free] = toFullElementSet(*best, stored);
        ++added;
    }
    return added;
}

// RADAT.SAT with each stored satellite's set renewed in its own record, under its
// own name, so that the pairs, frequencies and mode schedules go on matching. A
// satellite the download lacks keeps its old set, or is left out when not
// keepMissing.
std::vector<std::uint8_t> renewedElementFile(const std::vector<std::uint8_t>& old,
                                             const std::vector<ElementSet>& sets,
                                             const std::string& input, bool keepMissing,
                                             std::size_t& renewed, std::ostream& err,
                                             datafiles::FullElementSlots& full) {
    const datafiles::FullElementSlots oldFull = full;
    full = {};
    std::vector<std::uint8_t> bytes;
    std::size_t named = 0;
    renewed = 0;
    // Said only when the file is written: a download of none of them is refused alone.
    std::ostringstream warnings;
    for (std::size_t k = 0; k < datafiles::ElementRecord::fileRecords; ++k) {
        std::span<const std::uint8_t, datafiles::ElementRecord::size> recordBytes(
            old.data() + k * datafiles::ElementRecord::size, datafiles::ElementRecord::size);
        auto r = datafiles::ElementRecord::decode(recordBytes);
        if (r.name.size() < 2) {
            bytes.insert(bytes.end(), recordBytes.begin(), recordBytes.end());
            continue;
        }
        ++named;
        const std::string shown = base::cp437ToUtf8(r.name.view());
        const ElementSet* best = bestSet(r.name.view(), sets, input, warnings);
        if (!best) {
            warnings << "RADAT.SAT record " << k << ": warning: '" << shown << "' is not in "
                     << input
                     << (keepMissing ? "; its old element set is kept\n" : "; it is left out\n");
            append(bytes, keepMissing ? r : datafiles::ElementRecord{});
            // The kept set's whole set is kept only where it is that of the record.
            if (keepMissing && oldFull[k] && oldFull[k]->name == shown) full[k] = oldFull[k];
            continue;
        }
        append(bytes, namedRecord(*best, r.name, input, warnings));
        full[k] = toFullElementSet(*best, r.name);
        ++renewed;
    }
    if (named > 0 && renewed == 0)
        throw InputError(input, 0,
                         "none of the " + std::to_string(named) +
                             (keepMissing ? " satellites of RADAT.SAT" : " satellites named") +
                             " is in it: choose with --select");
    err << warnings.str();
    return bytes;
}

// Seconds since the file was last written; nullopt when it is not there.
std::optional<double> ageSeconds(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return std::difftime(std::time(nullptr), st.st_mtime);
}

// The sets of a source's answer. A source asked for a group it does not have
// answers with one line of text ("No GP data found"), not with an error.
std::vector<ElementSet> setsOfAnswer(const Options& o, const std::string& body,
                                     const std::string& url, std::ostream& err) {
    try {
        return readSets(o, body, url, err);
    } catch (const InputError&) {
        auto text = body.substr(0, body.find_last_not_of(" \t\r\n") + 1);
        if (text.empty() || text.find('\n') != std::string::npos || text.size() > 200 ||
            text.find_first_of("<{[") == 0)
            throw;
        // A peer's bytes never move the terminal's cursor.
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                c = '?';
        const std::string source = o.inputs.empty() ? "" : o.inputs[0];
        const auto colon = source.find(':');
        throw InputError(url, 0,
                         "the source has no element sets for " +
                             (colon == std::string::npos ? url : source.substr(colon + 1)) +
                             " (it answered '" + text + "')");
    }
}

fs::path cacheOf(const fs::path& p) {
    fs::path cachePath = p;
    cachePath += ".cache";
    return cachePath;
}

// The download of url for the file p, from the cache beside p when the source says
// it has not changed; nullopt, said on out, while --max-age holds the last one.
struct Fetched {
    FetchCache next;
    bool notModified = false;
};
std::optional<Fetched> cachedDownload(const Options& o, const std::string& url, const fs::path& p,
                                      std::ostream& out) {
    if (url.find_first_of(" \t\r\n") != std::string::npos)
        throw UsageError("a URL has no blanks or line ends");
    const fs::path cachePath = cacheOf(p);
    std::optional<FetchCache> cache = readCache(cachePath);
    if (cache && cache->url != url) cache.reset();
    if (o.maxAgeHours && cache && fs::exists(p)) {
        const auto age = ageSeconds(cachePath);
        if (age && *age < *o.maxAgeHours * 3600) {
            char hours[32];
            std::snprintf(hours, sizeof hours, "%.1f", *age / 3600);
            out << p.string() << ": fetched " << hours << " h ago, within --max-age; nothing "
                << "downloaded\n";
            return std::nullopt;
        }
    }
    DownloadRequest request{url, cache ? cache->etag : "", cache ? cache->lastModified : "",
                            o.timeoutSeconds};
    DownloadResult got = download(request);
    if (got.notModified && !cache)
        throw InputError(url, 0, "304 Not Modified to a request that asked for no condition");
    if (got.notModified) return Fetched{*cache, true};
    return Fetched{FetchCache{url, got.etag, got.lastModified, std::move(got.body)}, false};
}

int transmittersCommand(const Options& o, std::ostream& out, std::ostream& err);

int fetchCommand(const Options& o, std::ostream& out, std::ostream& err) {
    if (!o.inputs.empty() && o.inputs[0] == transmittersSource)
        return transmittersCommand(o, out, err);
    const std::string url =
        sourceUrl(o.inputs.empty() ? std::nullopt : std::optional<std::string>(o.inputs[0]), o.url);
    const fs::path p = target(o, datafiles::ElementRecord::fileName);
    const fs::path cachePath = cacheOf(p);
    auto fetched = cachedDownload(o, url, p, out);
    if (!fetched) return 0;
    const bool notModified = fetched->notModified;
    const FetchCache& next = fetched->next;
    auto sets = setsOfAnswer(o, next.body, url, err);

    std::vector<std::uint8_t> old;
    if (fs::exists(p)) old = readBinaryFile(p.string());
    std::vector<std::uint8_t> bytes;
    std::string what;
    datafiles::FullElementSlots full = oldFullSets(p);
    const std::size_t fileBytes =
        datafiles::ElementRecord::fileRecords * datafiles::ElementRecord::size;
    if (o.selections.empty() && old.size() == fileBytes) {
        std::size_t renewed = 0;
        bytes = renewedElementFile(old, sets, url, true, renewed, err, full);
        what = setCount(renewed) + " renewed";
        // A satellite added to the description since is fetched as well.
        if (const auto added = addDescribed(bytes, full, o.describedNames, sets, url, err);
            added > 0)
            what += ", " + std::to_string(added) + " added from the description";
    } else if (o.selections.empty() && old.empty() && !o.describedNames.empty()) {
        // A new station's satellites are those its description names, under those names.
        std::vector<std::uint8_t> named;
        for (std::size_t k = 0; k < datafiles::ElementRecord::fileRecords; ++k) {
            datafiles::ElementRecord r;
            if (k < o.describedNames.size()) r.name.assign(o.describedNames[k]);
            append(named, r);
        }
        std::size_t found = 0;
        bytes = renewedElementFile(named, sets, url, false, found, err, full);
        what = setCount(found) + " of the satellites the description names";
    } else {
        if (o.selections.empty() && !old.empty())
            throw InputError(p.string(), 0,
                             "is not 49 records of 78 bytes, so its satellites cannot be "
                             "renewed: choose with --select");
        auto chosen = selectSets(sets, o.selections, url);
        bytes = elementFile(chosen, url, !o.selections.empty(), err, full);
        what = setCount(chosen.size());
    }
    Writes files(o);
    const bool same = bytes == old;
    if (!same) files.stage(p, bytes);
    const fs::path fullPath = datafiles::fullElementPath(p);
    const std::string fullText = datafiles::encodeFullElementFile(full);
    if (!fs::exists(fullPath) || readTextFile(fullPath.string()) != fullText)
        stageText(files, fullPath, fullText);
    // Written on every answer: its time is that of the last download --max-age counts from.
    stageText(files, cachePath, cacheText(next));
    files.commit();
    if (o.writtenFull) *o.writtenFull = full;
    if (notModified) out << url << ": not modified since the last download\n";
    if (same)
        out << p.string() << ": unchanged, " << what << "\n";
    else
        wrote(out, p, datafiles::ElementRecord::fileRecords, what + " from " + url);
    return 0;
}

// The station's satellites and their catalogue numbers: RADAT.OMM beside RADAT.SAT,
// or the sets the station's own element step staged.
datafiles::FullElementSlots stationSatellites(const Options& o) {
    if (o.writtenFull && *o.writtenFull) return **o.writtenFull;
    const fs::path omm = datafiles::fullElementPath(fs::path(o.dir.value_or(".")) /
                                                    datafiles::ElementRecord::fileName);
    if (!fs::exists(omm))
        throw InputError(omm.string(), 0,
                         "not there: the satellites' catalogue numbers are in it; write it with "
                         "orbikon-data fetch (or station --fetch); nothing changed");
    auto read = datafiles::decodeFullElementFile(readTextFile(omm.string()));
    if (!read.error.empty()) throw InputError(omm.string(), 0, read.error);
    return read.slots;
}

std::vector<datafiles::FrequencyRecord> frequencyList(const Options& o, const fs::path& p) {
    if (o.stagedFrequencies) return *o.stagedFrequencies;
    std::vector<datafiles::FrequencyRecord> list(datafiles::FrequencyRecord::fileRecords);
    if (!fs::exists(p)) return list;
    const auto bytes = readBinaryFile(p.string());
    if (bytes.size() != list.size() * datafiles::FrequencyRecord::size)
        throw InputError(p.string(), 0, "is not 21 records of 41 bytes: nothing changed");
    for (std::size_t k = 0; k < list.size(); ++k)
        list[k] = datafiles::FrequencyRecord::decode(
            std::span<const std::uint8_t, datafiles::FrequencyRecord::size>(
                bytes.data() + k * datafiles::FrequencyRecord::size,
                datafiles::FrequencyRecord::size));
    return list;
}

// FREQSAT.DTA with an entry from the SatNOGS transmitter list for each satellite of
// the station that has none; the entries it has are kept as they are.
int transmittersCommand(const Options& o, std::ostream& out, std::ostream& err) {
    const std::string url = o.url.value_or(transmittersUrl);
    const fs::path p = target(o, datafiles::FrequencyRecord::fileName);
    const auto satellites = stationSatellites(o);
    auto list = frequencyList(o, p);
    auto fetched = cachedDownload(o, url, p, out);
    if (!fetched) return 0;
    std::vector<std::string> skipped;
    const auto all = parseTransmitters(fetched->next.body, url, o.skipBad ? &skipped : nullptr);
    for (const auto& w : skipped) err << w << "\n";
    std::vector<std::string> filled;
    for (const auto& s : satellites) {
        if (!s) continue;
        const std::string name = cp437Name(s->name).substr(0, 13);
        const std::string shown = base::cp437ToUtf8(name);
        auto has = [&](const datafiles::FrequencyRecord& r) { return r.satName.view() == name; };
        if (std::any_of(list.begin(), list.end(), has)) continue;
        const Transmitter* t = chooseTransmitter(all, s->catalogueNumber, o.selections);
        if (!t) {
            err << url << ": warning: '" << shown << "' (" << s->catalogueNumber
                << ") has no alive, active transmitter with a down-link there; no entry\n";
            continue;
        }
        auto free = std::find_if(list.begin(), list.end(),
                                 [](const auto& r) { return r.satName.size() < 2; });
        if (free == list.end()) {
            err << p.string() << ": warning: all 21 entries are taken; '" << shown
                << "' gets none\n";
            continue;
        }
        *free = frequencyEntry(*t, name);
        filled.push_back(shown);
    }
    std::vector<std::uint8_t> bytes;
    for (const auto& r : list) append(bytes, r);
    Writes files(o);
    if (!filled.empty() || o.stagedFrequencies) files.stage(p, bytes);
    stageText(files, cacheOf(p), cacheText(fetched->next));
    files.commit();
    if (fetched->notModified) out << url << ": not modified since the last download\n";
    std::string names;
    for (const auto& n : filled) names += (names.empty() ? " (" : ", ") + n;
    if (!names.empty()) names += ")";
    const std::string what = std::to_string(filled.size()) +
                             (filled.size() == 1 ? " entry" : " entries") + " from " + url + names;
    if (filled.empty() && !o.stagedFrequencies)
        out << p.string() << ": unchanged, every satellite with a transmitter has an entry\n";
    else
        wrote(out, p, datafiles::FrequencyRecord::fileRecords, what);
    return 0;
}

// The satellites a description names in its pairs, frequencies and mode
// schedules, each once, in the order they first come.
std::vector<std::string> describedSatellites(const StationDescription& d) {
    std::vector<std::string> names;
    auto add = [&](std::string_view n) {
        if (n.size() >= 2 && std::find(names.begin(), names.end(), n) == names.end())
            names.emplace_back(n);
    };
    for (const auto& p : d.pairs) {
        add(p.pairName1.view());
        add(p.pairName2.view());
    }
    for (const auto& f : d.frequencies) add(f.satName.view());
    for (const auto& m : d.modes) add(m.satellite.view());
    return names;
}

// Every file the description's tables give, and RADAT.SAT from --tle or --fetch,
// in one transaction: nothing is renamed into place before all are written.
int stationCommand(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.tle && (o.fetch || o.url)) throw UsageError("give --tle or --fetch, not both");
    const StationDescription d = description(o, err);
    OutputFiles files;
    std::optional<datafiles::FullElementSlots> full;
    Options sub = o;
    sub.parsed = &d;
    sub.transaction = &files;
    sub.writtenFull = &full;
    std::ostringstream report;
    if (d.config) configCommand(sub, report, err);
    if (!d.stations.empty()) stationsCommand(sub, report, err);
    if (d.hasPairs) pairsCommand(sub, report, err);
    if (d.hasFrequencies) frequenciesCommand(sub, report, err);
    if (d.hasModes) modesCommand(sub, report, err);
    if (d.azCalibration || d.elCalibration) calibrationCommand(sub, report, err);
    if (d.tablePageLineCount) locsatsCommand(sub, report, err);
    // The old files have no room for these: the tracker's own small files beside them.
    const auto writeWord = [&](const std::optional<std::string>& word, const char* file,
                               const char* what) {
        if (!word) return;
        const std::string text = *word + "\n";
        const fs::path p = target(sub, file);
        write(sub, p, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        report << "wrote " << p.string() << ": " << what << " " << *word << "\n";
    };
    writeWord(d.language, "LANGUAGE.TXT", "the screens' language");
    writeWord(d.orbit, "ORBIT.TXT", "the orbit model");
    if (d.mapLand) {
        Options map = sub;
        map.inputs = {*d.mapLand};
        map.png = d.mapPicture;
        mapCommand(map, report, err);
    }
    if (o.tle || o.fetch || o.url) {
        Options elements = sub;
        elements.describedNames = describedSatellites(d);
        if (elements.describedNames.size() > datafiles::ElementRecord::fileRecords)
            elements.describedNames.resize(datafiles::ElementRecord::fileRecords);
        elements.inputs.clear();
        if (o.tle) elements.inputs = {*o.tle};
        if (o.fetch) elements.inputs = {*o.fetch};
        (o.tle ? elementsCommand : fetchCommand)(elements, report, err);
    }
    if (o.transmitters || o.transmittersUrl) {
        std::vector<datafiles::FrequencyRecord> given = d.frequencies;
        given.resize(datafiles::FrequencyRecord::fileRecords);
        Options t = sub;
        t.url = o.transmittersUrl;
        t.selections.clear();
        t.writtenFull = &full;
        t.stagedFrequencies = d.hasFrequencies ? &given : nullptr;
        transmittersCommand(t, report, err);
    }
    files.commit();
    out << report.str();
    return 0;
}

using Command = int (*)(const Options&, std::ostream&, std::ostream&);

struct Subcommand {
    const char* name;
    const char* summary;
    const char* input;  // the positional input's name
    Command run;
};

constexpr std::array<Subcommand, 12> subcommands{{
    {"elements", "writes RADAT.SAT from element sets", "TLE_OR_CSV", elementsCommand},
    {"fetch", "writes RADAT.SAT from element sets downloaded from a source", "SOURCE",
     fetchCommand},
    {"station", "writes every file a station description gives, in one go", "DESCRIPTION",
     stationCommand},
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
void addCommands(CLI::App& app, Options& o, PassesOptions& passes, LocOptions& loc,
                 OffsetsOptions& offsets) {
    app.set_version_flag("--version", "orbikon-data " ORBIKON_VERSION);
    app.require_subcommand(1);
    // An option given twice counts by its last value, as before.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    for (const Subcommand& c : subcommands) {
        CLI::App* sub = app.add_subcommand(c.name, c.summary);
        const bool fetches = c.run == fetchCommand;
        const bool takesSets = c.run == elementsCommand || fetches || c.run == stationCommand;
        auto* input = sub->add_option_function<std::string>(
            c.input, [&o](const std::string& v) { o.inputs = {v}; },
            fetches ? "celestrak:GROUP, celestrak-catnr:NUMBER, satnogs or satnogs-transmitters"
                    : "the input file");
        if (!fetches) input->required();
        if (c.run == stationCommand) {
            sub->add_option_function<std::string>(
                   "--tle", [&o](const std::string& v) { o.tle = v; },
                   "also RADAT.SAT from this TLE or OMM file")
                ->type_name("FILE");
            sub->add_option_function<std::string>(
                   "--fetch", [&o](const std::string& v) { o.fetch = v; },
                   "also RADAT.SAT from this source, as fetch does")
                ->type_name("SOURCE");
            sub->add_flag("--transmitters", o.transmitters,
                          "also frequency entries from SatNOGS for the satellites without one");
            sub->add_option_function<std::string>(
                   "--transmitters-url", [&o](const std::string& v) { o.transmittersUrl = v; },
                   "those from this https URL instead")
                ->type_name("URL");
        }
        if (fetches || c.run == stationCommand) {
            sub->add_option_function<std::string>(
                   "--url", [&o](const std::string& v) { o.url = v; },
                   "download from this https URL instead of a named source")
                ->type_name("URL");
            sub->add_option_function<long>(
                   "--timeout", [&o](long v) { o.timeoutSeconds = v; },
                   "give the download up after this long (default " +
                       std::to_string(defaultDownloadTimeout) + ")")
                ->type_name("SECONDS")
                ->check(CLI::Range(1L, 86400L));
        }
        if (fetches)
            sub->add_option_function<double>(
                   "--max-age", [&o](double v) { o.maxAgeHours = v; },
                   "download nothing while the last download is younger than this")
                ->type_name("HOURS")
                ->check(CLI::PositiveNumber);
        if (takesSets) {
            sub->add_option("--select", o.selections,
                            std::string("catalogue number or name of a set to take (repeatable)") +
                                (fetches ? "; satnogs-transmitters: a mode or uuid" : ""))
                ->type_name("NAME_OR_NUMBER")
                ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                ->allow_extra_args(false);
            sub->add_flag("--skip-bad", o.skipBad,
                          "leave out a set that cannot be read, with a warning, and take the rest");
        }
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
        if (c.run == stationCommand) continue;
        sub->add_option_function<std::string>(
               "-o,--output", [&o](const std::string& v) { o.output = v; }, "the file itself")
            ->type_name("FILE");
    }
    addPassesOptions(*app.add_subcommand("passes", "prints a pass table; writes no file"), passes);
    addLocOptions(*app.add_subcommand("loc", "writes a tracking table (.LOC) for the viewer"), loc);
    addOffsetsOptions(*app.add_subcommand("offsets",
                                          "lists, sets or clears the CAT rig's dial "
                                          "offsets kept per satellite"),
                      offsets);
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
    OffsetsOptions offsets;
    addCommands(app, o, passes, loc, offsets);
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
    if (command == "offsets") return runOffsets(offsets, out, err);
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
