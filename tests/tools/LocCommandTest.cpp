// orbikon-data loc and locsats: the table the viewer finds, its passes against
// the pass table, and the errors.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "LocCommand.hpp"
#include "PassesCommand.hpp"
#include "ToolTestSupport.hpp"
#include "base/Cp437.hpp"
#include "base/Numbers.hpp"
#include "datafiles/ElementRecord.hpp"
#include "datafiles/LocSatsRecord.hpp"
#include "datafiles/StationRecord.hpp"
#include "orbit/reference/ReferenceElements.hpp"
#include "pc/Machine.hpp"
#include "tables/TableViewer.hpp"

namespace {

using ::testing::HasSubstr;
using namespace tooltest;

// Splitting is on '\n' and one trailing '\r' is dropped, so CRLF table files and LF stream output
// give the same lines. A newline at the very end adds no extra empty line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        // back() on an empty string is undefined, hence the empty check first.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        v.push_back(l);
    }
    return v;
}

// The first page the viewer shows on the given PC date, as rows 1..4.
class FirstPage final : public pc::FrontEnd {
  public:
    void pump(pc::Machine& m, pc::Pump why) override {
        if (why != pc::Pump::KeyWait) return;
        ++waits;
        if (waits == 2)
            for (int r = 1; r <= 4; ++r) rows.push_back(base::cp437ToUtf8(m.display.rowText(r)));
        const char* answer = waits == 1 ? "1\r" : waits == 2 ? "\x1b" : waits == 3 ? "e" : nullptr;
        if (!answer) throw pc::ProgramExit{124};
        for (const char* c = answer; *c; ++c) m.keyboard.push(static_cast<std::uint8_t>(*c));
    }
    int waits = 0;
    std::vector<std::string> rows;
};

std::vector<std::string> viewerPage(const fs::path& dir, const std::string& date) {
    pc::VirtualClock clock(*pc::parseDateTime(date + " 12:00:00"));
    FirstPage frontEnd;
    pc::Machine machine(clock, frontEnd, pc::FileSystem(dir));
    tables::TableViewer(machine).runTableViewer();
    EXPECT_EQ(frontEnd.waits, 3) << date;
    return frontEnd.rows;
}

// Gives each test its own RADAT.SAT of 49 records with ISS at index 2 and default records
// elsewhere, so the command has to search past empty slots to find it.
class LocCommandTest : public ScratchDir {
  protected:
    void SetUp() override {
        ScratchDir::SetUp();
        std::string bytes;
        for (int n = 0; n < 49; ++n) {
            auto b =
                (n == 2 ? orbit_test::referenceRecord("ISS") : datafiles::ElementRecord{}).encode();
            bytes.append(b.begin(), b.end());
        }
        writeText(dir / "RADAT.SAT", bytes);
    }
    // Both streams are emptied first, so the checks after a call see the output of that run alone.
    int loc(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return tool::runLocCommand(args, out, err);
    }
    std::vector<std::string> base() {
        return {"--elements", (dir / "RADAT.SAT").string(), "--satellite", "ISS"};
    }
    // The extra options come after the base ones. A repeated option relies on the later value
    // winning: an added "--satellite AO-7" replaces ISS.
    std::vector<std::string> with(std::vector<std::string> extra) {
        auto a = base();
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
};

// One run of the table. The start is YYYY-MM-DD, the run must stay within its month, and markers
// needs an entry for each of the days.
struct Span {
    const char* name;
    const char* start;
    int days;
    std::vector<const char*> markers;
};

class LocTableTest : public LocCommandTest, public ::testing::WithParamInterface<Span> {};

TEST_P(LocTableTest, ViewerFindsEveryDayAndThePassesAreThoseOfThePassTable) {
    const Span& s = GetParam();
    ASSERT_EQ(loc(with({"--station", "60.17,24.94,20", "--start", s.start, "--days",
                        std::to_string(s.days), "--dir", dir.string()})),
              0)
        << err.str();
    auto lines = linesOf(readText(dir / "ISS.LOC"));
    for (const auto& l : lines) EXPECT_LE(l.size(), 79u) << l;

    for (int d = 0; d < s.days; ++d) {
        std::string date = std::string(s.start).substr(0, 8) +
                           (std::stoi(std::string(s.start).substr(8)) + d < 10 ? "0" : "") +
                           std::to_string(std::stoi(std::string(s.start).substr(8)) + d);
        auto rows = viewerPage(dir, date);
        ASSERT_EQ(rows.size(), 4u) << date;
        EXPECT_THAT(rows[0],
                    ::testing::StartsWith(" UTC    Satelliitti       Az     El  Etaisyys km"));
        EXPECT_EQ(rows[1], std::string(80, ' '));  // the line before the marker
        EXPECT_THAT(rows[2], HasSubstr(s.markers[static_cast<std::size_t>(d)])) << date;
        EXPECT_THAT(rows[3], ::testing::StartsWith("ISS            AOS ")) << date;
    }

    // The passes in the table, in order, against orbikon-data passes.
    std::ostringstream csv, csvErr;
    ASSERT_EQ(tool::runPassesCommand(
                  {"--elements", (dir / "RADAT.SAT").string(), "--satellite", "ISS", "--station",
                   "60.17,24.94,20", "--start", std::string(s.start) + " 00:00:00", "--days",
                   std::to_string(s.days), "--csv"},
                  csv, csvErr),
              0);
    std::vector<std::string> expected;
    const std::regex csvRow(
        R"(\d{4}-\d\d-\d\dT(\d\d:\d\d:\d\d)Z,[^,]*T(\d\d:\d\d:\d\d)Z,([\d.]+),[^,]*T(\d\d:\d\d:\d\d)Z,(\d+)(,\d+,\d+)?)");
    auto csvLines = linesOf(csv.str());
    for (std::size_t k = 1; k < csvLines.size(); ++k) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(csvLines[k], m, csvRow)) << csvLines[k];
        expected.push_back("AOS " + m[1].str() + "  Max " + m[2].str() + " El " +
                           base::formatReal(std::stod(m[3].str()), 4, 1) + "  LOS " + m[4].str() +
                           "  QSO " + m[5].str() + " min");
    }
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> found;
    double lastMax = -100, minuteMax = -100;
    auto checkMinutes = [&] {
        if (lastMax > -100) {
            EXPECT_NEAR(minuteMax, lastMax, 1.5);
        }
    };
    for (const auto& l : lines) {
        if (l.rfind("ISS            ", 0) == 0) {
            checkMinutes();
            found.push_back(l.substr(15));
            lastMax = std::stod(l.substr(l.find(" El ") + 4, 4));
            minuteMax = -100;
        } else if (l.size() > 8 && l[3] == ':' && l.substr(8, 3) == "ISS") {
            double el = std::stod(l.substr(29, 6));
            EXPECT_GE(el, -1.0) << l;
            minuteMax = std::max(minuteMax, el);
        }
    }
    checkMinutes();
    EXPECT_EQ(found, expected);
}

// The second span covers numbers below ten, which the marker pads with a space: "* 5. 2.2018".
INSTANTIATE_TEST_SUITE_P(
    Spans, LocTableTest,
    ::testing::Values(Span{"TwoDays", "2018-01-21", 2, {"*21. 1.2018", "*22. 1.2018"}},
                      Span{"SingleDigitDayAndMonth", "2018-02-05", 1, {"* 5. 2.2018"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LocCommandTest, StationFromTheStationFileAndTheFileNamed) {
    std::string zoz;
    // Only index 1 is filled, which is station number 2 on the command line; the other five are
    // empty slots.
    for (int n = 0; n < 6; ++n) {
        datafiles::StationRecord r;
        if (n == 1) {
            r.name.assign("Turku");
            r.latitude = 60.45;
            r.longitude = 22.27;
            r.height = 10;
        }
        auto b = r.encode();
        zoz.append(b.begin(), b.end());
    }
    writeText(dir / "ZOZ.DTA", zoz);
    fs::path target = dir / "turku.loc";
    ASSERT_EQ(loc(with({"--zoz", (dir / "ZOZ.DTA").string(), "--station-number", "2", "--start",
                        "2018-01-21", "--days", "1", "-o", target.string()})),
              0)
        << err.str();
    EXPECT_THAT(out.str(), HasSubstr("turku.loc: 1 day,"));
    auto lines = linesOf(readText(target));
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Seurantataulukko 21. 1.2018 - 21. 1.2018  ISS");
    EXPECT_EQ(lines[1], "Asema Turku  60.45 N  22.27 E  10 m");

    EXPECT_EQ(err.str(), "");  // elements of the day: no word of their age
    // The start is now 31 days later than in the run above. The table is still written, but the
    // age of the elements is reported; only the first digit of the age is checked.
    ASSERT_EQ(loc(with({"--zoz", (dir / "ZOZ.DTA").string(), "--station-number", "2", "--start",
                        "2018-02-21", "--days", "1", "-o", target.string()})),
              0);
    EXPECT_THAT(err.str(), HasSubstr("loc: warning: the element set of ISS is 3"));
    EXPECT_THAT(err.str(), HasSubstr(" days from the start"));
    err.str("");
    // Without --station-number the command takes station 1, which is empty here.
    EXPECT_EQ(
        loc(with({"--zoz", (dir / "ZOZ.DTA").string(), "--start", "2018-01-21", "--days", "1"})),
        1);
    EXPECT_THAT(err.str(), HasSubstr("station 1 is an empty slot"));
}

// Wrong usage returns 2, while well-formed options that fail on the data or the files return 1.
TEST_F(LocCommandTest, ClearErrorsAndNothingWritten) {
    const std::vector<std::string> span = {"--start", "2018-01-21", "--days",
                                           "1",       "--dir",      dir.string()};
    auto withSpan = [&](std::vector<std::string> extra) {
        auto a = with(extra);
        a.insert(a.end(), span.begin(), span.end());
        return a;
    };
    EXPECT_EQ(loc(withSpan({})), 2);
    EXPECT_THAT(err.str(), HasSubstr("either --station or --zoz"));
    EXPECT_EQ(loc(withSpan({"--station", "1,2,3", "--zoz", "ZOZ.DTA"})), 2);
    EXPECT_EQ(loc(withSpan({"--station", "91,0,0"})), 2);
    EXPECT_THAT(err.str(), HasSubstr("--station wants"));
    EXPECT_EQ(loc(withSpan({"--station", "60,25,0", "--bogus", "1"})), 2);
    EXPECT_THAT(err.str(), HasSubstr("--bogus"));
    EXPECT_EQ(loc(with({"--station", "60,25,0", "--start", "21.1.2018", "--days", "1"})), 2);
    EXPECT_THAT(err.str(), HasSubstr("--start wants a date"));
    EXPECT_EQ(loc(with({"--station", "60,25,0", "--start", "2018-01-21", "--days", "0"})), 2);
    EXPECT_EQ(loc(with({"--station", "60,25,0", "--start", "2018-01-21", "--days", "1.5"})), 2);
    EXPECT_THAT(err.str(), HasSubstr("--days wants a whole number"));
    EXPECT_EQ(loc(withSpan({"--station", "60,25,0", "--satellite", "AO-7"})), 1);
    EXPECT_THAT(err.str(), HasSubstr("no satellite AO-7"));
    EXPECT_EQ(loc(with({"--station", "60,25,0", "--start", "2018-01-19", "--days", "1", "--dir",
                        dir.string()})),
              1);
    EXPECT_THAT(err.str(), HasSubstr("before the epoch"));
    EXPECT_FALSE(fs::exists(dir / "ISS.LOC"));
    // The span already holds --dir, so adding -o is a usage error. The next call leaves --dir out
    // and gets as far as the missing directory, which returns 1.
    EXPECT_EQ(loc(withSpan({"--station", "60,25,0", "-o", (dir / "none" / "x.LOC").string()})), 2);
    EXPECT_EQ(loc(with({"--station", "60,25,0", "--start", "2018-01-21", "--days", "1", "-o",
                        (dir / "none" / "x.LOC").string()})),
              1);
    EXPECT_THAT(err.str(), HasSubstr("cannot write"));
}

// The value 19 must land at offset 40 of a two-record file, with every byte ahead of it zero.
TEST_F(LocCommandTest, PageLengthFromTheDescription) {
    writeText(dir / "t.toml", "[tables]\npageLineCount = 19\n");
    ASSERT_EQ(run({"locsats", "--dir", dir.string(), (dir / "t.toml").string()}), 0) << err.str();
    std::string bytes = readText(dir / "LOCSATS.DTA");
    ASSERT_EQ(bytes.size(), 2 * datafiles::LocSatsRecord::size);
    EXPECT_EQ(bytes[22 + 18], 19);
    EXPECT_EQ(bytes.find_first_not_of('\0'), 22u + 18u);

    // 20, 0 and a missing key are each refused, so 19 is accepted while the next number up is not.
    for (const char* text :
         {"[tables]\npageLineCount = 20\n", "[tables]\npageLineCount = 0\n", "[tables]\n"}) {
        writeText(dir / "t.toml", text);
        EXPECT_EQ(run({"locsats", "--dir", dir.string(), (dir / "t.toml").string()}), 1) << text;
    }
    writeText(dir / "t.toml", "[config]\n");
    EXPECT_EQ(run({"locsats", "--dir", dir.string(), (dir / "t.toml").string()}), 1);
    EXPECT_THAT(err.str(), HasSubstr("no [tables] table"));
    EXPECT_EQ(readText(dir / "LOCSATS.DTA")[22 + 18], 19);  // the good file stays
}

}  // namespace

namespace {

using ::testing::HasSubstr;
using namespace tooltest;

// --orbit sgp4: refused, and nothing written, without the whole set beside the
// element file; with it, the table of SGP4's passes, which part from those of the
// program's own model as the set ages.
TEST_F(LocCommandTest, Sgp4TableFromTheWholeSetsOrNone) {
    const auto args = with({"--station", "60.17,24.94,20", "--start", "2018-02-10", "--days", "1",
                            "--dir", dir.string(), "--orbit", "sgp4"});
    EXPECT_NE(loc(args), 0);
    EXPECT_THAT(err.str(), HasSubstr("has no set of ISS"));
    EXPECT_THAT(err.str(), HasSubstr("orbikon-data fetch"));
    EXPECT_FALSE(fs::exists(dir / "ISS.LOC"));

    datafiles::FullElementSlots slots;
    slots[2] = orbit_test::referenceFullSet("ISS");
    writeText(dir / "RADAT.OMM", datafiles::encodeFullElementFile(slots));
    ASSERT_EQ(loc(args), 0) << err.str();
    const std::string sgp4 = readText(dir / "ISS.LOC");
    ASSERT_EQ(loc(with({"--station", "60.17,24.94,20", "--start", "2018-02-10", "--days", "1",
                        "--dir", dir.string()})),
              0)
        << err.str();
    EXPECT_NE(readText(dir / "ISS.LOC"), sgp4);
    EXPECT_THAT(sgp4, HasSubstr("ISS"));
}

}  // namespace
