/*
 * Predicts the passes of one or more satellites over a station and writes them as a text table,
 * day by day. runLocParsed checks the options and turns exceptions into exit codes; runLoc does
 * the work between. It reads the station, dates and element file, sets up one PassTable for each
 * satellite, merges their passes by start time and lays out the lines. The PassTable objects must
 * outlive the merged list, as each pass points back to its table for the minute lines. Nothing is
 * written until the whole text is ready, so bad input leaves no partial table.
 */
#include "LocCommand.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>

#include "Commands.hpp"
#include "OrbitChoice.hpp"
#include "OutputFile.hpp"
#include "ToolError.hpp"
#include "base/Cp437.hpp"
#include "base/Numbers.hpp"
#include "datafiles/ElementFile.hpp"
#include "datafiles/ElementRecord.hpp"
#include "datafiles/StationFile.hpp"
#include "datafiles/StationRecord.hpp"
#include "orbit/Calendar.hpp"
#include "orbit/PassTable.hpp"

namespace tool {

namespace fs = std::filesystem;
using namespace base::literals;

namespace {

// The help text of --days spells out this limit too, so the two change together.
constexpr int maxDays = 366;

// Kept apart from InputError so that runLocParsed can answer wrong options with exit code 2 and
// bad files with 1.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What CLI11 cannot say by itself: the choices that exclude each other.
void checkLocOptions(const LocOptions& o) {
    // The two tests are equal both when neither option is given and when both are, so one check
    // covers the two mistakes.
    if (o.station.empty() == o.zoz.empty()) throw UsageError("give either --station or --zoz");
    if (!o.stationNumber.empty() && o.zoz.empty())
        throw UsageError("--station-number goes with --zoz");
    // Giving neither is allowed: the table then goes to the current directory.
    if (!o.dir.empty() && !o.output.empty()) throw UsageError("give either --dir or -o");
}

// An empty file is no error here and gives an empty vector; the callers check the size before they
// decode.
std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError(path, 0, "cannot be read");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) throw InputError(path, 0, "cannot be read");
    return bytes;
}

// The three numbers are cut at the commas: the first two must be followed by one and the third
// must not, so "60.2,24.9" and "60.2,24.9,15,1" both fail.
datafiles::Station stationFromText(const std::string& text) {
    std::array<double, 3> v{};
    std::size_t from = 0;
    bool ok = true;
    for (std::size_t k = 0; k < 3 && ok; ++k) {
        std::size_t comma = text.find(',', from);
        ok = (k < 2) == (comma != std::string::npos) &&
             base::parseReal(text.substr(from, k < 2 ? comma - from : std::string::npos), v[k]);
        // Without a comma this wraps round to 0, which does no harm: the loop ends there, either
        // after the third number or because ok is false.
        from = comma + 1;
    }
    // Longitude may be given to a full turn either way, and height must stay below 100000 m in
    // size, below sea level included.
    if (!ok || v[0] < -90 || v[0] > 90 || v[1] < -360 || v[1] > 360 || std::fabs(v[2]) >= 1e5)
        throw UsageError(
            "--station wants LAT,LON,HEIGHT_M in degrees and metres (latitude -90..90), not \"" +
            text + "\"");
    datafiles::Station s;
    s.setLocation("", v[0], v[1], v[2]);
    return s;
}

// An empty number text means station 1. Numbers count from 1 while records count from 0, so
// station 3 starts at byte 2 * size.
datafiles::Station stationFromFile(const std::string& path, const std::string& numberText) {
    long number = 1;
    if (!numberText.empty() && (!base::parseInt(numberText, number) || number < 1 || number > 6))
        throw UsageError("--station-number wants 1 to 6, not \"" + numberText + "\"");
    auto bytes = readBytes(path);
    const auto n = static_cast<std::size_t>(number);
    // The file need only reach the end of the chosen record; this check keeps the span below
    // within the bytes read.
    if (bytes.size() < n * datafiles::StationRecord::size)
        throw InputError(path, 0, "holds no station " + std::to_string(number));
    auto r = datafiles::StationRecord::decode(
        std::span<const std::uint8_t, datafiles::StationRecord::size>(
            bytes.data() + (n - 1) * datafiles::StationRecord::size,
            datafiles::StationRecord::size));
    // A name of fewer than two characters marks an unused slot, the same test findElements applies
    // to satellites.
    if (r.name.size() < 2)
        throw InputError(path, 0, "station " + std::to_string(number) + " is an empty slot");
    datafiles::Station s;
    s.setLocation(r.name.view(), r.latitude, r.longitude, r.height);
    return s;
}

// The last record whose name matches, as the tracker finds it.
datafiles::ElementRecord findElements(const std::vector<std::uint8_t>& bytes,
                                      const std::string& path, const std::string& satellite) {
    // Whole records are required up front, so that each span taken in the loop stays inside the
    // buffer.
    if (bytes.empty() || bytes.size() % datafiles::ElementRecord::size != 0)
        throw InputError(path, 0,
                         "is not an element file (" + std::to_string(bytes.size()) +
                             " bytes, not whole records of " +
                             std::to_string(datafiles::ElementRecord::size) + ")");
    datafiles::PString<13> name(base::utf8ToCp437(satellite));
    std::optional<datafiles::ElementRecord> found;
    for (std::size_t at = 0; at < bytes.size(); at += datafiles::ElementRecord::size) {
        auto r = datafiles::ElementRecord::decode(
            std::span<const std::uint8_t, datafiles::ElementRecord::size>(
                bytes.data() + at, datafiles::ElementRecord::size));
        // The loop does not stop at a match, so a later record of the same name replaces an
        // earlier one.
        if (r.name.size() > 1 && datafiles::elementNameMatches(r.name, name)) found = r;
    }
    if (!found) throw InputError(path, 0, "no satellite " + satellite);
    return *found;
}

// The table pointer does not own: runLoc holds the PassTable. The start is kept as a calendar time
// as well, because runLoc files the pass under a day by it.
struct TablePass {
    orbit::PassTable* table = nullptr;
    orbit::PassPrediction pass;
    pc::DateTime aos;
};

std::string twoDigits(int v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}
std::string clock(const pc::DateTime& t, bool seconds) {
    return twoDigits(t.hour) + ":" + twoDigits(t.minute) +
           (seconds ? ":" + twoDigits(t.second) : "");
}
// Longer text is cut as well as shorter text filled, so the columns after it never shift.
std::string padded(std::string_view s, std::size_t width) {
    std::string out(s.substr(0, width));
    out.resize(width, ' ');
    return out;
}
// Day and month right-aligned in two characters: the viewer finds the table of a
// day by this form.
std::string dayMonthYear(const pc::DateTime& t) {
    return base::formatInt(t.day, 2) + "." + base::formatInt(t.month, 2) + "." +
           std::to_string(t.year);
}
std::string withoutBlanks(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

// The viewed times come from the pass's own table, and the blanks inside the minutes field are
// dropped so that one blank stands before "min".
std::string passLine(const TablePass& p) {
    const auto& t = *p.table;
    return padded(t.name.view(), 13) + "  AOS " + clock(p.aos, true) + "  Max " +
           clock(t.toUtc(p.pass.maxTime), true) + " El " +
           base::formatReal(p.pass.maxElevation, 4, 1) + "  LOS " +
           clock(t.toUtc(p.pass.losTime), true) + "  QSO " +
           withoutBlanks(p.pass.passMinutes.view()) + " min";
}

constexpr double minutesPerDay = 1440;

// One line a whole minute from AOS to LOS: time, azimuth, elevation and range.
void minuteLines(orbit::PassTable& t, const orbit::PassPrediction& p,
                 std::vector<std::string>& lines) {
    const double epsilon = 1e-6;
    const auto first = static_cast<long>(std::ceil((p.aosTime - 1) * minutesPerDay - epsilon));
    const auto last = static_cast<long>(std::floor((p.losTime - 1) * minutesPerDay + epsilon));
    for (long m = first; m <= last; ++m) {
        // The table's own clock and satellite are moved here, so this runs after prediction. The
        // order matters: time, then position, then look angles, which are read straight away.
        t.time.currentTime = static_cast<double>(m) / minutesPerDay + 1;
        t.satellite.propagate(t.time);
        t.satellite.lookAngles();
        const auto& look = t.satellite.look;
        lines.push_back(" " + clock(t.toUtc(t.time.currentTime), false) + "  " +
                        padded(t.name.view(), 13) + " " +
                        base::formatReal(look.azimuthRad * 57.295779, 6, 1) + " " +
                        base::formatReal(look.elevationExact, 6, 1) + " " +
                        base::formatReal(look.slantRange, 9, 0));
    }
}

// The sign becomes a letter, so -24.94 with E and W reads "24.94 W"; zero takes the positive
// letter.
std::string latLon(double deg, char positive, char negative) {
    return base::formatReal(std::fabs(deg), 0, 2) + " " + (deg < 0 ? negative : positive);
}

// A file name of the DOS form from the first satellite's name.
std::string defaultFileName(const std::string& satellite) {
    // Other characters are dropped before the cut to eight: "FUJI-OSCAR 20" gives FUJI-OSC.LOC,
    // and a name with none of the kept characters gives TABLE.LOC.
    std::string base;
    for (char c : satellite)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_')
            base += c;
    base = base.substr(0, 8);
    return (base.empty() ? "TABLE" : base) + ".LOC";
}

int runLoc(const LocOptions& o, std::ostream& out, std::ostream& err) {
    // This choice relies on checkLocOptions having made sure that exactly one of the two sources
    // is given.
    datafiles::Station station =
        o.zoz.empty() ? stationFromText(o.station) : stationFromFile(o.zoz, o.stationNumber);
    auto start = pc::parseDateTime(o.start + " 00:00:00");
    if (!start)
        throw UsageError("--start wants a date YYYY-MM-DD (the table starts at 0 h UTC), not \"" +
                         o.start + "\"");
    long days = 0;
    if (!base::parseInt(o.days, days) || days < 1 || days > maxDays)
        throw UsageError("--days wants a whole number of days, 1 to " + std::to_string(maxDays) +
                         ", not \"" + o.days + "\"");

    auto elementBytes = readBytes(o.elements);
    // The tables are held by pointer so that their addresses stay put while the vector grows; the
    // passes collected below refer to them.
    std::vector<std::unique_ptr<orbit::PassTable>> tables;
    std::vector<TablePass> passes;
    for (const auto& satellite : o.satellites) {
        auto record = findElements(elementBytes, o.elements, satellite);
        auto& t = *tables.emplace_back(std::make_unique<orbit::PassTable>());
        // The whole element set is looked up only for sgp4; otherwise setUp gets a null pointer
        // beside the record.
        std::optional<datafiles::FullElementSet> full;
        if (o.orbit == "sgp4") full = wholeSet(o.elements, record);
        // One satellite that cannot be computed ends the run, even when others before it were
        // fine.
        switch (t.setUp(record, station, *start, full ? &*full : nullptr)) {
            case orbit::PassTableStatus::Sgp4Refused:
                throw InputError(o.elements, 0,
                                 "SGP4 finds no orbit in the whole element set of " + satellite);
            case orbit::PassTableStatus::NoOrbit:
                throw InputError(o.elements, 0,
                                 "the element set of " + satellite + " describes no orbit");
            case orbit::PassTableStatus::BeforeEpoch:
                throw InputError(
                    o.elements, 0,
                    "the start lies before the epoch of the element set of " + satellite);
            default:
                break;
        }
        // The age counts in either direction and is cut to whole days: 30.9 is shown as 30.
        if (const double age = t.elementAgeDays(); orbit::elementsStale(age))
            err << "orbikon-data loc: warning: the element set of " << satellite << " is "
                << static_cast<long>(std::fabs(age))
                << " days from the start: its passes may lie far off\n";
        std::vector<orbit::PassPrediction> found;
        // A satellite still in view at the end is only a warning; the passes found before that are
        // used.
        if (t.predict(static_cast<double>(days), found) == orbit::PassTableStatus::StillInView)
            err << "orbikon-data loc: warning: " << satellite
                << " stays above the horizon past the end of the span; its last pass is left out\n";
        for (const auto& p : found) passes.push_back({&t, p, t.toUtc(p.aosTime)});
    }
    // The day loop below walks this list once and needs it in order of start. Passes that start
    // together keep the order of the --satellite options.
    std::stable_sort(passes.begin(), passes.end(), [](const TablePass& a, const TablePass& b) {
        return a.pass.aosTime < b.pass.aosTime;
    });

    const std::int64_t dayMs = 86400000;
    const std::int64_t firstMs = pc::toEpochMs(*start);
    // The last day is inclusive: 3 days from 30 January end on 1 February.
    const pc::DateTime lastDay = pc::fromEpochMs(firstMs + (days - 1) * dayMs);
    std::string names;
    for (const auto& t : tables) names += (names.empty() ? "" : ", ") + std::string(t->name.view());
    std::vector<std::string> lines;
    lines.push_back(std::string("Seurantataulukko ") + dayMonthYear(*start) + " - " +
                    dayMonthYear(lastDay) + "  " + names);
    // A station given by --station has no name, so the gap after the name is left out with it.
    lines.push_back(std::string("Asema ") + std::string(station.stationName.view()) +
                    (station.stationName.empty() ? "" : "  ") +
                    latLon(station.stationLatitude * 57.295779, 'N', 'S') + "  " +
                    latLon(station.stationLongitudeDeg, 'E', 'W') + "  " +
                    base::formatReal(station.stationHeightM, 0, 0) + " m");
    // The headings for time, name, azimuth and elevation stand over the columns minuteLines
    // writes; a width changed there must change here.
    lines.push_back(" UTC    " + padded("Satelliitti", 13) + "     Az     El  Etaisyys km");
    // Carried on from day to day, so each pass is listed once.
    std::size_t next = 0;
    for (long d = 0; d < days; ++d) {
        const std::int64_t dayStart = firstMs + d * dayMs;
        lines.emplace_back();
        lines.push_back(std::string(24, '-') + " *" + dayMonthYear(pc::fromEpochMs(dayStart)) +
                        " " + std::string(24, '-'));
        std::size_t before = lines.size();
        // A pass belongs to the day it starts on: one from 23:55 to 00:10 stays whole under the
        // earlier day.
        for (; next < passes.size() && pc::toEpochMs(passes[next].aos) < dayStart + dayMs; ++next) {
            lines.push_back(passLine(passes[next]));
            minuteLines(*passes[next].table, passes[next].pass, lines);
        }
        // An unchanged line count means no pass started that day, and the day then says so instead
        // of staying blank.
        if (lines.size() == before) lines.push_back(std::string("Ei ylityksiä"_cp));
    }

    std::string text;
    for (auto& l : lines) {
        // Lines are cut at 79 bytes but never lengthened; a first line with many satellite names
        // loses its end here.
        l.resize(std::min<std::size_t>(l.size(), 79));
        text += l + "\r\n";
    }
    // An explicit file wins over a directory, and only the first satellite gives the default name,
    // however many the table holds.
    fs::path target = !o.output.empty() ? fs::path(o.output)
                                        : fs::path(o.dir.empty() ? "." : o.dir) /
                                              defaultFileName(o.satellites[0]);
    writeFileReplacing(target, text);
    out << "wrote " << target.string() << ": " << days << (days == 1 ? " day, " : " days, ")
        << passes.size() << (passes.size() == 1 ? " pass" : " passes") << ", " << lines.size()
        << " lines\n";
    return 0;
}

}  // namespace

void addLocOptions(CLI::App& app, LocOptions& o) {
    // These defaults reach only options added after them, so this comes first. A repeated option
    // then takes its last value.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--elements", o.elements, "element file (RADAT.SAT)")
        ->type_name("FILE")
        ->required();
    // Here each repetition adds a satellite, and each takes just one name, so a word after it is
    // not swallowed as another.
    app.add_option("--satellite", o.satellites, "a satellite of the table (repeatable)")
        ->type_name("NAME")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false)
        ->required();
    // Neither this nor --zoz is marked as required, since exactly one must be given;
    // checkLocOptions sees to that.
    app.add_option("--station", o.station, "degrees north and east, metres above sea level")
        ->type_name("LAT,LON,HEIGHT_M");
    app.add_option("--zoz", o.zoz, "the station from this ZOZ.DTA instead")->type_name("ZOZ.DTA");
    app.add_option("--station-number", o.stationNumber, "station N of ZOZ.DTA (default 1)")
        ->type_name("N");
    app.add_option("--start", o.start, "the first UTC day")->type_name("YYYY-MM-DD")->required();
    // Taken as text; runLoc parses it and checks the range.
    app.add_option("--days", o.days, "number of days, 1 to 366")->type_name("D")->required();
    app.add_option("--dir", o.dir, "where the table is written (default .)")
        ->type_name("DIRECTORY");
    app.add_option("-o,--output", o.output, "the table file itself")->type_name("FILE");
    addOrbitOption(app, o.orbit);
}

// Returns 0 when the table is written, 2 for wrong options with a pointer to the help, and 1 for
// input that cannot be used. Other exceptions pass through to the caller.
int runLocParsed(const LocOptions& o, std::ostream& out, std::ostream& err) {
    try {
        checkLocOptions(o);
        return runLoc(o, out, err);
    } catch (const UsageError& e) {
        err << "orbikon-data loc: " << e.what() << "\n(see orbikon-data loc --help)\n";
        return 2;
    } catch (const InputError& e) {
        err << e.what() << "\n";
        return 1;
    }
}

// The arguments come without the command's name, which is put in front here before they go through
// runCommand.
int runLocCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> words = {"loc"};
    words.insert(words.end(), args.begin(), args.end());
    return runCommand(words, out, err);
}

}  // namespace tool
