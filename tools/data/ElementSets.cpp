/*
 * Reads satellite element sets from text and converts them for the data files. parseElementSets
 * looks at the first non-blank line and hands the whole text to the TLE, CSV, JSON or XML reader.
 * Each reader runs one set at a time inside parseOrSkip and ends in someSets, so a reader either
 * returns at least one set or throws. The CSV, XML and plain JSON paths collect raw text in an
 * OmmValues array and share ommSet, while JSON entries with a tle1 key go back through parseTle.
 * Names stay in the input's encoding until toElementRecord turns them into CP437 and shortens
 * them.
 */
#include "ElementSets.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "ToolError.hpp"
#include "base/Cp437.hpp"

namespace tool {

namespace {

// The result is a view into the caller's text, so that text has to outlive it. Line ends are
// removed at the back only.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Blank lines are kept, so index plus one is the line number in the file. A final newline adds no
// empty line: "a\n\nb\n" gives "a", "" and "b". A CR stays at the end of its line for the callers
// to trim.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto nl = text.find('\n');
        lines.push_back(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

struct Where {
    const std::string& file;
    long line;
    std::string context = {};  // "entry 3: " where the input has no lines
    [[noreturn]] void fail(const std::string& what) const {
        throw InputError(file, line, context + what);
    }
};

// Runs one set's parse; with skipped given, a refusal becomes a line there.
template <typename Parse>
void parseOrSkip(std::vector<std::string>* skipped, Parse&& parse) {
    // Without a list the first refusal passes through and ends the whole read.
    if (!skipped) {
        parse();
        return;
    }
    // Only InputError is turned into a warning; other exceptions, such as running out of memory,
    // still leave the reader.
    try {
        parse();
    } catch (const InputError& e) {
        skipped->push_back(e.place + ": warning: " + e.detail + "; the set is left out");
    }
}

// The last step of every reader: an empty result becomes an error, with its own wording when sets
// were present but all of them were refused.
std::vector<ElementSet> someSets(std::vector<ElementSet> sets, const std::string& fileName,
                                 const std::vector<std::string>* skipped) {
    if (!sets.empty()) return sets;
    if (skipped && !skipped->empty())
        throw InputError(
            fileName, 0,
            "no usable element set (" + std::to_string(skipped->size()) + " left out)");
    throw InputError(fileName, 0, "no element sets found");
}

// A decimal number: optional sign, digits with at most one point, nothing else.
double parseDecimal(std::string_view field, const Where& at, const char* what) {
    // The sign is taken off by hand because from_chars accepts no '+'. Thus "-.00000182" becomes
    // negative with ".00000182" left, is parsed as "0.00000182" and returned as -0.00000182.
    std::string_view s = trimmed(field);
    std::string text;
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int digits = 0;
    int points = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            at.fail(std::string(what) + ": '" + std::string(trimmed(field)) + "' is not a number");
    }
    // Refuses an empty field, a lone sign and a lone point, and so guarantees that s has a first
    // character for the test that follows.
    if (digits == 0 || points > 1)
        at.fail(std::string(what) + ": '" + std::string(trimmed(field)) + "' is not a number");
    if (s.front() == '.') text = "0";
    text += s;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The characters are known to form a number by now, so a failure here means a value that a
    // double cannot hold.
    if (ec != std::errc() || end != text.data() + text.size())
        at.fail(std::string(what) + ": '" + std::string(trimmed(field)) + "' is out of range");
    return negative ? -v : v;
}

// A number of a CSV field: a decimal as above, optionally with an exponent, as
// element services write the small rates (".5507E-4").
double parseCsvReal(std::string_view field, const Where& at, const char* what) {
    // Text without an exponent goes to parseDecimal; with one, both halves are checked first and
    // then the whole is converted at once, so the value is rounded only once.
    std::string_view s = trimmed(field);
    auto e = s.find_first_of("eE");
    if (e == std::string_view::npos) return parseDecimal(s, at, what);
    std::string_view exponent = s.substr(e + 1);
    if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
        exponent.remove_prefix(1);
    // An exponent needs at least one digit, so "1E" and "1E+" are refused.
    if (exponent.empty() || exponent.find_first_not_of("0123456789") != std::string_view::npos)
        at.fail(std::string(what) + ": '" + std::string(s) + "' is not a number");
    // Called for its checks alone, the value is dropped. It also refuses a doubled sign such as
    // "+-5E3", which would look valid once the plus is taken off below.
    parseDecimal(s.substr(0, e), at, what);  // the mantissa alone must be a plain decimal
    std::string text(s.front() == '+' ? s.substr(1) : s);
    // A leading point gets a zero before it, behind a minus if there is one: ".5507E-4" becomes
    // "0.5507E-4" and "-.5E-4" becomes "-0.5E-4".
    if (text.front() == '.' || (text.size() > 1 && text[0] == '-' && text[1] == '.'))
        text.insert(text.front() == '-' ? 1 : 0, "0");
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        at.fail(std::string(what) + ": '" + std::string(s) + "' is out of range");
    return v;
}

// Takes digits with blanks around them; leading zeros are fine. A plus sign, a negative value, an
// empty field and a number too large for long are all refused, so a returned value is zero or
// more.
long parseWhole(std::string_view field, const Where& at, const char* what) {
    std::string_view s = trimmed(field);
    long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < 0)
        at.fail(std::string(what) + ": '" + std::string(s) + "' is not a whole number");
    return v;
}

// Day of year with fraction from a whole day and a separately parsed fraction, so
// that the TLE text and an OMM time of day give the same value.
double dayWithFraction(long dayOfYear, double fraction) {
    return static_cast<double>(dayOfYear) + fraction;
}

// The modulo-10 checksum of TLE lines: digits count their value, '-' counts 1.
int tleChecksum(std::string_view line) {
    // Column 69 holds the check digit itself and stays out of the sum. Letters, blanks, points and
    // plus signs count nothing: "-11606-4" adds 1+1+1+6+0+6+1+4 = 20.
    int sum = 0;
    for (char c : line.substr(0, 68)) {
        if (c >= '0' && c <= '9') sum += c - '0';
        if (c == '-') ++sum;
    }
    return sum % 10;
}

// Field of a TLE line by the 1-based columns the format is documented in.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
    // Columns 3 to 7 become substr(2, 5). The line must reach the first column or substr throws,
    // so callers run checkTleLine before they cut fields.
    return line.substr(first - 1, last - first + 1);
}

// The exponent fields (" 00000-0", "-11606-4" = -0.11606e-4): digits and signs only,
// read as the decimal they stand for.
double exponentField(std::string_view field, const Where& at, const char* what) {
    auto bad = [&] {
        at.fail(std::string(what) + ": '" + std::string(field) + "' is not a number");
    };
    for (char c : field)
        if (!(c == ' ' || c == '-' || c == '+' || (c >= '0' && c <= '9'))) bad();
    std::string_view t = trimmed(field);
    // A blank field stands for zero rather than an error.
    if (t.empty()) return 0;
    std::string decimal;
    if (t.front() == '-' || t.front() == '+') {
        if (t.front() == '-') decimal = "-";
        t.remove_prefix(1);
    }
    // The sign inside the field parts mantissa and exponent. At least one digit must stand before
    // it and exactly one after it, so "11606-4" has the sign at index 5 and a size of 7.
    const auto e = t.find_first_of("+-");
    if (e == std::string_view::npos || e == 0 || e + 2 != t.size() ||
        t.substr(0, e).find_first_not_of("0123456789") != std::string_view::npos ||
        t[e + 1] < '0' || t[e + 1] > '9')
        bad();
    // The mantissa has an implied leading point: "-11606-4" becomes "-0.11606e-4", which is
    // -0.000011606.
    decimal += "0." + std::string(t.substr(0, e)) + "e" + std::string(t.substr(e));
    return std::strtod(decimal.c_str(), nullptr);
}

// The length is tested first because the later tests index characters 0, 1 and 68. A line that
// passes has exactly 69 characters, so every column range parseTle cuts from it exists.
void checkTleLine(std::string_view line, char number, const Where& at) {
    if (line.size() < 69)
        at.fail(std::string("line ") + number + " of the element set is too short (" +
                std::to_string(line.size()) + " characters, 69 needed)");
    if (line.size() > 69)
        at.fail(std::string("line ") + number + " of the element set is too long (" +
                std::to_string(line.size()) + " characters, 69 expected)");
    if (line[0] != number || line[1] != ' ')
        at.fail(std::string("expected line ") + number + " of an element set");
    char check = line[68];
    if (check < '0' || check > '9') at.fail("checksum is not a digit");
    if (tleChecksum(line) != check - '0')
        at.fail(std::string("checksum mismatch: line says ") + check + ", contents give " +
                std::to_string(tleChecksum(line)));
}

// Splits the field at its point, so that the fraction is parsed by itself: "20.92882759" gives day
// 20 and fraction 0.92882759. Without a point the fraction is 0.
long epochDayOfYear(std::string_view dayField, const Where& at, double& fraction) {
    std::string_view s = trimmed(dayField);
    auto point = s.find('.');
    long day = parseWhole(s.substr(0, point), at, "epoch day");
    fraction =
        point == std::string_view::npos ? 0.0 : parseDecimal(s.substr(point), at, "epoch day");
    if (day < 1 || day > 366) at.fail("epoch day " + std::to_string(day) + " outside 1..366");
    return day;
}

// The number parsers accept any sign and size, so the physical limits are enforced here for TLE
// and OMM alike. An angle of 360 is refused while 0 passes, but an inclination of 180 is valid.
// Eccentricity must stay below 1, and a mean motion of 0 is refused although 20 passes.
void checkRanges(const ElementSet& s, const Where& at) {
    if (s.inclination < 0 || s.inclination > 180) at.fail("inclination outside 0..180 degrees");
    if (s.raan < 0 || s.raan >= 360) at.fail("right ascension of node outside 0..360 degrees");
    if (s.argPerigee < 0 || s.argPerigee >= 360)
        at.fail("argument of perigee outside 0..360 degrees");
    if (s.meanAnomaly < 0 || s.meanAnomaly >= 360) at.fail("mean anomaly outside 0..360 degrees");
    if (s.eccentricity < 0 || s.eccentricity >= 1) at.fail("eccentricity outside 0..1");
    if (s.meanMotion <= 0 || s.meanMotion > 20)
        at.fail("mean motion outside 0..20 revolutions per day");
}

bool isAlpha5Letter(char c) {
    return c >= 'A' && c <= 'Z' && c != 'I' && c != 'O';
}

// The upper-cased ASCII of a name, for case-blind selection.
std::string folded(std::string_view s) {
    // Surrounding blanks go too, so names that differ only in padding compare equal. Bytes outside
    // ASCII stay as they are, which means accented letters match in the same case only.
    std::string out(trimmed(s));
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The fields are views into the row, without their quotes. A comma inside quotes does not split:
// "\"A,B\",5" gives A,B and 5.
std::vector<std::string_view> splitCsvRow(std::string_view row, const Where& at) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (true) {
        if (i < row.size() && row[i] == '"') {
            // Quoted field; a doubled quote inside is not expected in element data.
            auto close = row.find('"', i + 1);
            if (close == std::string_view::npos) at.fail("unterminated quoted field");
            fields.push_back(row.substr(i + 1, close - i - 1));
            // After the closing quote only a comma or the end of the row may follow; otherwise the
            // rest of the text would be lost silently.
            i = close + 1;
            if (i < row.size() && row[i] != ',') at.fail("text after a quoted field");
        } else {
            auto comma = row.find(',', i);
            fields.push_back(
                row.substr(i, comma == std::string_view::npos ? row.size() - i : comma - i));
            i = comma == std::string_view::npos ? row.size() : comma;
        }
        // Tested before stepping over the comma, so a row that ends in a comma goes round once
        // more and yields a last empty field: "a,b," has three fields.
        if (i >= row.size()) break;
        ++i;  // the comma
    }
    return fields;
}

bool isLeapYear(long y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// "2018-01-20T22:17:30.703776" into the two-digit year and the day of year with
// fraction; the time of day is turned into a fraction of the day from its exact
// decimal digits.
void parseOmmEpoch(std::string_view text, const Where& at, ElementSet& s) {
    // Example: 2018-01-20T22:17:30.703776 is 80250 whole seconds into day 20. With six decimals
    // that is 80250703776 / 86400000000 = 0.92882759, so epochYear becomes 18 and epochDay
    // 20.92882759.
    std::string_view e = trimmed(text);
    auto bad = [&] {
        at.fail("EPOCH: '" + std::string(e) + "' is not YYYY-MM-DDTHH:MM:SS[.ffffff]");
    };
    // The length comes first, so that the fixed positions tested after it exist.
    if (e.size() < 19 || e[4] != '-' || e[7] != '-' || (e[10] != 'T' && e[10] != ' ') ||
        e[13] != ':' || e[16] != ':')
        bad();
    auto num = [&](std::size_t pos, std::size_t len) {
        long v = 0;
        for (std::size_t k = pos; k < pos + len; ++k) {
            if (e[k] < '0' || e[k] > '9') bad();
            v = v * 10 + (e[k] - '0');
        }
        return v;
    };
    long year = num(0, 4), month = num(5, 2), day = num(8, 2);
    long hour = num(11, 2), minute = num(14, 2), second = num(17, 2);
    std::string_view rest = e.substr(19);
    // A closing Z is accepted and dropped; any other zone mark fails below because it is not a
    // decimal fraction.
    if (!rest.empty() && rest.back() == 'Z') rest.remove_suffix(1);
    std::int64_t fractionDigits = 0;
    std::int64_t scale = 1;
    if (!rest.empty()) {
        if (rest[0] != '.' || rest.size() < 2) bad();
        for (char c : rest.substr(1)) {
            if (c < '0' || c > '9') bad();
            // Digits beyond the tenth are still checked but no longer counted. This bounds the
            // denominator at 86400 * 10^10 = 8.64e14, which fits the 64-bit integer and is also
            // exact as a double.
            if (scale < 10'000'000'000) {  // ten decimals of a second are plenty
                fractionDigits = fractionDigits * 10 + (c - '0');
                scale *= 10;
            }
        }
    }
    static constexpr std::array<int, 12> monthDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The hundred years from 1957 to 2056 each have their own two-digit form, so toFullElementSet
    // can restore the century. The month has to be checked here, before it indexes monthDays.
    // Second 60 allows for a leap second: 23:59:60 gives the fraction 1, the start of the next
    // day.
    if (year < 1957 || year > 2056 || month < 1 || month > 12 || hour > 23 || minute > 59 ||
        second > 60)
        bad();
    int daysInMonth =
        monthDays[static_cast<std::size_t>(month - 1)] + (month == 2 && isLeapYear(year) ? 1 : 0);
    if (day < 1 || day > daysInMonth) bad();
    // Adds the full months before this one: 1 March 2020 gives 1 + 31 + 29 = 61.
    long dayOfYear = day;
    for (long m = 1; m < month; ++m)
        dayOfYear +=
            monthDays[static_cast<std::size_t>(m - 1)] + (m == 2 && isLeapYear(year) ? 1 : 0);
    // Kept in whole numbers until the single division, so the time of day picks up no rounding on
    // the way.
    std::int64_t numerator = ((hour * 60 + minute) * 60 + second) * scale + fractionDigits;
    std::int64_t denominator = 86400 * scale;
    s.epochYear = static_cast<int>(year % 100);
    s.epochDay = dayWithFraction(dayOfYear,
                                 static_cast<double>(numerator) / static_cast<double>(denominator));
}

}  // namespace

// Returns -1 for text that is no catalogue number instead of throwing, because selectSets also
// tries it on satellite names.
long parseCatalogueNumber(std::string_view field) {
    std::string_view f = trimmed(field);
    if (f.empty() || f.size() > 5) return -1;
    long v = 0;
    std::size_t start = 0;
    if (f.size() == 5 && isAlpha5Letter(f[0])) {
        char c = f[0];
        int letter = c - 'A' + 10;
        if (c > 'I') --letter;
        if (c > 'O') --letter;
        v = letter;
        start = 1;
    }
    for (std::size_t i = start; i < f.size(); ++i) {
        if (f[i] < '0' || f[i] > '9') return -1;
        v = v * 10 + (f[i] - '0');
    }
    return v;
}

// Expects groups of a name line and two element lines, with blank lines allowed between groups but
// not inside one. Strict reading stops at the first bad set, while reading with a skip list looks
// for the next complete group.
std::vector<ElementSet> parseTle(std::string_view text, const std::string& fileName,
                                 std::vector<std::string>* skipped) {
    auto lines = splitLines(text);
    std::vector<ElementSet> sets;
    std::size_t i = 0;
    auto lineText = [&](std::size_t k) { return trimmed(lines[k]); };
    // Element lines keep their leading columns; only trailing blanks and CR go.
    auto elementLine = [&](std::size_t k) {
        std::string_view l = lines[k];
        while (!l.empty() && (l.back() == ' ' || l.back() == '\r' || l.back() == '\t'))
            l.remove_suffix(1);
        return l;
    };
    // Uses the fully trimmed line, so an indented element line is still recognised as one and not
    // taken for a name.
    auto isElementLine = [&](std::size_t k, char number) {
        std::string_view l = lineText(k);
        return l.size() >= 2 && l[0] == number && l[1] == ' ';
    };
    auto setAt = [&](std::size_t k) {
        // k counts from 0 and lines from 1, so the name is on line k + 1 and the element lines are
        // on k + 2 and k + 3.
        Where nameAt{fileName, static_cast<long>(k + 1)};
        std::string_view name = lineText(k);
        // Catches sets without names and groups that have slipped by a line, before an element
        // line is stored as a name.
        if (isElementLine(k, '1') || isElementLine(k, '2'))
            nameAt.fail("expected the satellite name line before the element lines");
        if (name.size() >= 2 && name[0] == '0' && name[1] == ' ')
            name.remove_prefix(2);  // 3LE style
        name = trimmed(name);
        // Both element lines must exist before they are indexed.
        if (k + 2 >= lines.size())
            nameAt.fail("element set '" + std::string(name) + "' is missing its line 1 or 2");
        std::string_view l1 = elementLine(k + 1);
        std::string_view l2 = elementLine(k + 2);
        Where at1{fileName, static_cast<long>(k + 2)};
        Where at2{fileName, static_cast<long>(k + 3)};
        // Both lines are checked before any field is cut, as columns relies on their full length.
        checkTleLine(l1, '1', at1);
        checkTleLine(l2, '2', at2);

        ElementSet s;
        s.name = std::string(name);
        s.line = nameAt.line;
        s.catalogueNumber = parseCatalogueNumber(columns(l1, 3, 7));
        if (s.catalogueNumber < 0)
            at1.fail("catalogue number '" + std::string(columns(l1, 3, 7)) + "' is not a number");
        // Each line may be valid by itself and yet belong to another satellite; comparing the
        // parsed numbers rather than the text lets blanks and leading zeros differ.
        if (parseCatalogueNumber(columns(l2, 3, 7)) != s.catalogueNumber)
            at2.fail("catalogue number differs from line 1");
        s.epochYear = static_cast<int>(parseWhole(columns(l1, 19, 20), at1, "epoch year"));
        double fraction = 0;
        long day = epochDayOfYear(columns(l1, 21, 32), at1, fraction);
        s.epochDay = dayWithFraction(day, fraction);
        s.meanMotionDot2 =
            parseDecimal(columns(l1, 34, 43), at1, "first derivative of mean motion");
        s.meanMotionDdot6 =
            exponentField(columns(l1, 45, 52), at1, "second derivative of mean motion");
        s.bstar = exponentField(columns(l1, 54, 61), at1, "drag term");
        // This field and the revolution number may be blank, which counts as 0; parseWhole would
        // refuse an empty field.
        std::string_view elementSet = trimmed(columns(l1, 65, 68));
        s.elementSetNumber =
            elementSet.empty() ? 0 : parseWhole(elementSet, at1, "element set number");
        s.inclination = parseDecimal(columns(l2, 9, 16), at2, "inclination");
        s.raan = parseDecimal(columns(l2, 18, 25), at2, "right ascension of node");
        std::string_view ecc = columns(l2, 27, 33);
        // The field holds only the digits after an implied point, so "0006703" is 0.0006703. The
        // test comes first because parseDecimal would trim trailing blanks and accept a field that
        // is too short.
        if (ecc.find_first_not_of("0123456789") != std::string_view::npos)
            at2.fail("eccentricity: '" + std::string(ecc) + "' is not a number");
        s.eccentricity = parseDecimal(std::string("0.") + std::string(ecc), at2, "eccentricity");
        s.argPerigee = parseDecimal(columns(l2, 35, 42), at2, "argument of perigee");
        s.meanAnomaly = parseDecimal(columns(l2, 44, 51), at2, "mean anomaly");
        s.meanMotion = parseDecimal(columns(l2, 53, 63), at2, "mean motion");
        std::string_view rev = trimmed(columns(l2, 64, 68));
        s.revolution = rev.empty() ? 0 : parseWhole(rev, at2, "revolution number");
        checkRanges(s, at2);
        return s;
    };
    while (i < lines.size()) {
        if (lineText(i).empty()) {
            ++i;
            continue;
        }
        bool good = false;
        parseOrSkip(skipped, [&] {
            sets.push_back(setAt(i));
            good = true;
        });
        if (good) {
            i += 3;
            continue;
        }
        // Left out: go on at the next name line followed by a line 1 and a line 2.
        for (++i; i < lines.size(); ++i)
            if (!lineText(i).empty() && !isElementLine(i, '1') && !isElementLine(i, '2') &&
                i + 2 < lines.size() && isElementLine(i + 1, '1') && isElementLine(i + 2, '2'))
                break;
    }
    return someSets(std::move(sets), fileName, skipped);
}

namespace {

// The OMM values the records need, named as in every OMM form.
enum OmmField {
    // These values index ommNames and OmmValues, so their order must match that of the names. All
    // entries before Bstar are required.
    Name,
    Catalogue,
    Epoch,
    MeanMotion,
    Ecc,
    Incl,
    Raan,
    ArgP,
    MeanAnomaly,
    Rev,
    NDot,
    // Optional: 0 where a source leaves them out.
    Bstar,
    NDdot,
    ElementSetNo,
    // Not a field but their number, 14, which sizes the arrays; a new field goes before it.
    ommFields
};
// Bstar has the value 11, so fields 0 to 10 must be present and 11 to 13 may be absent.
constexpr std::size_t ommRequired = Bstar;
// Written in upper case because the CSV header is folded before it is compared; the JSON and XML
// readers look for exactly this spelling.
constexpr std::array<std::string_view, ommFields> ommNames{
    "OBJECT_NAME",      "NORAD_CAT_ID",  "EPOCH",           "MEAN_MOTION",
    "ECCENTRICITY",     "INCLINATION",   "RA_OF_ASC_NODE",  "ARG_OF_PERICENTER",
    "MEAN_ANOMALY",     "REV_AT_EPOCH",  "MEAN_MOTION_DOT", "BSTAR",
    "MEAN_MOTION_DDOT", "ELEMENT_SET_NO"};
using OmmValues = std::array<std::string_view, ommFields>;

// Turns the raw text of one set into numbers, whichever OMM form it came from. An empty required
// number is refused by its parser. The views need to live only for this call, as what is kept is
// copied or converted.
ElementSet ommSet(const OmmValues& f, const Where& where) {
    ElementSet s;
    s.line = where.line;
    s.name = std::string(trimmed(f[Name]));
    // OMM writes the number in plain digits, so it may have more than five of them; the Alpha-5
    // form is refused here.
    s.catalogueNumber = parseWhole(f[Catalogue], where, "NORAD_CAT_ID");
    parseOmmEpoch(f[Epoch], where, s);
    s.meanMotion = parseCsvReal(f[MeanMotion], where, "MEAN_MOTION");
    s.eccentricity = parseCsvReal(f[Ecc], where, "ECCENTRICITY");
    s.inclination = parseCsvReal(f[Incl], where, "INCLINATION");
    s.raan = parseCsvReal(f[Raan], where, "RA_OF_ASC_NODE");
    s.argPerigee = parseCsvReal(f[ArgP], where, "ARG_OF_PERICENTER");
    s.meanAnomaly = parseCsvReal(f[MeanAnomaly], where, "MEAN_ANOMALY");
    s.revolution = parseWhole(f[Rev], where, "REV_AT_EPOCH");
    s.meanMotionDot2 = parseCsvReal(f[NDot], where, "MEAN_MOTION_DOT");
    // Optional values are parsed only when there is text, since the parsers refuse an empty field;
    // otherwise the set keeps its initial value.
    if (!trimmed(f[Bstar]).empty()) s.bstar = parseCsvReal(f[Bstar], where, "BSTAR");
    if (!trimmed(f[NDdot]).empty())
        s.meanMotionDdot6 = parseCsvReal(f[NDdot], where, "MEAN_MOTION_DDOT");
    if (!trimmed(f[ElementSetNo]).empty())
        s.elementSetNumber = parseWhole(f[ElementSetNo], where, "ELEMENT_SET_NO");
    checkRanges(s, where);
    return s;
}

// The text of an XML element's content with the five predefined entities decoded.
std::string xmlText(std::string_view raw) {
    // The text is decoded in one pass and the output is not read again, so "&amp;lt;" becomes
    // "&lt;" and not "<". Other entities, numeric ones included, are copied unchanged.
    static constexpr std::array<std::pair<std::string_view, char>, 5> entities{
        {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}}};
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        bool replaced = false;
        if (raw[i] == '&')
            for (const auto& [name, c] : entities)
                if (raw.substr(i, name.size()) == name) {
                    out += c;
                    // One less than the entity's length, because the loop itself steps on by one.
                    i += name.size() - 1;
                    replaced = true;
                    break;
                }
        if (!replaced) out += raw[i];
    }
    return out;
}

}  // namespace

std::vector<ElementSet> parseOmmCsv(std::string_view text, const std::string& fileName,
                                    std::vector<std::string>* skipped) {
    auto lines = splitLines(text);
    std::size_t headerIndex = 0;
    while (headerIndex < lines.size() && trimmed(lines[headerIndex]).empty()) ++headerIndex;
    if (headerIndex == lines.size()) throw InputError(fileName, 0, "no element sets found");
    Where headerAt{fileName, static_cast<long>(headerIndex + 1)};
    // The header is read outside parseOrSkip, so a fault in it ends the read even with a skip
    // list: no row could be understood without it.
    auto header = splitCsvRow(trimmed(lines[headerIndex]), headerAt);
    // Holds the column of each OMM field in this file, or npos for an optional one that is absent.
    // Columns may come in any order, unknown ones are ignored, and of two with the same name the
    // first is used.
    std::array<std::size_t, ommFields> at{};
    for (std::size_t c = 0; c < ommFields; ++c) {
        auto it = std::find_if(header.begin(), header.end(),
                               [&](std::string_view h) { return folded(h) == ommNames[c]; });
        if (it == header.end() && c < ommRequired)
            headerAt.fail("column " + std::string(ommNames[c]) + " missing from the header");
        at[c] = it == header.end() ? std::string_view::npos
                                   : static_cast<std::size_t>(it - header.begin());
    }
    std::vector<ElementSet> sets;
    for (std::size_t i = headerIndex + 1; i < lines.size(); ++i) {
        std::string_view row = trimmed(lines[i]);
        if (row.empty()) continue;
        parseOrSkip(skipped, [&] {
            Where where{fileName, static_cast<long>(i + 1)};
            auto f = splitCsvRow(row, where);
            // The equal count guarantees that every column number found in the header exists in
            // this row too.
            if (f.size() != header.size())
                where.fail(std::to_string(f.size()) + " fields, the header has " +
                           std::to_string(header.size()));
            OmmValues values;
            for (std::size_t c = 0; c < ommFields; ++c)
                values[c] = at[c] == std::string_view::npos ? std::string_view() : f[at[c]];
            sets.push_back(ommSet(values, where));
        });
    }
    return someSets(std::move(sets), fileName, skipped);
}

std::vector<ElementSet> parseJson(std::string_view text, const std::string& fileName,
                                  std::vector<std::string>* skipped) {
    // The last argument turns exceptions off: broken JSON comes back as a discarded value, which
    // is reported as an InputError like other bad input.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw InputError(fileName, 0, "not readable JSON");
    // A single set may come as a bare object; wrapping it in a list lets the loop below handle
    // both cases.
    if (doc.is_object()) doc = nlohmann::json::array({doc});
    if (!doc.is_array()) throw InputError(fileName, 0, "JSON without a list of element sets");
    std::vector<ElementSet> sets;
    for (std::size_t k = 0; k < doc.size(); ++k) {
        const nlohmann::json& entry = doc[k];
        // The parser keeps no line numbers, so messages name the entry instead, counted from 1.
        const std::string context = "entry " + std::to_string(k + 1) + ": ";
        parseOrSkip(skipped, [&] {
            Where where{fileName, 0, context};
            if (!entry.is_object()) where.fail("not an object");
            // Text of a value as the CSV would give it: strings as they are, numbers
            // in their shortest exact form.
            auto value = [&](std::string_view key, std::string& holder,
                             bool optional = false) -> std::string_view {
                // The returned view points into holder, so each key needs a holder of its own that
                // lives as long as the view. A null value is treated like an absent key.
                auto it = entry.find(key);
                if (optional && (it == entry.end() || it->is_null())) return {};
                if (it == entry.end() || it->is_null()) where.fail(std::string(key) + " missing");
                if (it->is_string())
                    holder = it->get<std::string>();
                else if (it->is_number())
                    holder = it->dump();
                else
                    where.fail(std::string(key) + " is neither text nor a number");
                return holder;
            };
            // Entries that carry the element lines themselves are put together as a three-line
            // text from tle0, tle1 and tle2, so the TLE checks, checksum included, apply to them
            // too. All three keys are required.
            if (entry.contains("tle1")) {
                std::array<std::string, 3> lines;
                std::string tle;
                for (std::size_t n = 0; n < 3; ++n)
                    tle += std::string(value("tle" + std::to_string(n), lines[n])) + "\n";
                std::vector<ElementSet> one;
                // No skip list is passed on, so a refusal leaves parseTle as an exception. It is
                // thrown again with the entry and key in its message, and the outer parseOrSkip
                // decides what becomes of it.
                try {
                    one = parseTle(tle, "");
                } catch (const InputError& e) {
                    // Named by its key: line 2 of the text is tle1.
                    const long line = e.place.empty() ? 0 : std::atol(e.place.c_str() + 1);
                    where.fail((line > 0 ? "tle" + std::to_string(line - 1) + ": " : "") +
                               e.detail);
                }
                // The line counted within the assembled text means nothing to the user, so it is
                // cleared and placeOf names the entry.
                one.front().line = 0;
                one.front().entry = static_cast<long>(k + 1);
                sets.push_back(one.front());
                return;
            }
            // The holders own the text that the views in values point to, so they must stay in
            // place until ommSet has run.
            std::array<std::string, ommFields> holders;
            OmmValues values;
            for (std::size_t c = 0; c < ommFields; ++c)
                values[c] = value(ommNames[c], holders[c], c >= ommRequired);
            sets.push_back(ommSet(values, where));
            sets.back().entry = static_cast<long>(k + 1);
        });
    }
    return someSets(std::move(sets), fileName, skipped);
}

std::vector<ElementSet> parseOmmXml(std::string_view text, const std::string& fileName,
                                    std::vector<std::string>* skipped) {
    std::vector<ElementSet> sets;
    std::size_t from = 0;
    while (true) {
        // The character after "<omm" must close the tag or be blank, so that a longer tag name
        // with the same beginning is not taken for a set.
        std::size_t open = text.find("<omm", from);
        while (open != std::string_view::npos && open + 4 < text.size() && text[open + 4] != '>' &&
               text[open + 4] != ' ' && text[open + 4] != '\n' && text[open + 4] != '\r' &&
               text[open + 4] != '\t')
            open = text.find("<omm", open + 4);
        if (open == std::string_view::npos) break;
        std::size_t close = text.find("</omm>", open);
        const auto before = text.substr(0, open);
        // Counts the newlines before the tag, so messages name the line where the <omm> starts and
        // not that of the faulty value.
        const long line = 1 + static_cast<long>(std::count(before.begin(), before.end(), '\n'));
        Where where{fileName, line};
        // Without an end tag there is no place from which to go on, so the loop ends after the
        // report; sets read before it are kept.
        if (close == std::string_view::npos) {
            parseOrSkip(skipped, [&] { where.fail("<omm> without its </omm>"); });
            break;
        }
        std::string_view block = text.substr(open, close - open);
        // Moves past the six characters of "</omm>" before the block is parsed, so a refused set
        // cannot be found again.
        from = close + 6;
        parseOrSkip(skipped, [&] {
            std::array<std::string, ommFields> holders;
            OmmValues values;
            for (std::size_t c = 0; c < ommFields; ++c) {
                // Tags are matched as plain text, so the case must agree and a start tag with
                // attributes is not found.
                const std::string start = "<" + std::string(ommNames[c]) + ">";
                const std::string end = "</" + std::string(ommNames[c]) + ">";
                std::size_t a = block.find(start);
                // The end tag is looked for from the start tag on; when there is no start tag, b
                // is npos as well, and one test covers both.
                std::size_t b = a == std::string_view::npos ? a : block.find(end, a);
                if (b == std::string_view::npos && c >= ommRequired) continue;
                if (b == std::string_view::npos)
                    where.fail(std::string(ommNames[c]) + " missing from the <omm>");
                // The decoded text is a new string and needs an owner, whereas the CSV reader can
                // point straight into its input.
                holders[c] = xmlText(block.substr(a + start.size(), b - a - start.size()));
                values[c] = holders[c];
            }
            sets.push_back(ommSet(values, where));
        });
    }
    return someSets(std::move(sets), fileName, skipped);
}

// Only the first non-blank line decides, and the chosen reader gets the whole text again, so its
// line numbers stay right. Text that matches no other form, blank text included, goes to parseTle,
// which reports it if it holds no sets.
std::vector<ElementSet> parseElementSets(std::string_view text, const std::string& fileName,
                                         std::vector<std::string>* skipped) {
    for (std::string_view line : splitLines(text)) {
        std::string_view t = trimmed(line);
        if (t.empty()) continue;
        if (t.front() == '[' || t.front() == '{') return parseJson(text, fileName, skipped);
        if (t.front() == '<') return parseOmmXml(text, fileName, skipped);
        // A CSV header names OBJECT_NAME among its columns, not always first.
        for (std::string_view rest = t; !rest.empty();) {
            auto comma = rest.find(',');
            // Each column is trimmed and freed of its quotes before the comparison, so a quoted
            // header is recognised too. A satellite name with a comma in it stays a TLE name line
            // unless one of its parts is OBJECT_NAME.
            std::string_view column = trimmed(rest.substr(0, comma));
            if (column.size() >= 2 && column.front() == '"' && column.back() == '"')
                column = column.substr(1, column.size() - 2);
            if (folded(column) == "OBJECT_NAME") return parseOmmCsv(text, fileName, skipped);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        break;
    }
    return parseTle(text, fileName, skipped);
}

std::vector<ElementSet> selectSets(const std::vector<ElementSet>& sets,
                                   const std::vector<std::string>& selection,
                                   const std::string& fileName) {
    if (selection.empty()) return sets;
    // Marking sets instead of copying them at once keeps the order of the input and gives a set
    // one place in the result even if several selections match it.
    std::vector<bool> taken(sets.size(), false);
    for (const std::string& wanted : selection) {
        // A number of any width, as OMM writes those above 99999, or Alpha-5.
        std::string_view w = trimmed(wanted);
        long number = parseCatalogueNumber(w);
        // parseCatalogueNumber stops at five characters, so plain digits are read here again:
        // "123456" is -1 before this and 123456 after it. Nine digits fit into a 32-bit long.
        if (!w.empty() && w.size() <= 9 &&
            w.find_first_not_of("0123456789") == std::string_view::npos)
            std::from_chars(w.data(), w.data() + w.size(), number);
        bool any = false;
        for (std::size_t i = 0; i < sets.size(); ++i) {
            // "SO-50" also finds "SAUDISAT 1C (SO-50)" by its designator.
            bool match = folded(sets[i].name) == folded(wanted) ||
                         nameMatch(cp437Name(wanted), sets[i].name) == 2 ||
                         (number >= 0 && sets[i].catalogueNumber == number);
            // The search does not stop at the first match, so all sets that share a name or number
            // are taken.
            if (match) taken[i] = any = true;
        }
        // Each selection must find something; one that finds nothing is an error even if the
        // others matched.
        if (!any)
            throw InputError(fileName, 0,
                             "--select " + wanted + ": no element set of that name or number");
    }
    std::vector<ElementSet> out;
    for (std::size_t i = 0; i < sets.size(); ++i)
        if (taken[i]) out.push_back(sets[i]);
    return out;
}

// Writes one CP437 byte for each well-formed character, so the length of the result counts
// characters. lossy may be null; otherwise it is set in either case and tells whether a '?' had to
// stand in for something.
std::string cp437Name(std::string_view utf8, bool* lossy) {
    std::string out;
    bool lost = false;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b = byte(i);
        // Length and the range of the second byte of each well-formed sequence
        // (no overlong forms, no surrogates, nothing above U+10FFFF).
        std::size_t n = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (b < 0x80)
            n = 1;
        else if (b >= 0xC2 && b <= 0xDF)
            n = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            n = 3, low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
        else if (b >= 0xF0 && b <= 0xF4)
            n = 4, low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
        // A lead byte near the end may promise more bytes than are left, so the length is tested
        // before they are read.
        bool valid = n > 0 && i + n <= utf8.size();
        for (std::size_t k = 1; valid && k < n; ++k) {
            const unsigned char c = byte(i + k);
            // The second byte has the narrowed range: after E0 it must be at least A0, so the
            // overlong E0 80 80 is refused.
            valid = k == 1 ? c >= low && c <= high : c >= 0x80 && c <= 0xBF;
        }
        // Only the one bad byte is replaced, and reading goes on with the next, so a valid
        // character right after a damaged one survives.
        if (!valid) {
            out += '?';
            lost = true;
            ++i;
            continue;
        }
        std::size_t at = i;
        const char32_t c = base::decodeUtf8(utf8, at);
        const std::uint8_t cp = base::unicodeToCp437(c);
        // unicodeToCp437 answering '?' for another character means that it has no CP437 form; a
        // real question mark is no loss.
        if (cp == '?' && c != '?') lost = true;
        out += static_cast<char>(cp);
        i += n;
    }
    if (lossy) *lossy = lost;
    return out;
}

// Ranks how a stored name fits a published one. For "SAUDISAT 1C (SO-50)", "SO-50" gives 2 as the
// designator and "SAUDISAT 1C" gives 1 as the part before it; 3 means the name from its start and
// 0 no match. Published text is cut to 15 characters, the room of a record name, before the
// comparison.
int nameMatch(std::string_view stored, const std::string& published) {
    const std::string name = folded(cp437Name(published));
    const std::string want = folded(stored);
    if (name.substr(0, 15) == want) return 3;
    const auto open = name.rfind('(');
    const auto close = name.rfind(')');
    // Without a closed pair of brackets there is no designator to try. The last pair counts, so
    // earlier brackets in a name do no harm.
    if (open == std::string::npos || close == std::string::npos || close < open) return 0;
    if (folded(name.substr(open + 1, close - open - 1)).substr(0, 15) == want) return 2;
    return folded(name.substr(0, open)).substr(0, 15) == want ? 1 : 0;
}

// JSON sets carry an entry number above 0 and no useful line; sets from the other forms are named
// by line.
std::string placeOf(const ElementSet& s, const std::string& fileName) {
    if (s.entry > 0) return fileName + ": entry " + std::to_string(s.entry);
    return fileName + ":" + std::to_string(s.line);
}

// Shortens a name that is too long, and prefers something a reader would still recognise. The
// length is counted in bytes, so the name should be in CP437 already, as toElementRecord passes
// it.
std::string storedName(const std::string& name) {
    if (name.size() <= trackedNameLength) return name;
    const auto open = name.rfind('(');
    const auto close = name.rfind(')');
    if (open != std::string::npos && close != std::string::npos && close > open) {
        const std::string_view designator =
            trimmed(std::string_view(name).substr(open + 1, close - open - 1));
        // A designator of a single character would say too little and is passed over, as is one
        // that does not fit either.
        if (designator.size() >= 2 && designator.size() <= trackedNameLength)
            return std::string(designator);
    }
    // The longest run of whole words that fits, else the name cut.
    std::string_view head = std::string_view(name).substr(0, trackedNameLength + 1);
    // head is one character longer than the limit, so a word that ends exactly there is kept
    // whole: with a limit of 15, the blank at index 15 is still seen.
    const auto blank = head.find_last_of(' ');
    head = trimmed(head.substr(0, blank == std::string_view::npos ? 0 : blank));
    // With no blank in reach, or a first word of one letter, whole words leave too little, so the
    // name is cut at the limit instead.
    if (head.size() < 2) head = std::string_view(name).substr(0, trackedNameLength);
    return std::string(head);
}

datafiles::ElementRecord toElementRecord(const ElementSet& s) {
    datafiles::ElementRecord r;
    // Converted before it is shortened, because in UTF-8 an accented letter takes two bytes or
    // more and the cut could fall inside it.
    r.name.assign(storedName(cp437Name(s.name)));
    r.epochYear = static_cast<std::int16_t>(s.epochYear);
    r.epochDay = s.epochDay;
    r.inclination = s.inclination;
    r.raan = s.raan;
    r.eccentricity = s.eccentricity;
    r.argPerigee = s.argPerigee;
    r.meanAnomaly = s.meanAnomaly;
    r.meanMotion = s.meanMotion;
    // Copied without scaling. The catalogue number, drag term, second derivative and element set
    // number are not put into this record; toFullElementSet carries them.
    r.decayRate = s.meanMotionDot2;
    r.epochOrbit = static_cast<double>(s.revolution);
    r.semiMajorAxis = 0;
    return r;
}

datafiles::FullElementSet toFullElementSet(const ElementSet& s,
                                           const datafiles::PString<15>& recordName) {
    datafiles::FullElementSet f;
    // Taken from the record and not from the set, so both outputs show the same shortened name,
    // here turned back into UTF-8.
    f.name = base::cp437ToUtf8(recordName.view());
    f.catalogueNumber = s.catalogueNumber;
    // Two-digit years as the TLE defines them: 57..99 are 1957..1999.
    f.epochYear = s.epochYear < 57 ? 2000 + s.epochYear : 1900 + s.epochYear;
    f.epochDay = s.epochDay;
    f.meanMotion = s.meanMotion;
    f.meanMotionDot = s.meanMotionDot2;
    f.meanMotionDdot = s.meanMotionDdot6;
    f.eccentricity = s.eccentricity;
    f.inclination = s.inclination;
    f.raan = s.raan;
    f.argPerigee = s.argPerigee;
    f.meanAnomaly = s.meanAnomaly;
    f.bstar = s.bstar;
    f.elementSetNumber = s.elementSetNumber;
    f.revolution = s.revolution;
    return f;
}

}  // namespace tool
