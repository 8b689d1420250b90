/*
 * Checks that orbital element sets come out the same whichever form they arrive in: TLE text, OMM
 * as CSV, JSON or XML, or TLE lines in JSON. One TLE file is the reference; helpers rewrite its
 * text into the other forms, and the parsed sets are compared as encoded records, byte for byte.
 * Other tests damage the text and check which line or entry the message names, or cover selection,
 * name matching and shortening. The ElementsCommand tests run the program itself in a scratch
 * directory and read back the file it wrote.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <regex>

#include "ElementSets.hpp"
#include "ToolError.hpp"
#include "ToolTestSupport.hpp"
#include "datafiles/ElementRecord.hpp"
#include "datafiles/FullElementFile.hpp"
#include "datafiles/RecordBytes.hpp"

namespace {

using namespace tooltest;
using ::testing::HasSubstr;
using ::testing::Not;

// The tests count on this file's content: 116 sets of three lines each, AO-7 first and ISS before
// MOLNIYA 1-53. Another file would need new totals and expected values throughout.
const std::string tleFile = sourcePath("tests/tools/data/amateur-2018-01.tle").string();

// The sets of a TLE text written as OMM CSV the way element services do: the epoch
// as a date and time of day to the microsecond, the other fields in the TLE's digits.
std::string asOmmCsv(const std::string& tle) {
    std::istringstream in(tle);
    std::string name, l1, l2;
    // The columns must stand in the same order as the fields appended in the loop below; the JSON
    // and XML helpers also take their keys and tags from this header.
    std::string csv =
        "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,ARG_OF_"
        "PERICENTER,"
        "MEAN_ANOMALY,EPHEMERIS_TYPE,CLASSIFICATION_TYPE,NORAD_CAT_ID,ELEMENT_SET_NO,REV_AT_EPOCH,"
        "BSTAR,"
        "MEAN_MOTION_DOT,MEAN_MOTION_DDOT\n";
    // Takes columns counted from 1, both ends included, as TLE descriptions give them: field(l2,
    // 9, 16) is substr(8, 8). Leading blanks go, so a right-aligned number comes out bare.
    auto field = [](const std::string& l, int first, int last) {
        std::string f = l.substr(static_cast<std::size_t>(first - 1),
                                 static_cast<std::size_t>(last - first + 1));
        f.erase(0, f.find_first_not_of(' '));
        return f;
    };
    while (std::getline(in, name) && std::getline(in, l1) && std::getline(in, l2)) {
        // The two-digit year is taken as 20xx, which suits this sample but not epochs before 2000.
        int year = 2000 + std::stoi(field(l1, 19, 20));
        int doy = std::stoi(field(l1, 21, 23));
        // Integers keep the time exact, where a double could shift the last microsecond. AO-7's
        // .92882759 gives 92882759 * 864 = 80250703776 microseconds, that is 22:17:30.703776. The
        // largest fraction, 99999999, stays below 24 hours, so the hour cannot reach 24.
        long long fraction8 = std::stoll(l1.substr(24, 8));  // eight decimals of a day
        long long micros = fraction8 * 864;                  // exact: 1e-8 day = 864 microseconds
        // Day of year to month and day (2018 is not a leap year).
        static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // month counts from 0 here and gets its 1 when printed. Day 32 exceeds January's 31, so it
        // becomes day 1 of month 1, printed as 02-01.
        int month = 0, day = doy;
        while (day > lengths[month]) day -= lengths[month++];
        char epoch[64];
        std::snprintf(epoch, sizeof epoch, "%04d-%02d-%02dT%02lld:%02lld:%02lld.%06lld", year,
                      month + 1, day, micros / 3600000000LL, micros / 60000000LL % 60,
                      micros / 1000000LL % 60, micros % 1000000LL);
        // The TLE leaves out the zero before the point. It goes in after a minus sign: -.00000031
        // becomes -0.00000031, while .00000031 gets it in front.
        std::string ndot = field(l1, 34, 43);
        ndot.insert(ndot[0] == '-' ? 1 : 0, "0");
        // " 40471-4" as 0.40471e-4.
        auto exponent = [&](int first) {
            // Eight columns: the sign, five digits after an unwritten point, then the signed power
            // of ten. " 83259-4" gives 0.83259e-4.
            std::string f = l1.substr(static_cast<std::size_t>(first - 1), 8);
            return std::string(f[0] == '-' ? "-" : "") + "0." + f.substr(1, 5) + "e" + f.substr(6);
        };
        std::string quotedName = "\"" + name.substr(0, name.find_last_not_of(" \r") + 1) + "\"";
        // Eccentricity has no point in the TLE, so "0." goes before its digits. The catalogue
        // number goes through the parser under test so that a number with a leading letter is
        // written out in plain digits.
        csv += quotedName + ",X," + epoch + "," + field(l2, 53, 63) + ",0." + field(l2, 27, 33) +
               "," + field(l2, 9, 16) + "," + field(l2, 18, 25) + "," + field(l2, 35, 42) + "," +
               field(l2, 44, 51) + ",0,U," +
               std::to_string(tool::parseCatalogueNumber(field(l1, 3, 7))) + "," +
               field(l1, 65, 68) + "," + field(l2, 64, 68) + "," + exponent(54) + "," + ndot + "," +
               exponent(45) + "\n";
    }
    return csv;
}

TEST(ElementImport, TleAndOmmCsvGiveIdenticalRecords) {
    std::string tle = readText(tleFile);
    auto fromTle = tool::parseTle(tle, "sets.tle");
    auto fromCsv = tool::parseElementSets(asOmmCsv(tle), "sets.csv");
    // Both counts must hold before the loop, which indexes the two vectors together.
    ASSERT_EQ(fromTle.size(), 116u);
    ASSERT_EQ(fromCsv.size(), 116u);
    for (std::size_t i = 0; i < fromTle.size(); ++i) {
        // Encoded bytes leave no tolerance: the epoch must reach the same stored value from a day
        // fraction as from a date and time.
        EXPECT_EQ(tool::toElementRecord(fromTle[i]).encode(),
                  tool::toElementRecord(fromCsv[i]).encode())
            << fromTle[i].name;
        EXPECT_EQ(fromTle[i].catalogueNumber, fromCsv[i].catalogueNumber);
        // And the whole sets, drag term and element set number with them.
        datafiles::FullElementSlots a, b;
        // Just slot 0 is filled in each file, so a difference in the bytes comes from this set.
        a[0] = tool::toFullElementSet(fromTle[i], {});
        b[0] = tool::toFullElementSet(fromCsv[i], {});
        EXPECT_EQ(datafiles::encodeFullElementFile(a), datafiles::encodeFullElementFile(b))
            << fromTle[i].name;
    }
    // AO-7's line 1: " 00000-0  83259-4 0  9990".
    EXPECT_EQ(fromTle[0].bstar, 0.83259e-4);
    EXPECT_EQ(fromTle[0].meanMotionDdot6, 0);
    // The line ends in 9990: the set number 999 and then the checksum 0, which must not be read
    // into the number.
    EXPECT_EQ(fromTle[0].elementSetNumber, 999);
}

// The rows of an OMM CSV (quoted names without commas) as the other forms a
// source sends: OMM in JSON with every value as text, OMM in XML, and the TLE text
// as a JSON list of tle0, tle1 and tle2.
std::vector<std::vector<std::string>> csvRows(const std::string& csv) {
    // Row 0 is the header. Cells are split at every comma, quoted or not, before a surrounding
    // pair of quotes is removed, so a comma inside a name would shift the cells after it.
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string f; std::getline(cells, f, ',');)
            fields.push_back(f.size() >= 2 && f.front() == '"' ? f.substr(1, f.size() - 2) : f);
        rows.push_back(fields);
    }
    return rows;
}

std::string asOmmJson(const std::string& csv) {
    auto rows = csvRows(csv);
    std::string json = "[\n";
    // Starts at 1 because row 0 supplies the keys. Values are not escaped, so a name with a quote
    // or a backslash would give broken JSON.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        json += r > 1 ? ",{" : "{";
        for (std::size_t c = 0; c < rows[0].size(); ++c)
            json += (c ? ",\"" : "\"") + rows[0][c] + "\":\"" + rows[r][c] + "\"";
        json += "}\n";
    }
    return json + "]\n";
}

std::string asOmmXml(const std::string& csv) {
    auto rows = csvRows(csv);
    std::string xml = "<?xml version=\"1.0\"?>\n<ndm>\n";
    for (std::size_t r = 1; r < rows.size(); ++r) {
        xml += "<omm id=\"CCSDS_OMM_VERS\" version=\"2.0\"><body><segment>\n";
        for (std::size_t c = 0; c < rows[0].size(); ++c) {
            // A bare & is not allowed in XML text. Where a name has one, the name comparison in
            // the test passes only if the parser turns it back. A < in a value is not handled
            // here.
            std::string v = std::regex_replace(rows[r][c], std::regex("&"), "&amp;");
            xml += "<" + rows[0][c] + ">" + v + "</" + rows[0][c] + ">\n";
        }
        xml += "</segment></body></omm>\n";
    }
    return xml + "</ndm>\n";
}

std::string asTleJson(const std::string& tle) {
    std::istringstream in(tle);
    std::string json = "[", name, l1, l2;
    // The opening bracket makes the length 1, so a greater length means an entry is already there
    // and a comma is due. Names get the "0 " prefix of a title line, which the parser has to strip
    // for the names to match. norad_cat_id is 1 whatever the lines say.
    while (std::getline(in, name) && std::getline(in, l1) && std::getline(in, l2))
        json += std::string(json.size() > 1 ? "," : "") + "{\"tle0\":\"0 " + name +
                "\",\"tle1\":\"" + l1 + "\",\"tle2\":\"" + l2 + "\",\"norad_cat_id\":1}\n";
    return json + "]";
}

TEST(ElementImport, JsonXmlAndTleListsGiveTheRecordsOfTheTle) {
    const std::string tle = readText(tleFile);
    const auto fromTle = tool::parseTle(tle, "sets.tle");
    const std::string csv = asOmmCsv(tle);
    for (const auto& [form, text] :
         std::vector<std::pair<std::string, std::string>>{{"OMM JSON", asOmmJson(csv)},
                                                          {"OMM XML", asOmmXml(csv)},
                                                          {"TLE JSON", asTleJson(tle)}}) {
        // The source name has no extension, so the parser must tell the three forms apart by the
        // text itself.
        const auto sets = tool::parseElementSets(text, "sets");
        ASSERT_EQ(sets.size(), fromTle.size()) << form;
        for (std::size_t i = 0; i < sets.size(); ++i) {
            EXPECT_EQ(sets[i].name, fromTle[i].name) << form;
            EXPECT_EQ(tool::toElementRecord(sets[i]).encode(),
                      tool::toElementRecord(fromTle[i]).encode())
                << form << ": " << fromTle[i].name;
        }
    }
}

TEST(ElementImport, SkipBadTakesTheRestAndNamesWhatItLeftOut) {
    const std::string tle = readText(tleFile);
    std::string text = tle;
    // Line 2 of the second set loses its checksum; the fourth set loses its line 2.
    auto lineStart = [&](const std::string& t, int line) {
        std::size_t at = 0;
        for (int k = 1; k < line; ++k) at = t.find('\n', at) + 1;
        return at;
    };
    text[lineStart(text, 6) + 68] = 'x';
    const auto fourth = lineStart(text, 12);
    text.erase(fourth, text.find('\n', fourth) + 1 - fourth);
    // The list decides what happens: without one the first damage throws, with one the damaged
    // sets are left out and a warning is added for each.
    EXPECT_THROW(tool::parseTle(text, "sets.tle"), tool::InputError);
    std::vector<std::string> skipped;
    const auto sets = tool::parseElementSets(text, "sets.tle", &skipped);
    ASSERT_EQ(sets.size(), 114u);
    // The second set is gone, so the original third one moves up to index 1.
    EXPECT_EQ(sets[1].name, tool::parseTle(tle, "t")[2].name);
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_EQ(skipped[0], "sets.tle:6: warning: checksum is not a digit; the set is left out");
    EXPECT_THAT(skipped[1], HasSubstr("sets.tle:12: warning: "));
    // The rows of CSV and the entries of JSON alike.
    std::string csv = asOmmCsv(tle);
    csv.replace(csv.find(",U,"), 3, ",U,X");  // the first row's catalogue number
    skipped.clear();
    EXPECT_EQ(tool::parseElementSets(csv, "sets.csv", &skipped).size(), 115u);
    EXPECT_THAT(skipped.at(0), HasSubstr("sets.csv:2: warning: NORAD_CAT_ID"));
    skipped.clear();
    // The JSON is built from the CSV already damaged above and so carries the same bad number. It
    // is reported by its entry, counted from 1, not by a line.
    EXPECT_EQ(tool::parseElementSets(asOmmJson(csv), "sets.json", &skipped).size(), 115u);
    EXPECT_THAT(skipped.at(0), HasSubstr("sets.json: warning: entry 1: NORAD_CAT_ID"));
    std::string list = asTleJson(tle);
    list[list.find("\",\"tle2\"") - 1] = 'x';  // the first set's line 1 checksum
    skipped.clear();
    EXPECT_EQ(tool::parseElementSets(list, "tle.json", &skipped).size(), 115u);
    EXPECT_EQ(skipped.at(0),
              "tle.json: warning: entry 1: tle1: checksum is not a digit; the set is left out");
    // Nothing good is refused all the same.
    skipped.clear();
    // A list of warnings does not turn a file without one usable set into an empty result: it
    // still throws.
    EXPECT_THROW(tool::parseElementSets("A\n1 x\n2 y\n", "bad.tle", &skipped), tool::InputError);
}

TEST(ElementImport, StoredNamesFoundInPublishedOnes) {
    struct Case {
        const char* stored;
        const char* published;
        int match;
    };
    // 3 is the whole name in either case, or a stored name that was cut at 15 characters, as
    // CUBEBUG-1 (CAPI was. 2 is the designator in brackets, 1 a leading word. AO-7 in AO-73 and
    // FOX in FOX-1B score 0: part of a word is no match.
    for (const Case& c : {Case{"AO-7", "AO-7", 3}, Case{"iss", "ISS", 3},
                          Case{"CUBEBUG-1 (CAPI", "CUBEBUG-1 (CAPITAN BETO)", 3},
                          Case{"SO-50", "SAUDISAT 1C (SO-50)", 2}, Case{"ISS", "ISS (ZARYA)", 1},
                          Case{"AO-7", "AO-73", 0}, Case{"AO-91", "RADFXSAT (FOX-1B)", 0},
                          Case{"FOX", "RADFXSAT (FOX-1B", 0}})
        EXPECT_EQ(tool::nameMatch(c.stored, c.published), c.match)
            << c.stored << " " << c.published;
}

TEST(ElementImport, ConvertsAsTheElementRecordDefines) {
    auto sets = tool::parseTle(readText(tleFile), "sets.tle");
    const auto& ao7 = sets[0];
    auto r = tool::toElementRecord(ao7);
    EXPECT_EQ(r.name.view(), "AO-7");
    EXPECT_EQ(r.epochYear, 18);
    // The tolerance is smaller than the last digit the TLE writes, so a wrong final digit fails.
    EXPECT_NEAR(r.epochDay, 20.92882759, 1e-9);
    EXPECT_NEAR(r.inclination, 101.6660, 1e-9);
    EXPECT_NEAR(r.raan, 350.5859, 1e-9);
    EXPECT_NEAR(r.eccentricity, 0.0011799, 1e-12);
    EXPECT_NEAR(r.argPerigee, 260.7489, 1e-9);
    EXPECT_NEAR(r.meanAnomaly, 115.8236, 1e-9);
    EXPECT_NEAR(r.meanMotion, 12.53630761, 1e-9);
    EXPECT_NEAR(r.decayRate, -0.00000031, 1e-15);  // the TLE's ṅ/2 as it stands
    EXPECT_EQ(r.epochOrbit, 97591);
    // A TLE has no semi-major axis; the record's field stays 0.
    EXPECT_EQ(r.semiMajorAxis, 0);
    EXPECT_EQ(ao7.catalogueNumber, 7530);
}

TEST(ElementImport, CatalogueNumbers) {
    EXPECT_EQ(tool::parseCatalogueNumber("07530"), 7530);
    EXPECT_EQ(tool::parseCatalogueNumber("A0000"), 100000);
    EXPECT_EQ(tool::parseCatalogueNumber("H9999"), 179999);
    EXPECT_EQ(tool::parseCatalogueNumber("J0000"), 180000);  // I is skipped
    EXPECT_EQ(tool::parseCatalogueNumber("P0001"), 230001);  // O is skipped
    EXPECT_EQ(tool::parseCatalogueNumber("Z9999"), 339999);
    EXPECT_EQ(tool::parseCatalogueNumber("I0000"), -1);
    EXPECT_EQ(tool::parseCatalogueNumber("O0000"), -1);
    EXPECT_EQ(tool::parseCatalogueNumber("1A000"), -1);
}

const std::string ao7Name = "AO-7";
const std::string ao7Line1 =
    "1 07530U 74089B   18020.92882759 -.00000031  00000-0  83259-4 0  9990";
const std::string ao7Line2 =
    "2 07530 101.6660 350.5859 0011799 260.7489 115.8236 12.53630761975916";

// Replaces column `col` (1-based) of a line and fixes its checksum.
std::string withColumn(std::string line, std::size_t col, char c) {
    // With the checksum made right again, the damage gets past that check and the field's own
    // check has to refuse it. Digits count their value, a minus 1, the rest 0. Column 25 of
    // ao7Line1 is a 9: an O there takes 9 off the sum, and the checksum goes from 0 to 1. The line
    // must have 69 columns.
    line[col - 1] = c;
    int sum = 0;
    for (std::size_t i = 0; i < 68; ++i)
        sum += (line[i] >= '0' && line[i] <= '9') ? line[i] - '0' : line[i] == '-';
    line[68] = static_cast<char>('0' + sum % 10);
    return line;
}

struct Damage {
    const char* what;
    std::string text;
    const char* where;    // the file and line the message must name
    const char* message;  // a part of the message
};

class DamagedTle : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedTle, RefusedWithTheLineNumber) {
    const auto& d = GetParam();
    // Another type of exception is not caught here and fails the test as well, so the parser must
    // report damage as InputError.
    try {
        tool::parseTle(d.text, "sats.tle");
        FAIL() << "accepted: " << d.what;
    } catch (const tool::InputError& e) {
        EXPECT_THAT(e.what(), HasSubstr(d.where)) << d.what;
        EXPECT_THAT(e.what(), HasSubstr(d.message)) << d.what;
    }
}

const std::string good = ao7Name + "\n" + ao7Line1 + "\n" + ao7Line2 + "\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, DamagedTle,
    ::testing::Values(
        Damage{"bad checksum", good + "SO-50\n" + ao7Line1 + "\n" + ao7Line2.substr(0, 68) + "7\n",
               "sats.tle:6:", "checksum"},
        Damage{"short line", good + "SO-50\n" + ao7Line1.substr(0, 60) + "\n" + ao7Line2 + "\n",
               "sats.tle:5:", "too short"},
        Damage{"letter in inclination",
               ao7Name + "\n" + ao7Line1 + "\n" + withColumn(ao7Line2, 12, 'x') + "\n",
               "sats.tle:3:", "inclination"},
        Damage{"letter in epoch",
               ao7Name + "\n" + withColumn(ao7Line1, 25, 'O') + "\n" + ao7Line2 + "\n",
               "sats.tle:2:", "epoch"},
        Damage{"letter in eccentricity",
               ao7Name + "\n" + ao7Line1 + "\n" + withColumn(ao7Line2, 30, 'l') + "\n",
               "sats.tle:3:", "eccentricity"},
        Damage{"letter in drag term",
               ao7Name + "\n" + withColumn(ao7Line1, 56, 'e') + "\n" + ao7Line2 + "\n",
               "sats.tle:2:", "drag"},
        Damage{"line 2 missing", good + "SO-50\n" + ao7Line1 + "\n", "sats.tle:4:", "missing"},
        Damage{"name line missing", ao7Line1 + "\n" + ao7Line2 + "\n", "sats.tle:1:", "name"},
        Damage{"lines swapped", ao7Name + "\n" + ao7Line2 + "\n" + ao7Line1 + "\n",
               "sats.tle:2:", "line 1"},
        Damage{"catalogue numbers differ",
               ao7Name + "\n" + ao7Line1 + "\n" + withColumn(ao7Line2, 7, '1') + "\n",
               "sats.tle:3:", "catalogue"}),
    [](const ::testing::TestParamInfo<Damage>& i) {
        // Google Test allows letters, digits and underscores in a test name, so the blanks are
        // replaced.
        std::string n = i.param.what;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

TEST(ElementImport, DamagedCsvRowNamesItsLine) {
    std::string csv = asOmmCsv(good);
    csv +=
        "\"SO-50\",X,2018-02-30T00:00:00.000000,14.7,0.001,64.5,1,2,3,0,U,27607,999,100,0.0001,0."
        "0000001,0\n";
    try {
        tool::parseOmmCsv(csv, "sats.csv");
        FAIL();
    } catch (const tool::InputError& e) {
        EXPECT_THAT(e.what(), HasSubstr("sats.csv:3:"));
        EXPECT_THAT(e.what(), HasSubstr("EPOCH"));
    }
}

// The CSV files of the element services as they are published: small rates in the
// exponent form, and a header that need not start with OBJECT_NAME.
struct PublishedCsv {
    const char* what;
    std::string text;
};

class PublishedOmmCsv : public ::testing::TestWithParam<PublishedCsv> {};

// Values are compared after encoding, so .83259E-4 and 0.00008325900000 must end up as the same
// record as the TLE's 83259-4.
TEST_P(PublishedOmmCsv, GivesTheRecordOfTheTle) {
    auto fromCsv = tool::parseElementSets(GetParam().text, "sets.csv");
    auto fromTle = tool::parseTle(good, "sets.tle");
    ASSERT_EQ(fromCsv.size(), 1u);
    EXPECT_EQ(tool::toElementRecord(fromCsv[0]).encode(),
              tool::toElementRecord(fromTle[0]).encode());
    EXPECT_EQ(fromCsv[0].catalogueNumber, 7530);
}

// The first file has CRLF line ends and numbers without a leading zero. The second quotes every
// value, starts with two other columns and has no ELEMENT_SET_NO, so columns must be found by name
// and that one may be absent.
INSTANTIATE_TEST_SUITE_P(
    Services, PublishedOmmCsv,
    ::testing::Values(
        PublishedCsv{
            "exponents",
            "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,"
            "ARG_OF_PERICENTER,MEAN_ANOMALY,EPHEMERIS_TYPE,CLASSIFICATION_TYPE,NORAD_CAT_ID,"
            "ELEMENT_SET_NO,"
            "REV_AT_EPOCH,BSTAR,MEAN_MOTION_DOT,MEAN_MOTION_DDOT\r\n"
            "AO-7,1974-089B,2018-01-20T22:17:30.703776,12.53630761,.0011799,101.6660,350.5859,260."
            "7489,"
            "115.8236,0,U,7530,999,97591,.83259E-4,-.31E-6,0\r\n"},
        PublishedCsv{
            "quoted_with_leading_columns",
            "CCSDS_OMM_VERS,COMMENT,OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,"
            "INCLINATION,"
            "RA_OF_ASC_NODE,ARG_OF_PERICENTER,MEAN_ANOMALY,NORAD_CAT_ID,REV_AT_EPOCH,BSTAR,"
            "MEAN_MOTION_DOT,MEAN_MOTION_DDOT\n"
            "\"2.0\",\"GENERATED\",\"AO-7\",\"1974-089B\",\"2018-01-20T22:17:30.703776\",\"12."
            "53630761\","
            "\"0.00117990\",\"101.6660\",\"350.5859\",\"260.7489\",\"115.8236\",\"7530\",\"97591\","
            "\"0.00008325900000\",\"-0.00000031\",\"0.0000000000000\"\n"}),
    [](const ::testing::TestParamInfo<PublishedCsv>& i) { return std::string(i.param.what); });

TEST(ElementImport, CsvExponentMustBeWhole) {
    std::string csv = asOmmCsv(good);
    // The 13 characters are the value with both its commas. What replaces it has an exponent
    // without digits; a reader that stops after -.31 would take it for a number.
    csv.replace(csv.rfind(",-0.00000031,"), 13, ",-.31E-,");
    EXPECT_THROW(tool::parseOmmCsv(csv, "sats.csv"), tool::InputError);
}

TEST(ElementImport, SelectionByNameOrNumberKeepsFileOrder) {
    auto sets = tool::parseTle(readText(tleFile), "sets.tle");
    // The names asked for come in reverse order, one in lower case and one as a catalogue number;
    // the result follows the file. A name that matches nothing throws.
    auto chosen = tool::selectSets(sets, {"molniya 1-53", "25544", "AO-7"}, "sets.tle");
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(chosen[0].name, "AO-7");
    EXPECT_EQ(chosen[1].name, "ISS");
    EXPECT_EQ(chosen[2].name, "MOLNIYA 1-53");
    EXPECT_THROW(tool::selectSets(sets, {"NO-SUCH-SAT"}, "sets.tle"), tool::InputError);
}

TEST(ElementImport, SelectionByNumbersAbove99999) {
    std::string csv = asOmmCsv(good);
    // A0057 is the five-column form of this number, 10 * 10000 + 57, and must find it too. 10005
    // is its beginning and must not.
    csv.replace(csv.find(",7530,"), 6, ",100057,");
    auto sets = tool::parseOmmCsv(csv, "sets.csv");
    for (const char* wanted : {"100057", "A0057"})
        EXPECT_EQ(tool::selectSets(sets, {wanted}, "sets.csv").size(), 1u) << wanted;
    EXPECT_THROW(tool::selectSets(sets, {"10005"}, "sets.csv"), tool::InputError);
}

// Google Test wants one fixture class for a suite, so tests that need the scratch directory cannot
// join the plain ElementImport tests.
class ElementsCommand : public ScratchDir {};

TEST_F(ElementsCommand, WritesExactly49Records) {
    ASSERT_EQ(
        run({"elements", "--select", "ISS", "--select", "AO-7", "--dir", dir.string(), tleFile}), 0)
        << err.str();
    std::string bytes = readText(dir / "RADAT.SAT");
    // The file has all 49 slots however few sets are chosen. The size is asserted first because
    // the records are then read at fixed offsets.
    ASSERT_EQ(bytes.size(), 49 * datafiles::ElementRecord::size);
    // The span just points into bytes, so that string must stay alive and unchanged while records
    // are read.
    std::span<const std::uint8_t> b(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    bytes.size());
    // ISS was asked for first, but slots follow the order of the input file.
    EXPECT_EQ(datafiles::recordAt<datafiles::ElementRecord>(b, 0)->name.view(), "AO-7");
    EXPECT_EQ(datafiles::recordAt<datafiles::ElementRecord>(b, 1)->name.view(), "ISS");
    for (std::size_t i = 2; i < 49; ++i)
        EXPECT_TRUE(datafiles::recordAt<datafiles::ElementRecord>(b, i)->name.empty());
}

TEST_F(ElementsCommand, MoreThan49SetsWithoutSelectionLeavesTheOldFile) {
    // A known text in the output's place shows whether a refused run touched it.
    writeText(dir / "RADAT.SAT", "old");
    EXPECT_EQ(run({"elements", "--dir", dir.string(), tleFile}), 1);
    EXPECT_THAT(err.str(), HasSubstr("116 element sets"));
    EXPECT_EQ(readText(dir / "RADAT.SAT"), "old");
    // A damaged input neither.
    writeText(dir / "bad.tle", good.substr(0, good.size() - 3) + "\n");
    EXPECT_EQ(run({"elements", "--dir", dir.string(), (dir / "bad.tle").string()}), 1);
    EXPECT_THAT(err.str(), HasSubstr("bad.tle:3:"));
    EXPECT_EQ(readText(dir / "RADAT.SAT"), "old");
    // RADAT.SAT and bad.tle are the two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
              2);  // no temporary left
}

TEST(ElementImport, ALongNameIsStoredAsItsDesignatorOrItsWordsThatFit) {
    struct Case {
        const char* published;
        const char* stored;
    };
    // Up to 13 characters a name stays as it is. A longer one gives way to the text in brackets if
    // that can serve, as SO-50 does and a lone Z does not; then to as many whole words as fit, and
    // at last to its first 13 characters.
    for (const Case& c :
         {Case{"SAUDISAT 1C (SO-50)", "SO-50"}, Case{"ISS (ZARYA)", "ISS (ZARYA)"},
          Case{"CUBEBUG-1 (CAPITAN BETO)", "CAPITAN BETO"}, Case{"AO-7 ABCDEFGHIJ", "AO-7"},
          Case{"MOLNIYA 1-53 RB", "MOLNIYA 1-53"}, Case{"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLM"},
          Case{"LONGSATNAME X (Z)", "LONGSATNAME X"}})
        EXPECT_EQ(tool::storedName(c.published), c.stored) << c.published;
}

TEST_F(ElementsCommand, ALongNameIsStoredShortWithTheChoiceSaidOnce) {
    // The second name has 14 characters, one too many. Both sets share one orbit, since the names
    // alone matter here.
    writeText(dir / "long.tle", "CUBEBUG-1 (CAPITAN BETO)\n" + ao7Line1 + "\n" + ao7Line2 +
                                    "\nAO-7 ABCDEFGHI\n" + ao7Line1 + "\n" + ao7Line2 + "\n");
    ASSERT_EQ(run({"elements", "-o", (dir / "R.SAT").string(), (dir / "long.tle").string()}), 0)
        << err.str();
    const std::string said = err.str();
    EXPECT_THAT(said, HasSubstr("long.tle:1: name 'CUBEBUG-1 (CAPITAN BETO)' is longer than the "
                                "13 characters the tracker finds a satellite by; stored as "
                                "'CAPITAN BETO'"));
    EXPECT_THAT(said, HasSubstr("long.tle:4: name 'AO-7 ABCDEFGHI' is longer than the 13"));
    // Said once a name.
    std::size_t told = 0;
    // Each search starts one past the last hit; two hits mean one message for each of the two
    // names.
    for (auto at = said.find("stored as"); at != std::string::npos;
         at = said.find("stored as", at + 1))
        ++told;
    EXPECT_EQ(told, 2u);
    std::string bytes = readText(dir / "R.SAT");
    std::span<const std::uint8_t> b(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    bytes.size());
    EXPECT_EQ(datafiles::recordAt<datafiles::ElementRecord>(b, 0)->name.view(), "CAPITAN BETO");
    EXPECT_EQ(datafiles::recordAt<datafiles::ElementRecord>(b, 1)->name.view(), "AO-7");
}

// The mod-10 sum of a TLE line without its last column, put in that column.
std::string withChecksum(std::string line) {
    // Unlike withColumn this changes no other column, and it takes a line of any length but zero,
    // as back() needs a character.
    int sum = 0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        sum += line[i] >= '0' && line[i] <= '9' ? line[i] - '0' : line[i] == '-' ? 1 : 0;
    line.back() = static_cast<char>('0' + sum % 10);
    return line;
}

TEST_F(ElementsCommand, NamesTheLineOfANameStoredWithQuestionMarksAndOfAnOrbitThroughTheEarth) {
    std::string fast = ao7Line2;
    // Mean motion fills columns 53 to 63, and the new value has the same 11 characters, so the
    // later columns stay in place. 18 turns a day is an 80-minute period and a semi-major axis
    // near 6150 km, less than the Earth's radius.
    fast.replace(52, 11, "18.00000000");
    writeText(dir / "odd.tle", "SAT \xF0\x9F\x9B\xB0 ONE\n" + ao7Line1 + "\n" + ao7Line2 +
                                   "\nBAD \xC3\x28 UTF\n" + ao7Line1 + "\n" + ao7Line2 +
                                   "\nWHAT?\n" + ao7Line1 + "\n" + ao7Line2 + "\nFAST ONE\n" +
                                   ao7Line1 + "\n" + withChecksum(fast) + "\n");
    // These are warnings: all four sets are written and the exit code is 0.
    ASSERT_EQ(run({"elements", "-o", (dir / "R.SAT").string(), (dir / "odd.tle").string()}), 0)
        << err.str();
    EXPECT_THAT(
        err.str(),
        HasSubstr("odd.tle:1: warning: name 'SAT ? ONE': characters the PC character set lacks"));
    EXPECT_THAT(err.str(), HasSubstr("odd.tle:4: warning: name 'BAD ?( UTF': characters"));
    EXPECT_THAT(err.str(), Not(HasSubstr("odd.tle:7:")));  // a question mark of its own
    EXPECT_THAT(err.str(),
                HasSubstr("odd.tle:10: warning: 'FAST ONE' has its perigee inside the Earth"));
    std::string bytes = readText(dir / "R.SAT");
    std::span<const std::uint8_t> b(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    bytes.size());
    EXPECT_EQ(datafiles::recordAt<datafiles::ElementRecord>(b, 0)->name.view(), "SAT ? ONE");
    EXPECT_EQ(datafiles::recordAt<datafiles::ElementRecord>(b, 1)->name.view(), "BAD ?( UTF");
}

TEST(ElementImport, StrictUtf8ToCp437) {
    struct Case {
        const char* utf8;
        const char* cp437;
        bool lossy;
    };
    // A valid character the code page lacks, like the euro sign, gives one question mark;
    // malformed bytes give one each. So the overlong E0 80 80 and the surrogate ED A0 80 give
    // three, F4 90 80 80 beyond U+10FFFF gives four, and the cut-off E2 82 two. The literals are
    // split because a hex escape would otherwise swallow the A or B after it.
    for (const Case& c : {Case{"K\xC3\xA4yt\xC3\xA4", "K\x84yt\x84", false},
                          Case{"A\x01"
                               "B",
                               "A\x01"
                               "B",
                               false},
                          Case{"\x80"
                               "A",
                               "?A", true},
                          Case{"\xE0\x80\x80", "???", true}, Case{"\xED\xA0\x80", "???", true},
                          Case{"\xF4\x90\x80\x80", "????", true}, Case{"\xE2\x82", "??", true},
                          Case{"\xE2\x82\xAC", "?", true}, Case{"\xE2\x96\x91", "\xB0", false}}) {
        // Reset for every case, so a loss in one cannot carry over to the next.
        bool lossy = false;
        EXPECT_EQ(tool::cp437Name(c.utf8, &lossy), c.cp437) << c.utf8;
        EXPECT_EQ(lossy, c.lossy) << c.utf8;
    }
}

TEST_F(ElementsCommand, DumpListsEveryRecordWithAllValues) {
    ASSERT_EQ(run({"elements", "--select", "MOLNIYA 1-53", "--dir", dir.string(), tleFile}), 0);
    ASSERT_EQ(run({"dump", (dir / "RADAT.SAT").string()}), 0) << err.str();
    std::string text = out.str();
    // Records count from 0, so 48 is the last of the 49 slots; with one set chosen it must be
    // shown as empty.
    EXPECT_THAT(text, HasSubstr("record 48 (empty slot)"));
    for (const char* v : {"\"MOLNIYA 1-53\"", "epochDay      19.33649993",
                          "eccentricity  0.7349782", "meanMotion    2.00563378",
                          "decayRate     4.05e-06", "epochOrbit    26295.0", "semiMajorAxis 0.0"})
        EXPECT_THAT(text, HasSubstr(v));
}

}  // namespace

namespace {

// Damaged text of every kind is refused with an input error, never a crash (run
// this under the sanitizers too).
TEST(ElementImport, MutatedTextIsRefusedCleanly) {
    // With a fixed seed the same 2000 texts come up in each run, so a failure can be repeated.
    std::mt19937 rng(4242);
    const std::string base = good + "SO-50\n" + ao7Line1 + "\n" + ao7Line2 + "\n";
    const std::string csvBase = asOmmCsv(base);
    const std::string alphabet = "0123456789 .-+Ax\n\r,\"";
    for (int round = 0; round < 2000; ++round) {
        // Odd rounds damage the TLE text, even ones the CSV, both holding two sets; the parser has
        // to work out the form from whatever is left.
        std::string text = round % 2 ? base : csvBase;
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            std::size_t at = rng() % text.size();
            switch (rng() % 3) {
                case 0:
                    text[at] = alphabet[rng() % alphabet.size()];
                    break;
                case 1:
                    text.erase(at, 1 + rng() % 5);
                    break;
                default:
                    text.insert(at, 1, alphabet[rng() % alphabet.size()]);
                    break;
            }
            // The next edit takes a remainder by text.size(), which must not be 0.
            if (text.empty()) text = "x";
        }
        // Edits may leave the text readable, so success is accepted too, but then every set must
        // also encode. An exception other than InputError ends the test as a failure.
        try {
            auto sets = tool::parseElementSets(text, "m.txt");
            for (const auto& s : sets) (void)tool::toElementRecord(s).encode();
        } catch (const tool::InputError&) {
        }
    }
}

}  // namespace
