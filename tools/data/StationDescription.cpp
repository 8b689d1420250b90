/*
 * Reads a station description in TOML into the records of the tracker's data files, and writes
 * such records back as TOML text. The text is parsed once, and a reader for each kind of table
 * takes its keys through a Section, which checks type, range and length. What cannot be used
 * throws an error with file and line, while doubtful but usable input becomes a warning in the
 * result. A Section has to be finished after its last key, or unknown keys pass unnoticed. The
 * describing functions use the same key names as the readers.
 */
#include "StationDescription.hpp"

#include <toml++/toml.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "ToolError.hpp"
#include "base/Cp437.hpp"
#include "datafiles/Real48.hpp"
#include "tables/TableViewer.hpp"

namespace tool {

namespace {

// One table of the description: typed access to its keys, and a refusal of any key
// that nothing asked for, so a misspelt key is not silently dropped.
class Section {
  public:
    // Table and file name are kept as references, so both must outlive the section; the title is
    // its own copy.
    Section(const toml::table& of, const std::string& file, std::string name)
        : table(of), fileName(file), title(std::move(name)) {}

    // A missing key has no node, and some nodes carry no position. Both fall back to the line of
    // the table, so the message still leads near the place.
    [[noreturn]] void fail(const toml::node* node, const std::string& what) const {
        long line = node ? static_cast<long>(node->source().begin.line) : 0;
        if (line == 0) line = static_cast<long>(table.source().begin.line);
        throw InputError(fileName, line, title + ": " + what);
    }
    // A null node asks for the line of the table itself, as the warnings about a whole pair or
    // period do.
    long line(const toml::node* node) const {
        return node ? static_cast<long>(node->source().begin.line)
                    : static_cast<long>(table.source().begin.line);
    }
    // Notes the key as known even when it is absent, which finish relies on. Code that calls
    // table.get directly, only to learn a position or a presence, leaves no such note.
    const toml::node* find(const char* key) {
        used.insert(key);
        return table.get(key);
    }
    // Without a fallback the key is required. A fallback is returned as it is, without the range
    // test, so the caller must choose one that the field can take.
    double real(const char* key, std::optional<double> fallback, double min, double max) {
        const toml::node* n = find(key);
        if (!n) {
            if (!fallback) fail(nullptr, std::string("'") + key + "' missing");
            return *fallback;
        }
        // A whole number is accepted as well, so height = 120 needs no decimal point.
        std::optional<double> v =
            n->is_integer() ? std::optional<double>(static_cast<double>(n->as_integer()->get()))
            : n->is_floating_point() ? std::optional<double>(n->as_floating_point()->get())
                                     : std::nullopt;
        if (!v) fail(n, std::string("'") + key + "' must be a number");
        // TOML can write inf and nan. A NaN would pass both comparisons, which are false for it,
        // so it needs the test of its own.
        if (!std::isfinite(*v) || *v < min || *v > max)
            fail(n, std::string("'") + key + "' = " + formatReal48(*v) + " outside " +
                        formatReal48(min) + ".." + formatReal48(max));
        return *v;
    }
    // The bounds and the fallback must fit 16 bits, because the casts below do not check for it.
    std::int16_t integer(const char* key, std::optional<long> fallback, long min, long max) {
        const toml::node* n = find(key);
        if (!n) {
            if (!fallback) fail(nullptr, std::string("'") + key + "' missing");
            return static_cast<std::int16_t>(*fallback);
        }
        // A float is refused even when it is whole: 20.0 is an error here, not 20.
        if (!n->is_integer()) fail(n, std::string("'") + key + "' must be a whole number");
        std::int64_t v = n->as_integer()->get();
        if (v < min || v > max)
            fail(n, std::string("'") + key + "' = " + std::to_string(v) + " outside " +
                        std::to_string(min) + ".." + std::to_string(max));
        return static_cast<std::int16_t>(v);
    }
    bool flag(const char* key, bool fallback) {
        const toml::node* n = find(key);
        if (!n) return fallback;
        if (!n->is_boolean()) fail(n, std::string("'") + key + "' must be true or false");
        return n->as_boolean()->get();
    }
    // A text in CP437, at most maxLength characters.
    std::string text(const char* key, std::optional<std::string> fallback, std::size_t maxLength) {
        const toml::node* n = find(key);
        if (!n) {
            if (!fallback) fail(nullptr, std::string("'") + key + "' missing");
            return *fallback;
        }
        if (!n->is_string()) fail(n, std::string("'") + key + "' must be a text in quotes");
        const std::string& utf8 = n->as_string()->get();
        std::string cp = base::utf8ToCp437(utf8);
        // When the way back does not give the same text, some character had no place in CP437.
        if (base::cp437ToUtf8(cp) != utf8)
            fail(n, std::string("'") + key + "' = \"" + utf8 +
                        "\" has characters the PC character set lacks");
        // Counted after the conversion, where each character is one byte: 13 letters Ä are 26
        // bytes in the file and 13 here, and so fit a name of 13.
        if (cp.size() > maxLength)
            fail(n, std::string("'") + key + "' = \"" + utf8 + "\" is longer than " +
                        std::to_string(maxLength) + " characters");
        return cp;
    }
    // Checks that every key of the table was asked for.
    void finish() const {
        // Stops at the first key that never went through find. A reader must therefore ask for its
        // optional keys too before it calls this.
        for (auto&& [key, node] : table)
            if (!used.count(std::string(key.str())))
                fail(&node, "unknown key '" + std::string(key.str()) + "'");
    }

    const toml::table& table;
    const std::string& fileName;
    std::string title;

  private:
    std::set<std::string> used;
};

// Tables of an array of tables ([[station]]), or of an inline array of tables.
std::vector<const toml::table*> tablesOf(const toml::node& node, const std::string& fileName,
                                         const std::string& what) {
    const toml::array* arr = node.as_array();
    if (!arr)
        throw InputError(fileName, static_cast<long>(node.source().begin.line),
                         what + " must be a list of tables");
    // The pointers lead into the parsed document and are good only as long as it lives.
    std::vector<const toml::table*> out;
    for (const toml::node& n : *arr) {
        if (!n.is_table())
            throw InputError(fileName, static_cast<long>(n.source().begin.line),
                             what + " entries must be tables");
        out.push_back(n.as_table());
    }
    return out;
}

// Warnings are stored with the description, not printed, in a form such as "home.toml:12: warning:
// ...".
void warn(StationDescription& d, const std::string& file, long line, const std::string& what) {
    d.warnings.push_back(file + ":" + std::to_string(line) + ": warning: " + what);
}

// Every key has a fallback, so an empty [config] table still gives a full record.
datafiles::TrackerConfig readConfig(Section s) {
    datafiles::TrackerConfig c;
    c.mapColour = s.integer("mapColour", 2, 0, 15);
    c.spareWord = 0;
    c.lptNumber = s.integer("lptNumber", 1, 1, 2);
    c.pulseLengthMs = s.integer("pulseLengthMs", 20, 0, 10000);
    c.pulsePauseMs = s.integer("pulsePauseMs", 30, 0, 10000);
    // Without an offset the PC clock is on UTC; an offset only moves the local
    // time the screens show.
    c.clockOffsetHours = s.integer("clockOffsetHours", 0, -23, 23);
    c.antennaThreshold = s.real("antennaThreshold", 3.0, 0, 360);
    c.tuningStepKHz = s.real("tuningStepKHz", 0.5, 0, 1000);
    c.pulseBeep = s.flag("pulseBeep", false);
    c.azTurnSeconds = s.real("azTurnSeconds", 0.0, 0, 3600);
    c.elTurnSeconds = s.real("elTurnSeconds", 0.0, 0, 3600);
    c.azLock = s.flag("azLock", false);
    c.elLock = s.flag("elLock", false);
    s.finish();
    return c;
}

datafiles::StationRecord readStation(Section s, StationDescription& d) {
    datafiles::StationRecord r;
    r.name.assign(s.text("name", std::nullopt, 15));
    // The name is required above, so this is the name's own line, and both warnings below point at
    // it.
    long line = s.line(s.table.get("name"));
    if (r.name.size() == 1) warn(d, s.fileName, line, "a name of one character is an empty slot");
    if (r.name.size() > 13)
        warn(d, s.fileName, line, "the tracker shows only the first 13 characters of the name");
    const toml::node* loc = s.find("locator");
    if (loc) {
        if (s.table.get("latitude") || s.table.get("longitude"))
            s.fail(loc, "give either 'locator' or 'latitude' and 'longitude', not both");
        if (!loc->is_string()) s.fail(loc, "'locator' must be a text in quotes");
        auto deg = maidenheadToDegrees(loc->as_string()->get());
        if (!deg)
            s.fail(loc,
                   "'locator' = \"" + loc->as_string()->get() + "\" is not a Maidenhead locator");
        r.latitude = deg->first;
        r.longitude = deg->second;
    } else {
        // An empty slot may leave out its coordinates, but a station with a real name must give
        // both: a silent 0, 0 would put it in the Gulf of Guinea.
        bool empty = r.name.size() < 2;
        r.latitude = s.real("latitude", empty ? std::optional<double>(0.0) : std::nullopt, -90, 90);
        r.longitude =
            s.real("longitude", empty ? std::optional<double>(0.0) : std::nullopt, -180, 180);
    }
    r.height = s.real("height", 0.0, -500, 9000);
    s.finish();
    return r;
}

// Stores the pair under its number, not at its position. Without a pairNo the position counts from
// 1, so the third table becomes pair 3, and element 0 of the list is left alone here.
void readPair(Section s, std::size_t position, StationDescription& d) {
    datafiles::PairRecord r;
    r.pairNo = s.integer("pairNo", static_cast<long>(position + 1), 1, static_cast<long>(maxPairs));
    r.pairName1.assign(s.text("pairName1", std::nullopt, 13));
    r.pairName2.assign(s.text("pairName2", std::string(), 13));
    auto n = static_cast<std::size_t>(r.pairNo);
    // Given numbers start at 1, so a 0 marks a place not yet filled. Counted numbers can clash
    // with written ones: a first table with pairNo = 2 and a second without any both claim pair 2.
    if (d.pairs[n].pairNo != 0)
        s.fail(s.table.get("pairNo"), "pair " + std::to_string(n) + " is given twice");
    if (r.pairName1.empty()) s.fail(s.table.get("pairName1"), "'pairName1' is empty");
    if (r.pairName2.empty())
        warn(d, s.fileName, s.line(nullptr),
             "pair " + std::to_string(n) + " has one satellite only: it gives single tracking");
    d.pairs[n] = r;
    s.finish();
}

datafiles::FrequencyRecord readFrequency(Section s) {
    datafiles::FrequencyRecord r;
    r.satName.assign(s.text("satName", std::nullopt, 13));
    r.fsk = s.flag("fsk", false);
    r.uplinkMHz = s.real("uplinkMHz", 0.0, 0, 300000);
    r.downlinkMHz = s.real("downlinkMHz", 0.0, 0, 300000);
    r.rxStartMHz = s.real("rxStartMHz", 0.0, 0, 300000);
    r.offsetKHz = s.real("offsetKHz", 0.0, -100000, 100000);
    // The 9 characters are the length of "inverting", the longest of the three words. With
    // "single", given or by default, spareWord keeps its initial value.
    const std::string passband = s.text("passband", std::string("single"), 9);
    if (passband == "linear")
        r.spareWord = datafiles::FrequencyRecord::Linear;
    else if (passband == "inverting")
        r.spareWord = datafiles::FrequencyRecord::InvertingLinear;
    else if (passband != "single")
        s.fail(s.table.get("passband"),
               "'passband' must be \"single\", \"linear\" or \"inverting\"");
    s.finish();
    return r;
}

// A period bound: a day of the year with fraction, or a date and time (UTC unless
// it carries an offset) turned into one.
double dayNumber(Section& s, const char* key) {
    const toml::node* n = s.table.get(key);
    if (n && n->is_date_time()) {
        // This branch does not go through real, so the key has to be noted as used here, or finish
        // would call it unknown.
        s.find(key);
        toml::date_time t = n->as_date_time()->get();
        std::tm tm{};
        tm.tm_year = t.date.year - 1900;
        tm.tm_mon = t.date.month - 1;
        tm.tm_mday = t.date.day;
        tm.tm_hour = t.time.hour;
        tm.tm_min = t.time.minute;
        tm.tm_sec = t.time.second;
        // timegm takes the fields as UTC, and an offset is then taken off: 12:00 at +02:00 carries
        // 120 minutes and becomes 10:00 UTC. This can move the day, and even the year, so the day
        // number is worked out afterwards.
        std::time_t secs = timegm(&tm);
        if (t.offset) secs -= t.offset->minutes * 60;
        std::tm utc{};
        gmtime_r(&secs, &utc);
        // tm_yday counts from 0, hence the 1: noon on 1 January gives 1.5. The year itself is not
        // kept.
        return utc.tm_yday + 1 + (utc.tm_hour * 3600.0 + utc.tm_min * 60.0 + utc.tm_sec) / 86400.0;
    }
    // The last day of a leap year is 366 and ends just below 367, which sets the upper bound.
    return s.real(key, std::nullopt, 1, 367);
}

datafiles::ModeScheduleRecord readMode(Section s, StationDescription& d) {
    datafiles::ModeScheduleRecord r;
    r.satellite.assign(s.text("satellite", std::nullopt, 13));
    // The kind may be left out only when the satellite name is empty, that is, for an unused slot.
    std::string kind =
        s.text("kind", r.satellite.empty() ? std::optional<std::string>("") : std::nullopt, 5);
    if (!r.satellite.empty() && kind != "phase" && kind != "time")
        s.fail(s.table.get("kind"), "'kind' must be \"phase\" or \"time\"");
    r.kind.assign(kind);
    if (const toml::node* phases = s.find("phases")) {
        if (kind != "phase") s.fail(phases, "'phases' belong to a schedule of kind \"phase\"");
        auto list = tablesOf(*phases, s.fileName, "'phases'");
        // The record's arrays have this many places, so the test has to come before the loop that
        // fills them.
        if (list.size() > datafiles::ModeScheduleRecord::phaseSlots)
            s.fail(phases, "more than 6 phases");
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Each phase gets a section of its own, so a misspelt key inside it is refused too,
            // under a title such as "schedule 2 phase 1".
            Section p(*list[i], s.fileName, s.title + " phase " + std::to_string(i + 1));
            r.phaseModeName[i].assign(p.text("mode", std::nullopt, 2));
            r.phaseStart[i] = p.integer("start", std::nullopt, 0, 255);
            r.phaseEnd[i] = p.integer("end", std::nullopt, 0, 255);
            p.finish();
        }
        r.phaseCount = static_cast<std::int16_t>(list.size());
    }
    if (const toml::node* periods = s.find("periods")) {
        if (kind != "time") s.fail(periods, "'periods' belong to a schedule of kind \"time\"");
        auto list = tablesOf(*periods, s.fileName, "'periods'");
        if (list.size() > datafiles::ModeScheduleRecord::timeSlots)
            s.fail(periods, "more than 30 periods");
        for (std::size_t i = 0; i < list.size(); ++i) {
            Section p(*list[i], s.fileName, s.title + " period " + std::to_string(i + 1));
            // Start and end may be written in different ways, one as a day number and the other as
            // a date, since both become day numbers.
            r.timeStart[i] = dayNumber(p, "start");
            r.timeEnd[i] = dayNumber(p, "end");
            r.timeMode[i].assign(p.text("mode", std::nullopt, 1));
            r.timeTextA[i].assign(p.text("textA", std::string(), 4));
            r.timeTextB[i].assign(p.text("textB", std::string(), 4));
            // Only a warning: a period from day 360 to day 5, as one over the turn of the year
            // would be, is kept as given.
            if (r.timeEnd[i] < r.timeStart[i])
                warn(d, s.fileName, p.line(nullptr), "period ends before it starts");
            p.finish();
        }
        r.timeCount = static_cast<std::int16_t>(list.size());
    }
    s.finish();
    return r;
}

datafiles::AzCalibrationRecord readAz(Section s) {
    datafiles::AzCalibrationRecord r;
    r.azCountLow = s.real("azCountLow", std::nullopt, 0, 255);
    r.azCountHigh = s.real("azCountHigh", std::nullopt, 0, 255);
    // May be negative, for a count that falls as the angle grows; only 0 is refused.
    r.azCountsPerDeg = s.real("azCountsPerDeg", std::nullopt, -255, 255);
    r.azRefDeg = s.real("azRefDeg", std::nullopt, -360, 360);
    r.azEndMargin = s.real("azEndMargin", 0.0, 0, 127);
    if (r.azCountHigh <= r.azCountLow)
        s.fail(s.table.get("azCountHigh"), "'azCountHigh' must lie above 'azCountLow'");
    // The read-outs divide by it.
    if (r.azCountsPerDeg == 0)
        s.fail(s.table.get("azCountsPerDeg"), "'azCountsPerDeg' must not be 0");
    // The counts must span more than four margins: from 10 to 250 the span is 240, so a margin of
    // 60 is refused and 59 passes. The span is above 0 by the first test, so a margin of 0 always
    // passes.
    if (4 * r.azEndMargin >= r.azCountHigh - r.azCountLow)
        s.fail(s.table.get("azEndMargin"), "'azEndMargin' leaves no room between the guard bands");
    s.finish();
    return r;
}

datafiles::ElCalibrationRecord readEl(Section s) {
    datafiles::ElCalibrationRecord r;
    // The two limits have defaults, but the count at zero and the counts per degree belong to the
    // hardware at hand and must be given.
    r.elControlMinDeg = s.real("elControlMinDeg", 0.0, -10, 90);
    r.elMaxDeg = s.real("elMaxDeg", 90.0, 0, 180);
    r.elCountZero = s.real("elCountZero", std::nullopt, 0, 255);
    r.elCountsPerDeg = s.real("elCountsPerDeg", std::nullopt, -255, 255);
    if (r.elCountsPerDeg == 0)
        s.fail(s.table.get("elCountsPerDeg"), "'elCountsPerDeg' must not be 0");
    s.finish();
    return r;
}

// The value goes through formatReal48, so the text turns back into the same stored bytes when it
// is read.
std::string realLine(const char* key, double v) {
    return std::string(key) + " = " + formatReal48(v) + "\n";
}
std::string intLine(const char* key, long v) {
    return std::string(key) + " = " + std::to_string(v) + "\n";
}
std::string flagLine(const char* key, bool v) {
    return std::string(key) + " = " + (v ? "true" : "false") + "\n";
}
// The length N is taken from the field itself, so one function serves names, modes and texts of
// every size.
template <std::size_t N>
std::string textLine(const char* key, const datafiles::PString<N>& p) {
    return std::string(key) + " = " + quoted(p.view()) + "\n";
}

}  // namespace

// Gives latitude first and longitude second, although a locator has them the other way round in
// each pair. The result is the centre of the square, not its corner. KP20 starts at 24 east and 60
// north and is 2 by 1 degrees, so it gives 60.5 and 25.0.
std::optional<std::pair<double, double>> maidenheadToDegrees(std::string_view loc) {
    if (loc.size() != 4 && loc.size() != 6 && loc.size() != 8) return std::nullopt;
    // Folds only a to z, so the result does not hang on the locale, and any other character falls
    // out in the range tests.
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    char f0 = up(loc[0]), f1 = up(loc[1]);
    if (f0 < 'A' || f0 > 'R' || f1 < 'A' || f1 > 'R') return std::nullopt;
    if (loc[2] < '0' || loc[2] > '9' || loc[3] < '0' || loc[3] > '9') return std::nullopt;
    double lon = -180 + (f0 - 'A') * 20.0 + (loc[2] - '0') * 2.0;
    double lat = -90 + (f1 - 'A') * 10.0 + (loc[3] - '0') * 1.0;
    double lonSize = 2.0, latSize = 1.0;
    if (loc.size() >= 6) {
        char s0 = up(loc[4]), s1 = up(loc[5]);
        if (s0 < 'A' || s0 > 'X' || s1 < 'A' || s1 > 'X') return std::nullopt;
        // A square divides into 24 by 24 parts, each 5 minutes of longitude by 2.5 of latitude.
        // KP20LE starts 11 parts east and 4 north of the corner of KP20.
        lonSize /= 24;
        latSize /= 24;
        lon += (s0 - 'A') * lonSize;
        lat += (s1 - 'A') * latSize;
    }
    if (loc.size() == 8) {
        if (loc[6] < '0' || loc[6] > '9' || loc[7] < '0' || loc[7] > '9') return std::nullopt;
        // The last pair divides by ten once more, working on the sizes left by the pair before it.
        lonSize /= 10;
        latSize /= 10;
        lon += (loc[6] - '0') * lonSize;
        lat += (loc[7] - '0') * latSize;
    }
    // The sizes are those of the last pair read, so half of them leads from the corner to the
    // centre at each length of locator.
    return std::pair{lat + latSize / 2, lon + lonSize / 2};
}

namespace {

// The text with each letter beyond ASCII as a '~': valid, as those letters are,
// only in strings and comments. The parser, meeting such a letter where it looks
// for white space, reaches a state it takes for impossible; it reads this copy
// first, and the text itself only when the copy holds no such place.
std::string asciiStandIn(std::string_view text) {
    // One mark goes in for each letter, not for each byte, and line ends stay as they are, so an
    // error in the copy has the same line number as in the text.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80)
            out += text[i];
        else if ((b & 0xC0) != 0x80)
            out += '~';  // a letter's first byte; its continuation bytes go
    }
    return out;
}

// Line (1 on) of the text, without its end.
std::string_view lineOf(std::string_view text, long line) {
    std::size_t start = 0;
    for (long l = 1; l < line && start != std::string_view::npos; ++l) {
        start = text.find('\n', start);
        if (start != std::string_view::npos) ++start;
    }
    // A line past the end of the text gives an empty view, in which the caller then finds no
    // letter.
    if (start == std::string_view::npos) return {};
    // On the last line find gives npos. The length is then far too large, and substr cuts it to
    // what is left.
    return text.substr(start, text.find('\n', start) - start);
}

// The first letter beyond ASCII of a row, whole in its UTF-8 bytes.
std::string firstLetterBeyondAscii(std::string_view row) {
    for (std::size_t i = 0; i < row.size(); ++i)
        if (static_cast<unsigned char>(row[i]) >= 0x80) {
            // Bytes of the form 10xxxxxx continue a letter, so an ä comes out as both its bytes
            // and can be printed whole.
            std::size_t end = i + 1;
            while (end < row.size() && (static_cast<unsigned char>(row[end]) & 0xC0) == 0x80) ++end;
            return std::string(row.substr(i, end - i));
        }
    return {};
}

toml::table parseToml(const std::string& text, const std::string& fileName) {
    try {
        // Plain ASCII is parsed once. Any other text goes through its copy first, whose result is
        // thrown away, as only an error in it matters.
        if (std::any_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            (void)toml::parse(asciiStandIn(text), fileName);
        return toml::parse(text, fileName);
    } catch (const toml::parse_error& e) {
        const long line = static_cast<long>(e.source().begin.line);
        std::string what(e.description());
        // A refused stand-in is the letter it stands for.
        const std::string_view row = lineOf(text, line);
        const std::string letter = firstLetterBeyondAscii(row);
        // The message is reworded only when the line has a letter beyond ASCII and no '~' of its
        // own. With a real '~' in the line the complaint may be about that one, so it stays as it
        // is.
        if (!letter.empty() && what.find("'~'") != std::string::npos &&
            row.find('~') == std::string_view::npos)
            what = "'" + letter + "' outside a string or a comment";
        throw InputError(fileName, line, what);
    }
}

}  // namespace

StationDescription readStationDescription(const std::string& text, const std::string& fileName) {
    // Sections and lists below point into root, so it has to live until the end of this function.
    // The description returned holds copies and does not need it.
    const toml::table root = parseToml(text, fileName);
    StationDescription d;
    static const std::set<std::string> known{
        "config",        "station", "pair", "frequency", "modes", "azCalibration",
        "elCalibration", "tables",  "map",  "language",  "orbit"};
    // Does for the top level what finish does for a single table, and does it before any table is
    // read.
    for (auto&& [key, node] : root)
        if (!known.count(std::string(key.str())))
            throw InputError(fileName, static_cast<long>(node.source().begin.line),
                             "unknown table '" + std::string(key.str()) + "'");
    auto tableAt = [&](const char* key) -> const toml::table* {
        const toml::node* n = root.get(key);
        if (!n) return nullptr;
        // A plain value, or an array written as [[config]], is refused here. An absent table gives
        // a null pointer instead, and its reader is skipped.
        if (!n->is_table())
            throw InputError(fileName, static_cast<long>(n->source().begin.line),
                             std::string("'") + key + "' must be a table [" + key + "]");
        return n->as_table();
    };
    // The tracker's own choices, one word each.
    const auto wordAt = [&](const char* key, const char* a, const char* b) {
        std::optional<std::string> out;
        if (const toml::node* n = root.get(key)) {
            const auto* word = n->as_string();
            // The word must match one of the two exactly, letter case included; a value that is no
            // text fails the same way.
            if (!word || (word->get() != a && word->get() != b))
                throw InputError(
                    fileName, static_cast<long>(n->source().begin.line),
                    std::string("'") + key + "' must be \"" + a + "\" or \"" + b + "\"");
            out = word->get();
        }
        return out;
    };
    d.language = wordAt("language", "fi", "en");
    d.orbit = wordAt("orbit", "spec", "sgp4");
    if (auto t = tableAt("config")) d.config = readConfig(Section(*t, fileName, "[config]"));
    if (const toml::node* n = root.get("station")) {
        auto list = tablesOf(*n, fileName, "[[station]]");
        // The element at the limit is the first table too many, so the error shows the line where
        // the surplus starts. The lists below do the same.
        if (list.size() > stationRecords)
            throw InputError(fileName, static_cast<long>(list[stationRecords]->source().begin.line),
                             "more than 6 stations");
        for (std::size_t i = 0; i < list.size(); ++i)
            d.stations.push_back(
                readStation(Section(*list[i], fileName, "station " + std::to_string(i + 1)), d));
    }
    if (const toml::node* n = root.get("pair")) {
        auto list = tablesOf(*n, fileName, "[[pair]]");
        if (list.size() > maxPairs)
            throw InputError(fileName, static_cast<long>(list[maxPairs]->source().begin.line),
                             "more than 25 pairs");
        // readPair writes by index and does not append, so d.pairs must already have a place for
        // every number up to maxPairs.
        for (std::size_t i = 0; i < list.size(); ++i)
            readPair(Section(*list[i], fileName, "pair " + std::to_string(i + 1)), i, d);
        // The list alone cannot show whether the description had pairs. Even pair = [] sets this,
        // and the pairs command then writes a file of unfilled slots.
        d.hasPairs = true;
    }
    if (const toml::node* n = root.get("frequency")) {
        auto list = tablesOf(*n, fileName, "[[frequency]]");
        if (list.size() > datafiles::FrequencyRecord::fileRecords)
            throw InputError(
                fileName,
                static_cast<long>(
                    list[datafiles::FrequencyRecord::fileRecords]->source().begin.line),
                "more than 21 frequency entries");
        for (std::size_t i = 0; i < list.size(); ++i)
            d.frequencies.push_back(
                readFrequency(Section(*list[i], fileName, "frequency " + std::to_string(i + 1))));
        d.hasFrequencies = true;
    }
    if (auto t = tableAt("modes")) {
        Section s(*t, fileName, "[modes]");
        d.autoStation = s.flag("autoStation", false) ? 1 : 0;
        // The schedules may be left out: a [modes] table with autoStation alone is enough for the
        // modes command, which fills the file with default records.
        if (const toml::node* n = s.find("schedule")) {
            auto list = tablesOf(*n, fileName, "[[modes.schedule]]");
            if (list.size() > datafiles::ModeScheduleRecord::fileRecords)
                throw InputError(
                    fileName,
                    static_cast<long>(
                        list[datafiles::ModeScheduleRecord::fileRecords]->source().begin.line),
                    "more than 7 mode schedules");
            for (std::size_t i = 0; i < list.size(); ++i)
                d.modes.push_back(
                    readMode(Section(*list[i], fileName, "schedule " + std::to_string(i + 1)), d));
        }
        s.finish();
        d.hasModes = true;
    }
    if (auto t = tableAt("azCalibration"))
        d.azCalibration = readAz(Section(*t, fileName, "[azCalibration]"));
    if (auto t = tableAt("elCalibration"))
        d.elCalibration = readEl(Section(*t, fileName, "[elCalibration]"));
    if (auto t = tableAt("tables")) {
        Section s(*t, fileName, "[tables]");
        // The viewer shows pageLineCount + 3 lines; longer pages would not fit its screen.
        d.tablePageLineCount =
            s.integer("pageLineCount", std::nullopt, 1, tables::maxPageLines - 3);
        s.finish();
    }
    if (auto t = tableAt("map")) {
        Section s(*t, fileName, "[map]");
        // Paths are the description's own: relative ones start beside it.
        auto path = [&](const char* key) -> std::optional<std::string> {
            const toml::node* n = s.find(key);
            if (!n) return std::nullopt;
            if (!n->is_string() || n->as_string()->get().empty())
                s.fail(n, std::string("'") + key + "' must be a file name in quotes");
            // The / operator drops its left side when the right one is absolute, so such a path
            // stays as written. A land of "../maps/land.json" in st/home.toml becomes
            // maps/land.json.
            return (std::filesystem::path(fileName).parent_path() / n->as_string()->get())
                .lexically_normal()
                .string();
        };
        d.mapLand = path("land");
        // A map table without land has nothing to draw from, so land is required, while the
        // picture may be left out.
        if (!d.mapLand) s.fail(nullptr, "'land' missing");
        d.mapPicture = path("picture");
        s.finish();
    }
    return d;
}

// Finds a short decimal text that encodes to the same Real48 bytes as the value, by trying more
// and more digits. So 0.1 comes out as 0.1, although the number decoded from its bytes differs
// from it in the far digits.
std::string formatReal48(double value) {
    datafiles::Real48Bytes want = datafiles::encodeReal48(value);
    double v = datafiles::decodeReal48(want);
    char buf[64];
    // Holds buf by reference and so judges whatever was printed there last.
    auto same = [&] { return datafiles::encodeReal48(std::strtod(buf, nullptr)) == want; };
    bool found = false;
    // Plain decimals where they read well, the exponent form for the very small and large.
    if (v == 0 || (std::fabs(v) >= 1e-4 && std::fabs(v) < 1e15)) {
        // Starts at one decimal, so a whole number keeps its point: 3 is written as 3.0.
        for (int decimals = 1; decimals <= 20 && !found; ++decimals) {
            std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
            found = same();
        }
    }
    // Runs only when the plain form was not tried or found no match. 17 significant digits bring
    // back any finite double, so the last try is enough.
    for (int precision = 1; precision <= 17 && !found; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        found = same();
    }
    std::string s(buf);
    // TOML wants a point or an exponent in a float.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

std::string quoted(std::string_view cp437) {
    std::string out = "\"";
    // The bytes are read as unsigned, because a plain char may be negative from 0x80 up and would
    // index before the start of the table.
    for (unsigned char b : cp437) {
        // Left bare, a quote would end the TOML string early and a backslash would start an
        // escape.
        if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b < 0x20 || b == 0x7F) {
            // The control bytes as escapes of themselves: their PC symbols (a smiley,
            // a house) would read back as characters the PC character set lacks.
            char buf[12];
            // TOML wants exactly four hex digits after the u, so the byte 7 is written as 0007.
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(b));
            out += buf;
        } else {
            base::appendUtf8(out, base::cp437ToUnicode[b]);
        }
    }
    return out + "\"";
}

// spareWord is not written: readConfig sets it to 0 and has no key for it, so a line for it would
// be refused as unknown.
std::string describeConfig(const datafiles::TrackerConfig& c) {
    std::string s = "[config]\n";
    s += intLine("mapColour", c.mapColour);
    s += intLine("lptNumber", c.lptNumber);
    s += intLine("pulseLengthMs", c.pulseLengthMs);
    s += intLine("pulsePauseMs", c.pulsePauseMs);
    s += intLine("clockOffsetHours", c.clockOffsetHours);
    s += realLine("antennaThreshold", c.antennaThreshold);
    s += realLine("tuningStepKHz", c.tuningStepKHz);
    s += flagLine("pulseBeep", c.pulseBeep);
    s += realLine("azTurnSeconds", c.azTurnSeconds);
    s += realLine("elTurnSeconds", c.elTurnSeconds);
    s += flagLine("azLock", c.azLock);
    s += flagLine("elLock", c.elLock);
    return s;
}

// Empty slots are written like the rest, which keeps each station at its place in the list. The
// place is given in degrees, as a locator names a square and not a point.
std::string describeStations(const std::vector<datafiles::StationRecord>& records) {
    std::string s;
    for (const auto& r : records) {
        s += "\n[[station]]\n";
        s += textLine("name", r.name);
        s += realLine("latitude", r.latitude);
        s += realLine("longitude", r.longitude);
        s += realLine("height", r.height);
    }
    return s;
}

// The number is written out for each pair, so it does not depend on the position and the caller
// may pass just some of the slots.
std::string describePairs(const std::vector<datafiles::PairRecord>& records) {
    std::string s;
    for (const auto& r : records) {
        s += "\n[[pair]]\n";
        s += intLine("pairNo", r.pairNo);
        s += textLine("pairName1", r.pairName1);
        s += textLine("pairName2", r.pairName2);
    }
    return s;
}

std::string describeFrequencies(const std::vector<datafiles::FrequencyRecord>& records) {
    std::string s;
    for (const auto& r : records) {
        s += "\n[[frequency]]\n";
        s += textLine("satName", r.satName);
        s += flagLine("fsk", r.fsk);
        s += realLine("uplinkMHz", r.uplinkMHz);
        s += realLine("downlinkMHz", r.downlinkMHz);
        s += realLine("rxStartMHz", r.rxStartMHz);
        s += realLine("offsetKHz", r.offsetKHz);
        // Any other value writes no passband line, and the reader then takes "single".
        if (r.spareWord == datafiles::FrequencyRecord::Linear) s += "passband = \"linear\"\n";
        if (r.spareWord == datafiles::FrequencyRecord::InvertingLinear)
            s += "passband = \"inverting\"\n";
    }
    return s;
}

std::string describeModes(const std::vector<datafiles::ModeScheduleRecord>& records) {
    std::string s = "[modes]\n";
    // The flag is kept in record 0, where the modes command puts it. The test for an empty list
    // comes first, so that record 0 is not touched when there is none.
    s += flagLine("autoStation", !records.empty() && records[0].autoStation != 0);
    for (const auto& r : records) {
        s += "\n[[modes.schedule]]\n";
        s += textLine("satellite", r.satellite);
        // An empty kind is left out. The reader accepts that only for a slot whose satellite name
        // is empty too.
        if (!r.kind.empty()) s += textLine("kind", r.kind);
        if (r.kind.view() == "phase") {
            s += "phases = [\n";
            // The usable count bounds the loop, not the stored phaseCount, since a number taken
            // from a file need not fit the places of the record.
            for (std::size_t i = 0; i < r.usablePhaseCount(); ++i)
                s += "  { mode = " + quoted(r.phaseModeName[i].view()) +
                     ", start = " + std::to_string(r.phaseStart[i]) +
                     ", end = " + std::to_string(r.phaseEnd[i]) + " },\n";
            s += "]\n";
        } else if (r.kind.view() == "time") {
            s += "periods = [\n";
            // Periods come out as day numbers even if they were once given as dates, since the
            // record holds no year to build a date from.
            for (std::size_t i = 0; i < r.usableTimeCount(); ++i)
                s += "  { start = " + formatReal48(r.timeStart[i]) +
                     ", end = " + formatReal48(r.timeEnd[i]) +
                     ", mode = " + quoted(r.timeMode[i].view()) +
                     ", textA = " + quoted(r.timeTextA[i].view()) +
                     ", textB = " + quoted(r.timeTextB[i].view()) + " },\n";
            s += "]\n";
        }
    }
    return s;
}

// The keys are those readAz asks for. A new field needs a line in both, or the reader refuses the
// text as having an unknown key or lacking a required one.
std::string describeAzCalibration(const datafiles::AzCalibrationRecord& r) {
    std::string s = "[azCalibration]\n";
    s += realLine("azCountLow", r.azCountLow);
    s += realLine("azCountHigh", r.azCountHigh);
    s += realLine("azCountsPerDeg", r.azCountsPerDeg);
    s += realLine("azRefDeg", r.azRefDeg);
    s += realLine("azEndMargin", r.azEndMargin);
    return s;
}

// The two limits are written even when they equal the defaults, so the text keeps its meaning if
// the defaults in readEl change.
std::string describeElCalibration(const datafiles::ElCalibrationRecord& r) {
    std::string s = "[elCalibration]\n";
    s += realLine("elControlMinDeg", r.elControlMinDeg);
    s += realLine("elMaxDeg", r.elMaxDeg);
    s += realLine("elCountZero", r.elCountZero);
    s += realLine("elCountsPerDeg", r.elCountsPerDeg);
    return s;
}

}  // namespace tool
