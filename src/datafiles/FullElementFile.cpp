/*
 * Turns the table of element sets into CSV text and back. The encoder writes one line for each
 * filled slot with the slot number in front, so gaps survive the round trip. The decoder cuts the
 * text into lines, splits each into fields, converts them strictly and stores a set only when its
 * whole line has passed. The first bad line empties the result and leaves just the error. Both
 * directions rely on the same column order and on the paired helpers for epochs and quoting.
 */
#include "datafiles/FullElementFile.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace datafiles {

namespace {

// The decoder compares the first line with this text exactly and then takes fields by position, so
// a changed column must change here, in the encoder's order and in the decoder's indexes together.
constexpr std::string_view header =
    "RECORD,OBJECT_NAME,NORAD_CAT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,"
    "RA_OF_ASC_NODE,ARG_OF_PERICENTER,MEAN_ANOMALY,BSTAR,MEAN_MOTION_DOT,MEAN_MOTION_DDOT,"
    "ELEMENT_SET_NO,REV_AT_EPOCH";
constexpr std::size_t columns = 15;

bool leapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int monthLength(int y, int m) {
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : lengths[m - 1];
}

// The shortest text that reads back as the same double.
std::string number(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// ISO 8601 to the microsecond: a day fraction of 1e-8 (the TLE's last digit) is 864 us.
std::string isoEpoch(int year, double epochDay) {
    // Rounding once to whole microseconds lets a carry run through seconds, minutes and days, so
    // no field prints as 60. For day 32.25 this gives 31 whole days and 21600000000 us, which is 1
    // February 06:00.
    auto micros = static_cast<long long>(std::llround((epochDay - 1) * 86400e6));
    const long long perDay = 86400000000LL;
    int dayOfYear = static_cast<int>(micros / perDay);
    micros -= static_cast<long long>(dayOfYear) * perDay;
    int month = 1;
    // dayOfYear counts from 0 here, so a value equal to the month's length already belongs to the
    // next month. The limit on month keeps the table index within December.
    while (month < 12 && dayOfYear >= monthLength(year, month))
        dayOfYear -= monthLength(year, month++);
    const long long seconds = micros / 1000000;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02lld:%02lld:%02lld.%06lld", year, month,
                  dayOfYear + 1, seconds / 3600, seconds / 60 % 60, seconds % 60, micros % 1000000);
    return buf;
}

bool parseIsoEpoch(std::string_view s, int& year, double& epochDay) {
    int month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    const std::string text(s);
    // The seconds may run to just below 61 to admit a leap second. The negated comparisons also
    // refuse a NaN, which %lf can read.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf", &year, &month, &day, &hour, &minute,
                    &second) != 6 ||
        year < 1957 || year > 2099 || month < 1 || month > 12 || day < 1 ||
        day > monthLength(year, month) || hour > 23 || minute > 59 || !(second >= 0) ||
        !(second < 61))
        return false;
    // 2024-03-01T12:00:00 gives 1 + 31 + 29 = 61, and the half day makes it 61.5.
    int dayOfYear = day;
    for (int m = 1; m < month; ++m) dayOfYear += monthLength(year, m);
    epochDay = dayOfYear + (hour * 3600 + minute * 60 + second) / 86400;
    return true;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The fields of one CSV line; a quoted field may hold commas and doubled quotes.
std::optional<std::vector<std::string>> fields(std::string_view line) {
    // Starting with one empty field means a line always yields one field more than its separating
    // commas, so a trailing comma gives an empty last field.
    std::vector<std::string> out(1);
    bool inQuotes = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inQuotes) {
            // This test must come before the one for a closing quote: a doubled quote stands for
            // one character, and the extra step skips its second half.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                out.back() += '"';
                ++i;
            } else if (c == '"') {
                inQuotes = false;
            } else {
                out.back() += c;
            }
        } else if (c == '"') {
            inQuotes = true;
        } else if (c == ',') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    if (inQuotes) return std::nullopt;
    return out;
}

template <typename T>
bool parsed(const std::string& s, T& v) {
    // The number must fill the whole field: 12x, an empty field, a leading blank or a value too
    // large for T is refused.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

std::string encodeFullElementFile(const FullElementSlots& slots) {
    std::string out(header);
    out += "\n";
    for (std::size_t k = 0; k < slots.size(); ++k) {
        if (!slots[k]) continue;
        const FullElementSet& s = *slots[k];
        out += std::to_string(k) + "," + quoted(s.name) + "," + std::to_string(s.catalogueNumber) +
               "," + isoEpoch(s.epochYear, s.epochDay) + "," + number(s.meanMotion) + "," +
               number(s.eccentricity) + "," + number(s.inclination) + "," + number(s.raan) + "," +
               number(s.argPerigee) + "," + number(s.meanAnomaly) + "," + number(s.bstar) + "," +
               number(s.meanMotionDot) + "," + number(s.meanMotionDdot) + "," +
               std::to_string(s.elementSetNumber) + "," + std::to_string(s.revolution) + "\n";
    }
    return out;
}

FullElementRead decodeFullElementFile(std::string_view text) {
    FullElementRead result;
    // Slots filled by earlier lines are dropped too, so a caller never gets part of a file.
    auto fail = [&](std::size_t line, const std::string& what) {
        result.slots = {};
        result.error = "line " + std::to_string(line) + ": " + what;
        return result;
    };
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (lineNumber == 1) {
            if (line != header) return fail(1, "not the heading of RADAT.OMM");
            continue;
        }
        // Blank lines are skipped after being counted, so the line number in an error still fits
        // the text.
        if (line.empty()) continue;
        const auto f = fields(line);
        if (!f || f->size() != columns) return fail(lineNumber, "not 15 fields");
        const auto& v = *f;
        std::size_t k = 0;
        FullElementSet s;
        s.name = v[1];
        // k is unsigned, so a minus sign already fails the conversion; the range check must
        // precede the use of k as an index.
        if (!parsed(v[0], k) || k >= fullElementRecords)
            return fail(lineNumber, "RECORD is not 0.." + std::to_string(fullElementRecords - 1));
        if (result.slots[k]) return fail(lineNumber, "record " + v[0] + " given twice");
        if (!parsed(v[2], s.catalogueNumber) || s.catalogueNumber < 0 ||
            s.catalogueNumber > 999999999)
            return fail(lineNumber, "NORAD_CAT_ID is not a number of up to 9 digits");
        if (!parseIsoEpoch(v[3], s.epochYear, s.epochDay))
            return fail(lineNumber, "EPOCH is not YYYY-MM-DDThh:mm:ss");
        // The order follows columns 4 to 12 of the heading, not the order of the members in the
        // struct.
        double* reals[] = {&s.meanMotion, &s.eccentricity,  &s.inclination,
                           &s.raan,       &s.argPerigee,    &s.meanAnomaly,
                           &s.bstar,      &s.meanMotionDot, &s.meanMotionDdot};
        // from_chars accepts inf and nan, hence the finite check. The message counts fields from
        // 1, so i = 0 is reported as field 5.
        for (std::size_t i = 0; i < std::size(reals); ++i)
            if (!parsed(v[4 + i], *reals[i]) || !std::isfinite(*reals[i]))
                return fail(lineNumber, "field " + std::to_string(5 + i) + " is not a number");
        if (!parsed(v[13], s.elementSetNumber) || !parsed(v[14], s.revolution))
            return fail(lineNumber, "ELEMENT_SET_NO or REV_AT_EPOCH is not a whole number");
        result.slots[k] = s;
    }
    if (lineNumber == 0) return fail(1, "empty");
    return result;
}

std::optional<FullElementSet> findFullSet(const FullElementSlots& slots, std::string_view name) {
    std::optional<FullElementSet> found;
    for (const auto& s : slots)
        if (s && s->name == name) found = s;
    return found;
}

std::filesystem::path fullElementPath(const std::filesystem::path& elementFile) {
    std::filesystem::path p = elementFile;
    return p.replace_extension(".OMM");
}

}  // namespace datafiles
