#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Cp437.hpp"
#include "datafiles/LocSatsRecord.hpp"
#include "tables/TableViewer.hpp"

namespace {

namespace fs = std::filesystem;
using tables::PageWindow;

// The operator: at every wait for a key the screen is kept, then the next step's
// keys are typed (after its action, if any). With no step left the run ends (124).
class Operator final : public pc::FrontEnd {
  public:
    struct Step {
        std::string keys;
        // Empty for a step without an action; calling an empty std::function throws, so pump tests
        // it first.
        std::function<void()> before;
    };
    void pump(pc::Machine& m, pc::Pump why) override {
        if (why == pc::Pump::Delay) ++delays;
        if (why != pc::Pump::KeyWait) return;
        std::vector<std::string> rows(1);  // rows from 1
        for (int r = 1; r <= 25; ++r) rows.push_back(base::cp437ToUtf8(m.display.rowText(r)));
        screens.push_back(rows);
        if (steps.empty()) throw pc::ProgramExit{124};
        Step s = steps.front();
        steps.pop_front();
        if (s.before) s.before();
        for (char c : s.keys) m.keyboard.push(static_cast<std::uint8_t>(c));
    }
    std::deque<Step> steps;
    std::vector<std::vector<std::string>> screens;
    int delays = 0;
};

// Built from a character list because a string made from a literal would end at the leading zero
// byte.
std::string ext(std::uint8_t scan) {
    return std::string{'\0', static_cast<char>(scan)};
}
// For an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
// empty string.
std::string trimmed(const std::string& s) {
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

class TableViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = fs::temp_directory_path() /
              ("orbikon-tables-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        machine = std::make_unique<pc::Machine>(clock, keys, pc::FileSystem(dir));
        viewer = std::make_unique<tables::TableViewer>(*machine);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A text file whose modification date is noon (UTC) of the given day.
    void writeTable(const std::string& name, const std::vector<std::string>& lines,
                    std::chrono::year_month_day date = std::chrono::year{2018} / 1 / 21) {
        {
            std::ofstream out(dir / name, std::ios::binary);
            for (const auto& l : lines) out << base::utf8ToCp437(l) << "\r\n";
        }
        std::chrono::sys_seconds noon = std::chrono::sys_days{date} + std::chrono::hours{12};
        fs::last_write_time(dir / name, std::chrono::file_clock::from_sys(noon));
    }
    void writePageLength(std::int16_t stored, std::size_t records = 2) {
        std::ofstream out(dir / "LOCSATS.DTA", std::ios::binary);
        for (std::size_t i = 0; i < records; ++i) {
            datafiles::LocSatsRecord r;
            r.pageLineCount = i == 1 ? stored : std::int16_t{99};
            auto b = r.encode();
            out.write(reinterpret_cast<const char*>(b.data()),
                      static_cast<std::streamsize>(b.size()));
        }
    }
    void type(std::string k, std::function<void()> before = {}) {
        keys.steps.push_back({std::move(k), std::move(before)});
    }
    // Runs the viewer; 0 when it returned, else the run's exit code.
    int run() {
        try {
            viewer->runTableViewer();
        } catch (const pc::ProgramExit& e) {
            return e.code;
        }
        return 0;
    }
    std::string at(std::size_t screen, int row) {
        return trimmed(keys.screens.at(screen).at(static_cast<std::size_t>(row)));
    }
    std::string now(int row) { return trimmed(base::cp437ToUtf8(machine->display.rowText(row))); }
    int colourAt(int col, int row) { return machine->display.cell(col, row).attr & 0x0F; }

    // A table of 60 lines: a header on line 1, "line k" on the others and today's
    // marker (21 January) on line 20.
    std::vector<std::string> sixtyLines() {
        std::vector<std::string> lines;
        for (int k = 1; k <= 60; ++k)
            lines.push_back(k == 1    ? " UTC   Az   El"
                            : k == 20 ? "----- AO-7 *21. 1.18 -----"
                                      : "line " + std::to_string(k));
        return lines;
    }

    fs::path dir;
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00")};
    Operator keys;
    std::unique_ptr<pc::Machine> machine;
    std::unique_ptr<tables::TableViewer> viewer;
};

// --- decisions ---

struct PageCase {
    const char* name;
    std::uint8_t key;
    // First the top line, then the last line of the page.
    PageWindow before;
    int totalLines;
    // No value means that the key leaves the table.
    std::optional<PageWindow> after;
};

class PageKeyTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageKeyTest, WindowAfterTheKey) {
    const auto& c = GetParam();
    // With 10 page lines a window runs from its top to top + 10, which is eleven lines.
    EXPECT_EQ(tables::pageAfterKey(c.key, c.before, c.totalLines, 10), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageKeyTest,
    ::testing::Values(
        PageCase{"Down", pc::scan::Down, {19, 60}, 60, PageWindow{20, 30}},
        PageCase{"DownToTheLastLine", pc::scan::Down, {49, 59}, 60, PageWindow{50, 60}},
        PageCase{"DownAtTheEndStays", pc::scan::Down, {50, 60}, 60, PageWindow{50, 60}},
        PageCase{"DownInAShortTable", pc::scan::Down, {0, 5}, 5, PageWindow{-5, 5}},
        PageCase{"Up", pc::scan::Up, {19, 60}, 60, PageWindow{18, 28}},
        PageCase{"UpNotBelowOne", pc::scan::Up, {0, 60}, 60, PageWindow{1, 11}},
        PageCase{"PgDn", pc::scan::PgDn, {19, 60}, 60, PageWindow{28, 38}},
        PageCase{"PgDnNearTheEnd", pc::scan::PgDn, {45, 55}, 60, PageWindow{49, 59}},
        PageCase{"PgUp", pc::scan::PgUp, {19, 60}, 60, PageWindow{10, 20}},
        PageCase{"PgUpNotBelowOne", pc::scan::PgUp, {5, 15}, 60, PageWindow{1, 11}},
        PageCase{"LetterHIsUp", 'H', {19, 60}, 60, PageWindow{18, 28}},
        PageCase{"OtherKeyLeaves", 'x', {19, 60}, 60, std::nullopt},
        PageCase{"EscAsSecondKeyLeaves", 27, {19, 60}, 60, std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

struct MarkerCase {
    const char* name;
    const char* line;
    int day;
    int month;
    bool marker;
};

class DateMarkerTest : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(DateMarkerTest, Recognised) {
    const auto& c = GetParam();
    EXPECT_EQ(tables::isDateMarker(c.line, c.day, c.month), c.marker);
}

// Day and month each take exactly two columns, padded with a blank, directly after the first star
// and with one character between them. So " 5. 1" matches 5 January, but "05. 1" and a second
// blank before the 5 do not. The year is not compared, and two dashes side by side must stand
// somewhere in the line, before or after the date.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateMarkerTest,
    ::testing::Values(MarkerCase{"TwoDigits", "---- *21.12.18 ----", 21, 12, true},
                      MarkerCase{"OnlyTheFirstStarCounts", "--*05 * 5. 1", 5, 1, false},
                      MarkerCase{"BlankAfterStar", "--*  5. 1.18", 5, 1, false},
                      MarkerCase{"SingleDigitsAfterStar", "--* 5. 1.18", 5, 1, true},
                      MarkerCase{"ZeroPaddedDay", "--*05. 1.18", 5, 1, false},
                      MarkerCase{"ZeroPaddedMonth", "--*21.01.18", 21, 1, false},
                      MarkerCase{"DashesAfterTheDate", "*21. 1.18 AO-7 --", 21, 1, true},
                      MarkerCase{"WithoutDashes", "- *21. 1.18 -", 21, 1, false},
                      MarkerCase{"OtherMonth", "--*21. 2.18", 21, 1, false},
                      MarkerCase{"CutShort", "--*21. ", 21, 1, false},
                      MarkerCase{"SeparatorIsAnyCharacter", "--*21/ 1", 21, 1, true}),
    [](const auto& p) { return std::string(p.param.name); });

struct PageLengthCase {
    const char* name;
    // No value stands for a settings file that gives no stored length.
    std::optional<std::int16_t> stored;
    int pageLines;
};

class PageLengthTest : public ::testing::TestWithParam<PageLengthCase> {};

TEST_P(PageLengthTest, FromTheStoredValue) {
    EXPECT_EQ(tables::pageLinesFrom(GetParam().stored), GetParam().pageLines);
}

// The page is the stored value plus 3, at most 22: 1 gives 4 and 19 gives 22, while 20 would give
// 23 and is held at 22. A missing, zero or negative value also gives 22.
INSTANTIATE_TEST_SUITE_P(Cases, PageLengthTest,
                         ::testing::Values(PageLengthCase{"NoFile", std::nullopt, 22},
                                           PageLengthCase{"One", 1, 4},
                                           PageLengthCase{"FullScreen", 19, 22},
                                           PageLengthCase{"OverrunsTheScreen", 20, 22},
                                           PageLengthCase{"Largest", 32767, 22},
                                           PageLengthCase{"Zero", 0, 22},
                                           PageLengthCase{"Negative", -3, 22}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- the viewer on the screen ---

TEST_F(TableViewerTest, NoTableFileShowsItsMessageForFourSeconds) {
    fs::create_directory(dir / "OLD.LOC");  // directories are not tables
    auto before = clock.elapsedMs();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(keys.delays, 1);
    // Four seconds of the virtual clock, with 10 ms of allowance.
    EXPECT_GE(clock.elapsedMs() - before, 4000);
    EXPECT_LT(clock.elapsedMs() - before, 4010);
    EXPECT_EQ(now(2), "         Ei Seurantatiedostoja *.LOC");
    EXPECT_EQ(now(3), "");
    EXPECT_EQ(now(4), "         Laadi ohjelmalla LISTAAJA.EXE");
    ASSERT_EQ(machine->speaker.log().size(), 1u);
    EXPECT_EQ(machine->speaker.log()[0].frequencyHz, 0);  // the bell
    // The message goes away by time alone, so the viewer must not have waited for a key.
    EXPECT_TRUE(keys.screens.empty());
}

TEST_F(TableViewerTest, ListsFilesInNameOrderWithTheirDatesAndAsksAgainOutsideTheList) {
    using std::chrono::year;
    writeTable("b.loc", {"x"}, year{2018} / 1 / 5);
    writeTable("c.LOC", {"x"}, year{2005} / 11 / 30);
    writeTable("A.LOC", {"x"}, year{2017} / 12 / 31);
    writeTable("notes.txt", {"x"});
    // With three files the valid answers are 0 to 3; 4, -1 and a word are each refused.
    type("4\r");
    type("-1\r");
    type("two\r");
    type("0\r");
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(keys.screens.size(), 4u);  // each wrong answer asked again
    EXPECT_EQ(at(0, 2), "Hakemistossa ovat seuraavat paikannustiedostot:");
    // Day and month are padded with a zero but the year with a blank, so 2005 appears as " 5".
    EXPECT_EQ(at(0, 4),
              "No 1 A.LOC        31.12.17 No 2 b.loc        05.01.18 No 3 c.LOC        30.11. 5");
    // An entry has its number and name in columns 1 to 18 and its date from column 19, in another
    // colour.
    EXPECT_EQ(colourAt(1, 4), 11);
    EXPECT_EQ(colourAt(10, 4), 11);
    EXPECT_EQ(colourAt(19, 4), 14);
    EXPECT_EQ(at(0, 7), "Paluu seurantaan antamalla 0.  Lukemisen lopetus painikkeella <Esc>");
    EXPECT_EQ(at(0, 8),
              "Selaa taulukkoa painikkeilla <PgDn>, <PgUp> tai nuolinpainikkeilla \x19 \x18");
    EXPECT_EQ(at(0, 9), "Anna luettavan tiedoston No tai 0");
    // The answer row is not cleared before the question comes again.
    EXPECT_EQ(at(3, 9), "Anna luettavan tiedoston No tai 0 two");
}

// Only plain files are tables; a name's control characters are shown as '?' and
// the file still opens by its own name.
TEST_F(TableViewerTest, ListsPlainFilesOnlyAndNoControlCharacters) {
    writeTable("A\x1b[2J.LOC", {" UTC", "--*21. 1.18", "pass"});
    writeTable("B.LOC", {"x"});
    ASSERT_EQ(::mkfifo((dir / "FIFO.LOC").c_str(), 0600), 0);
    // A link to itself can never be resolved, whereas LINK.LOC leads to a plain file and is
    // listed.
    std::filesystem::create_symlink("LOOP.LOC", dir / "LOOP.LOC");
    std::filesystem::create_symlink("B.LOC", dir / "LINK.LOC");
    type("1\r");
    type("\x1b");
    type("e");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(viewer->locFileCount, 3);
    EXPECT_EQ(at(0, 4).substr(0, 18), "No 1 A?[2J.LOC    ");
    EXPECT_NE(at(0, 4).find("No 2 B.LOC"), std::string::npos);
    EXPECT_NE(at(0, 4).find("No 3 LINK.LOC"), std::string::npos);
    EXPECT_EQ(at(1, 3), "pass");
}

TEST_F(TableViewerTest, FiftyFilesAtMost) {
    for (int i = 1; i <= 52; ++i)
        writeTable("T" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".LOC", {"x"});
    type("0\r");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(viewer->locFileCount, 50);
    // Three files to a row from row 4 put numbers 49 and 50 on row 20, the seventeenth row of the
    // list.
    EXPECT_EQ(at(0, 20).substr(0, 9), "No49 T49.");
    EXPECT_NE(at(0, 20).find("No50 T50.LOC"), std::string::npos);
    EXPECT_EQ(at(0, 22), "Paluu seurantaan antamalla 0.  Lukemisen lopetus painikkeella <Esc>");
}

TEST_F(TableViewerTest, TodaysTableIsPagedWithEveryKey) {
    writePageLength(7);  // pages of lines topLine..topLine + 10
    writeTable("AO7.LOC", sixtyLines());
    type("1\r");
    type(ext(pc::scan::Down));                              // 20..30
    type(ext(pc::scan::PgDn));                              // 29..39
    type(ext(pc::scan::PgUp));                              // 20..30
    type(ext(pc::scan::Up));                                // 19..29
    type("aP");                                             // a letter and P: Down, 20..30
    for (int i = 0; i < 3; ++i) type(ext(pc::scan::PgDn));  // 29..39, 38..48, 47..57
    type(ext(pc::scan::PgDn));                              // near the end: 49..59
    type(ext(pc::scan::Down));                              // the last line: 50..60
    type(ext(pc::scan::Down));                              // stays
    type("\x1b");
    type("e");
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(keys.screens.size(), 14u);
    // screen 0 is the choice; then the pages as (first line, last line).
    const std::vector<std::pair<int, int>> pages{{19, 29}, {20, 30}, {29, 39}, {20, 30},
                                                 {19, 29}, {20, 30}, {29, 39}, {38, 48},
                                                 {47, 57}, {49, 59}, {50, 60}, {50, 60}};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_EQ(at(i + 1, 1), " UTC   Az   El");
        EXPECT_EQ(at(i + 1, 2), pages[i].first == 20 ? "----- AO-7 *21. 1.18 -----"
                                                     : "line " + std::to_string(pages[i].first));
        EXPECT_EQ(at(i + 1, 12), "line " + std::to_string(pages[i].second));
    }
    EXPECT_EQ(viewer->pageLines, 10);
    EXPECT_EQ(at(13, 2), "                            Uusi lukeminen k/e ?");
}

TEST_F(TableViewerTest, TodaysMarkerOnTheFirstLineStartsThePageThere) {
    writeTable("T.LOC", {"--*21. 1", "a", "b", " UTC later header", "c"});
    int headerColour = 0;
    type("1\r");
    // The colour is taken while the page is in view, since the question has replaced it by the end
    // of the run.
    type("\x1b", [&] { headerColour = colourAt(2, 1); });
    type("E");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(headerColour, 11);
    // The top is normally the line before the marker; before the first line that is 0, and the
    // page still shows the marker on row 2.
    EXPECT_EQ(viewer->topLine, 0);
    EXPECT_EQ(at(1, 1), " UTC later header");
    EXPECT_EQ(at(1, 2), "--*21. 1");
    EXPECT_EQ(at(1, 5), "c");  // header lines are not among the table lines
}

TEST_F(TableViewerTest, FileWithoutHeaderLeavesTheFirstRowEmpty) {
    writeTable("T.LOC", {"first", "---- *21. 1.18", "second"});
    type("1\r");
    type("\x1b");
    type("e");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(at(1, 1), "");
    EXPECT_EQ(at(1, 2), "first");
    EXPECT_EQ(at(1, 4), "second");
}

TEST_F(TableViewerTest, NoTableOfTodayAndAnyKeyLeavesAfterTheThirdKey) {
    // Neither marker is today's: the first has a zero-padded month and the second is for the 20th.
    writeTable("T.LOC", {" UTC", "--*21.01.18", "--*20. 1.18", "x"});
    writeTable("U.LOC", {" UTC", "--*21. 1.18", "x"});
    type("1\r");
    type(" ");   // after "Ei taulukkoa"
    type("xy");  // neither K nor E: asked again
    type("k");   // read again
    type("2\r");
    // An unknown first key does not leave at once, because it may be the first half of a pair; Esc
    // does.
    type("q");  // a letter and then not a page key ...
    type("z");
    type("w");  // ... waits for a third key
    type("E");
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(keys.screens.size(), 9u);
    EXPECT_EQ(at(1, 2), "         Ei taulukkoa 21.1.");
    EXPECT_EQ(at(2, 2), "                            Uusi lukeminen k/e ?");
    EXPECT_EQ(at(3, 2), "                            Uusi lukeminen k/e ?");
    EXPECT_EQ(at(4, 4).substr(0, 10), "No 1 T.LOC");
    EXPECT_EQ(at(5, 2), "--*21. 1.18");
    EXPECT_EQ(at(7, 2), "--*21. 1.18");
    EXPECT_EQ(at(8, 2), "                            Uusi lukeminen k/e ?");
    // The page is cleared before the question, so row 3 no longer holds the "x" of the table.
    EXPECT_EQ(at(8, 3), "");
}

TEST_F(TableViewerTest, LongNameIsShownCutAndStillOpens) {
    writeTable("AO-7_JANUARY_2018.LOC", {" UTC", "--*21. 1.18", "pass"});
    type("1\r");
    type("\x1b");
    type("e");
    EXPECT_EQ(run(), 0);
    // The name field is 13 columns wide, so the cut name runs straight into the date. The file is
    // still opened by its full name.
    EXPECT_EQ(at(0, 4), "No 1 AO-7_JANUARY_21.01.18");
    EXPECT_EQ(at(1, 3), "pass");
}

TEST_F(TableViewerTest, UnreadableTableIsReportedAndTheViewerGoesOn) {
    writeTable("GONE.LOC", {" UTC", "--*21. 1.18", "x"});
    writeTable("LATE.LOC", {" UTC", "--*21. 1.18", "x"});
    type("1\r", [&] { fs::remove(dir / "GONE.LOC"); });
    type(" ");
    type("k");
    type("1\r");  // LATE.LOC is now the first
    type(ext(pc::scan::Down), [&] { fs::remove(dir / "LATE.LOC"); });
    type(" ");
    type("e");
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(keys.screens.size(), 7u);
    EXPECT_EQ(at(1, 2), "         Tiedostoa GONE.LOC ei voi lukea, virhe 2");
    EXPECT_EQ(at(2, 2), "                            Uusi lukeminen k/e ?");
    EXPECT_EQ(at(5, 2), "         Tiedostoa LATE.LOC ei voi lukea, virhe 2");
    EXPECT_EQ(at(6, 2), "                            Uusi lukeminen k/e ?");
}

TEST_F(TableViewerTest, SettingsFileWithoutItsSecondRecordGivesTheUsualPage) {
    writePageLength(7, 1);
    writeTable("T.LOC", sixtyLines());
    type("1\r");
    type("\x1b");
    type("e");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(viewer->pageLines, 22);
    EXPECT_EQ(at(1, 1), " UTC   Az   El");  // the full page does not scroll
    EXPECT_EQ(at(1, 24), "line 41");
}

}  // namespace

namespace {

// The demo station's generated tables: on the demo's date each opens at today.
TEST_F(TableViewerTest, DemoTablesOpenAtTheDemoDate) {
    // Found relative to the working directory, so a run started elsewhere skips the test.
    const fs::path demo = fs::current_path() / ".." / "demo-station";
    if (!fs::exists(demo / "AO-7.LOC")) GTEST_SKIP() << "no demo station in " << demo;
    for (const char* name : {"AO-7.LOC", "ISS.LOC", "LOCSATS.DTA"})
        fs::copy_file(demo / name, dir / name);
    type("1\r");
    type("\x1b");
    type("k");
    type("2\r");
    type("\x1b");
    type("e");
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(keys.screens.size(), 6u);
    EXPECT_EQ(at(0, 4).substr(0, 18), "No 1 AO-7.LOC     ");
    EXPECT_EQ(at(0, 4).substr(27, 18), "No 2 ISS.LOC      ");
    // Screens 1 and 4 are the table pages; 0 and 3 are the choice, 2 and 5 the question.
    for (std::size_t page : {1u, 4u}) {
        EXPECT_EQ(at(page, 1).substr(0, 4), " UTC");
        // The marker is on row 3 because the page starts one line above it.
        EXPECT_EQ(at(page, 3).substr(25), "*21. 1.2018 ------------------------");
    }
    EXPECT_EQ(viewer->pageLines, 22);
}

}  // namespace
