#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/Cp437.hpp"
#include "modes/ModeSchedule.hpp"
#include "support/RecordFiles.hpp"

namespace {

namespace fs = std::filesystem;
using datafiles::ModeScheduleRecord;

// Keeps the screen rows 1-3 as they stand when each delay has passed: the summary
// is on view during its 3 s wait and cleared after it.
class RowsAtDelay final : public pc::FrontEnd {
  public:
    void pump(pc::Machine& m, pc::Pump why) override {
        if (why != pc::Pump::Delay) return;
        std::vector<std::string> rows;
        for (int r = 1; r <= 3; ++r) rows.push_back(base::cp437ToUtf8(m.display.rowText(r)));
        snapshots.push_back(rows);
    }
    std::vector<std::vector<std::string>> snapshots;
};

// For an empty or all-blank string the search gives npos, and npos + 1 wraps to 0, so the result
// is an empty string.
std::string trimmed(std::string s) {
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// Each entry is name, start, end. The stored count follows the number of entries, so a test that
// needs a false count or data beyond it changes the returned record afterwards.
ModeScheduleRecord phaseRecord(std::string_view satellite,
                               std::vector<std::tuple<std::string, int, int>> entries) {
    ModeScheduleRecord r;
    r.satellite.assign(satellite);
    r.kind.assign("phase");
    r.phaseCount = static_cast<std::int16_t>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        r.phaseModeName[i].assign(std::get<0>(entries[i]));
        r.phaseStart[i] = static_cast<std::int16_t>(std::get<1>(entries[i]));
        r.phaseEnd[i] = static_cast<std::int16_t>(std::get<2>(entries[i]));
    }
    return r;
}

// Each period is start, end, mode, with times as day of the year plus fraction: 21.5 is 21 January
// 12:00 and 32.5 is 1 February 12:00. The kind is a parameter because kinds other than "phase" are
// shown as time periods too.
ModeScheduleRecord timeRecord(std::string_view satellite, std::string_view kind,
                              std::vector<std::tuple<double, double, std::string>> periods) {
    ModeScheduleRecord r;
    r.satellite.assign(satellite);
    r.kind.assign(kind);
    r.timeCount = static_cast<std::int16_t>(periods.size());
    for (std::size_t i = 0; i < periods.size(); ++i) {
        r.timeStart[i] = std::get<0>(periods[i]);
        r.timeEnd[i] = std::get<1>(periods[i]);
        r.timeMode[i].assign(std::get<2>(periods[i]));
    }
    return r;
}

class ModeScheduleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() /
              ("orbikon-modes-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        machine = std::make_unique<pc::Machine>(clock, frontEnd, pc::FileSystem(dir));
        messages.setRows(1, 2, 3);
        schedule = std::make_unique<modes::ModeSchedule>(*machine, messages, time, mapScreenOn);
    }
    void TearDown() override { fs::remove_all(dir); }

    // MODESAT.DTA of seven records, the given ones first.
    void writeModeFile(std::vector<ModeScheduleRecord> records, std::size_t count = 7) {
        records.resize(count);
        testsupport::writeRecords(dir / "MODESAT.DTA", records);
    }
    // Rows 1-3 while the summary was on view.
    std::vector<std::string> summary() {
        EXPECT_EQ(frontEnd.snapshots.size(), 1u);
        if (frontEnd.snapshots.empty()) return {"", "", ""};
        std::vector<std::string> rows;
        for (const auto& r : frontEnd.snapshots.back()) rows.push_back(trimmed(r));
        return rows;
    }
    void load(std::string_view satellite) {
        schedule->clearPhaseTable();
        frontEnd.snapshots.clear();
        schedule->loadModeSchedule(datafiles::PString<13>(satellite));
    }
    std::string row1() { return base::cp437ToUtf8(machine->display.rowText(1)); }

    fs::path dir;
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00")};
    RowsAtDelay frontEnd;
    std::unique_ptr<pc::Machine> machine;
    bool mapScreenOn = true;
    datafiles::MessageLines messages;
    orbit::TimeKeeper time;
    std::unique_ptr<modes::ModeSchedule> schedule;
};

// --- loading ---

TEST_F(ModeScheduleTest, LastRecordOfTheNameWinsAndTheCountedEntriesAreTaken) {
    // AO-7 stands at index 1 as a time record and at index 4 as this phase record. Getting index 4
    // and kind "phase" shows that the search goes on after the first match.
    auto later = phaseRecord("AO-7", {{"B", 40, 200}, {"Of", 200, 40}});
    later.phaseModeName[2].assign("X");  // beyond the count: not taken
    later.phaseStart[2] = 77;
    writeModeFile({phaseRecord("FO-29", {{"J", 0, 255}}), timeRecord("AO-7", "time", {{1, 2, "A"}}),
                   phaseRecord("SO-50", {{"V", 1, 2}}), phaseRecord("SO-50 ", {{"V", 1, 2}}),
                   later});
    load("AO-7");
    EXPECT_EQ(schedule->modeRecordIndex, 4);
    EXPECT_EQ(schedule->modeKind.view(), "phase");
    EXPECT_EQ(schedule->phaseCount, 2);
    EXPECT_EQ(schedule->phaseStart[1], 200);
    EXPECT_EQ(schedule->phaseStart[2], 0);
    EXPECT_TRUE(schedule->phaseModeName[2].empty());
    // The first entry's end is padded to two columns and later ends to three, hence "40-200" but
    // "200- 40".
    EXPECT_EQ(summary()[1], "B: 40-200  Of:200- 40");
}

TEST_F(ModeScheduleTest, NamesMatchExactlyOrThereIsNoScheduleAndNothingIsShown) {
    // One name differs by a trailing blank and the other by case; neither may match AO-7.
    writeModeFile({phaseRecord("AO-7 ", {{"B", 40, 200}}), phaseRecord("ao-7", {{"B", 40, 200}})});
    for (const char* name : {"AO-7", "ISS"}) {
        load(name);
        EXPECT_EQ(schedule->modeRecordIndex, -1) << name;
        // "0" is the kind that stands for no schedule.
        EXPECT_EQ(schedule->modeKind.view(), "0") << name;
        EXPECT_FALSE(schedule->hasSchedule()) << name;
        EXPECT_TRUE(frontEnd.snapshots.empty()) << name;
    }
}

TEST_F(ModeScheduleTest, MissingFileLeavesNoScheduleAfterAnEarlierOne) {
    writeModeFile({phaseRecord("AO-7", {{"B", 40, 200}})});
    load("AO-7");
    // Without a schedule from the first load, the check after removing the file would prove
    // nothing.
    ASSERT_TRUE(schedule->hasSchedule());
    fs::remove(dir / "MODESAT.DTA");
    load("AO-7");
    EXPECT_FALSE(schedule->hasSchedule());
    EXPECT_TRUE(frontEnd.snapshots.empty());
}

TEST_F(ModeScheduleTest, FileOfFewerThanSevenRecordsEndsWithTheIoCode) {
    writeModeFile({phaseRecord("AO-7", {{"B", 40, 200}})}, 6);
    try {
        load("AO-7");
        FAIL() << "the program went on";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, pc::io::readPastEnd);
    }
}

TEST_F(ModeScheduleTest, TwoEntriesAfterFourLeaveTheOthersOutOfTheSummary) {
    writeModeFile(
        {phaseRecord("AO-7", {{"A", 10, 50}, {"B", 60, 90}, {"C", 100, 150}, {"D", 160, 200}}),
         phaseRecord("FO-29", {{"E", 20, 30}, {"F", 40, 50}})});
    load("AO-7");
    EXPECT_EQ(summary()[1], "A: 10-50  B: 60- 90  C:100-150  D:160-200");
    load("FO-29");
    EXPECT_EQ(summary()[1], "E: 20-30  F: 40- 50");
    // The range ends at 50, the end of the second entry, and not at 200 from the satellite loaded
    // before.
    EXPECT_EQ(summary()[2], "Modet vaihealueella:  20- 50");
}

TEST_F(ModeScheduleTest, CountsBeyondTheTablesAreCut) {
    auto phase = phaseRecord("AO-7", {{"A", 10, 50}});
    phase.phaseCount = 9;
    auto times = timeRecord("FO-29", "time", {{21, 22, "A"}});
    // 31000 still fits the 16-bit count but is far beyond the table, so it is cut to 30. The
    // summary then takes its last end from the unfilled 30th period, whose time 0 prints as "0. 1.
    // UTC 0000".
    times.timeCount = 31000;
    writeModeFile({phase, times});
    load("AO-7");
    EXPECT_EQ(schedule->phaseCount, 6);
    load("FO-29");
    EXPECT_EQ(schedule->timeCount, 30);
    EXPECT_EQ(summary()[0], "30 toimintajaksoa aikarajoissa: 21. 1.  UTC 0000 -  0. 1.  UTC 0000");
}

// --- summary ---

struct SummaryCase {
    // Becomes the suffix of the test name, so it may hold only letters and digits.
    const char* name;
    std::vector<std::tuple<std::string, int, int>> entries;
    const char* entryRow;
    const char* rangeRow;
};

class PhaseSummaryTest : public ModeScheduleTest,
                         public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(PhaseSummaryTest, EntriesAndRange) {
    writeModeFile({phaseRecord("AO-7", GetParam().entries)});
    load("AO-7");
    auto rows = summary();
    EXPECT_EQ(rows[0], "Moderajat:");
    EXPECT_EQ(rows[1], GetParam().entryRow);
    EXPECT_EQ(rows[2], GetParam().rangeRow);
}

// PERIGEE appears when a listed entry ends below the first start: 10 < 20 in the first case, 40 <
// 200 in FirstEntryWraps. With a first start of 0 no end can be below it, so 200-20 adds no
// PERIGEE. A later entry starting at 0 is left out altogether: its end 9 is below 10, yet the
// range stays 10-100.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhaseSummaryTest,
    ::testing::Values(SummaryCase{"ThroughPerigee",
                                  {{"A", 20, 99}, {"B", 100, 199}, {"C", 200, 10}},
                                  "A: 20-99  B:100-199  C:200- 10",
                                  "Modet vaihealueella:  20-PERIGEE- 10"},
                      // The wrap test compares the ends with the first entry's start only.
                      SummaryCase{"EndAboveFirstStart",
                                  {{"A", 0, 99}, {"C", 200, 20}},
                                  "A:  0-99  C:200- 20",
                                  "Modet vaihealueella:   0- 20"},
                      SummaryCase{"FirstEntryWraps",
                                  {{"Of", 200, 40}, {"B", 40, 200}},
                                  "Of:200-40  B: 40-200",
                                  "Modet vaihealueella: 200-PERIGEE-200"},
                      SummaryCase{"LaterStartZeroLeftOut",
                                  {{"A", 10, 50}, {"B", 0, 9}, {"C", 60, 100}},
                                  "A: 10-50  C: 60-100",
                                  "Modet vaihealueella:  10-100"},
                      SummaryCase{"FirstEndWidthTwo",
                                  {{"A", 5, 7}, {"B", 50, 70}, {"C", 100, 255}},
                                  "A:  5- 7  B: 50- 70  C:100-255",
                                  "Modet vaihealueella:   5-255"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ModeScheduleTest, TimeSummaryAndOtherKindsShowTheFirstStartAndLastEnd) {
    // 59.75 is 28 February 18:00, since January takes days 1 to 31. The summary joins the first
    // start, 21.0, with the last end and skips the times between; with no periods it prints no
    // dates.
    writeModeFile({timeRecord("AO-7", "time", {{21.0, 21.5, "B"}, {21.5, 59.75, "A"}}),
                   timeRecord("FO-29", "time", {}),
                   timeRecord("SO-50", "calen", {{32.5, 33, "J"}})});
    load("AO-7");
    EXPECT_EQ(summary()[0], " 2 toimintajaksoa aikarajoissa: 21. 1.  UTC 0000 - 28. 2.  UTC 1800");
    load("FO-29");
    EXPECT_EQ(summary()[0], " 0 toimintajaksoa aikarajoissa:");
    load("SO-50");
    EXPECT_EQ(schedule->timeCount, 1);
    EXPECT_EQ(summary()[0], " 1 toimintajaksoa aikarajoissa:  1. 2.  UTC 1200 -  2. 2.  UTC 0000");
}

TEST_F(ModeScheduleTest, SummaryIsClearedAfterThreeSeconds) {
    writeModeFile({phaseRecord("AO-7", {{"B", 40, 200}})});
    machine->display.gotoXY(1, 10);
    machine->display.write("map screen text");
    auto before = clock.elapsedMs();
    load("AO-7");
    EXPECT_EQ(clock.elapsedMs() - before, 3000);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(trimmed(base::cp437ToUtf8(machine->display.rowText(r))), "");
    EXPECT_TRUE(machine->display.screenContains("map screen text"));

    mapScreenOn = false;  // before the map screen: the whole screen goes
    load("AO-7");
    EXPECT_FALSE(machine->display.screenContains("map screen text"));
}

// --- pass header and current mode ---

TEST_F(ModeScheduleTest, PassHeaderOfEachKind) {
    using namespace base::literals;
    writeModeFile({phaseRecord("AO-7", {{"A", 20, 99}, {"C", 200, 10}}),
                   timeRecord("FO-29", "time", {{21, 22, "A"}}), timeRecord("SO-50", "x", {})});
    auto header = [&] {
        machine->display.gotoXY(1, 1);
        machine->display.write(std::string(80, ' '));
        schedule->showPassHeader("Modealue  "_cp, "Mode "_cp, "Transp. aikarajat"_cp);
        return trimmed(row1());
    };
    load("AO-7");
    EXPECT_EQ(header(), "Modealue   20-PERIGEE- 10     Mode");
    EXPECT_EQ(row1().substr(30, 5), "Mode ");
    load("FO-29");
    EXPECT_EQ(header(), "Transp. aikarajat");
    load("SO-50");
    EXPECT_EQ(header(), "Transp. aikarajat");
    load("ISS");
    EXPECT_EQ(header(), "");
}

struct PhaseCase {
    const char* name;
    double phase;
    const char* field;  // columns 35..54 of row 1
};

class CurrentPhaseTest : public ModeScheduleTest,
                         public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(CurrentPhaseTest, EntryContainingThePhase) {
    writeModeFile(
        {phaseRecord("AO-7", {{"A", 20, 99}, {"B", 100, 199}, {"C", 200, 10}, {"D", 0, 5}})});
    load("AO-7");
    machine->display.gotoXY(1, 1);
    // The '#' filling shows exactly which columns are written: a match fills ten from column 36,
    // while no match blanks 18 from column 35.
    machine->display.write(std::string(80, '#'));
    schedule->showCurrentMode(GetParam().phase);
    EXPECT_EQ(row1().substr(34, 20), GetParam().field);
}

// Both ends belong to an entry: 99 is still A and 100 is B. C wraps, so it holds phases from 200
// up and those down to 10. Phase 5 lies in both C and D, and the earlier entry wins. Phase 15
// falls in the gap between 10 and 20, so the field is blanked.
INSTANTIATE_TEST_SUITE_P(Cases, CurrentPhaseTest,
                         ::testing::Values(PhaseCase{"ThroughPerigee", 5, "#C  200- 10#########"},
                                           PhaseCase{"Middle", 150, "#B  100-199#########"},
                                           PhaseCase{"OnStart", 100, "#B  100-199#########"},
                                           PhaseCase{"OnEnd", 99, "#A   20- 99#########"},
                                           PhaseCase{"WrappedEnd", 10, "#C  200- 10#########"},
                                           PhaseCase{"FullOrbit", 256, "#C  200- 10#########"},
                                           PhaseCase{"NoEntry", 15, "                  ##"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ModeScheduleTest, PhaseFieldIsBlankedWithoutEntries) {
    writeModeFile({phaseRecord("AO-7", {})});
    load("AO-7");
    machine->display.gotoXY(1, 1);
    machine->display.write(std::string(80, '#'));
    schedule->showCurrentMode(0);
    // Starts one column earlier than the cases above, so a '#' on either side proves that the
    // blanking covers columns 35 to 52 and no more.
    EXPECT_EQ(row1().substr(33, 20), "#                  #");
}

struct TimeCase {
    const char* name;
    // Taken off the current time before the periods are searched: 386.25 - 365 = 21.25, which lies
    // in the first period.
    double yearOffsetDays;
    double currentTime;
    const char* field;  // columns 19..51 of row 1
};

class CurrentPeriodTest : public ModeScheduleTest,
                          public ::testing::WithParamInterface<TimeCase> {};

TEST_P(CurrentPeriodTest, PeriodContainingTheTime) {
    // The same periods under two kinds must give the same field, as only "phase" is treated
    // differently.
    writeModeFile({timeRecord("AO-7", "time", {{21.0, 21.5, "B"}, {21.5, 22.0, "A"}}),
                   timeRecord("FO-29", "mixed", {{21.0, 21.5, "B"}, {21.5, 22.0, "A"}})});
    for (const char* satellite : {"AO-7", "FO-29"}) {
        load(satellite);
        time.yearOffsetDays = GetParam().yearOffsetDays;
        time.currentTime = GetParam().currentTime;
        machine->display.gotoXY(1, 1);
        machine->display.write(std::string(80, '#'));
        schedule->showCurrentMode(0);
        EXPECT_EQ(row1().substr(18, 33), GetParam().field) << satellite;
        // Expected to be 1 for a match in either period and 0 for none, so it is not the period's
        // index. The first character of the expected field tells the two apart, being blank only
        // when nothing matches.
        EXPECT_EQ(schedule->currentModeStart, GetParam().field[0] == ' ' ? 0 : 1) << satellite;
    }
}

// Both ends count as inside, so 21.5 fits both periods and the first, B, wins. A match writes 31
// columns, leaving two '#', while 20.99 and 22.01 lie outside and blank 32.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentPeriodTest,
    ::testing::Values(TimeCase{"OnFirstStart", 0, 21.0, "21. 1. UTC 0000B21. 1. UTC 1200##"},
                      TimeCase{"OnSharedEndFirstWins", 0, 21.5,
                               "21. 1. UTC 0000B21. 1. UTC 1200##"},
                      TimeCase{"Second", 0, 21.75, "21. 1. UTC 1200A22. 1. UTC 0000##"},
                      TimeCase{"OnLastEnd", 0, 22.0, "21. 1. UTC 1200A22. 1. UTC 0000##"},
                      TimeCase{"EpochYearBefore", 365, 386.25, "21. 1. UTC 0000B21. 1. UTC 1200##"},
                      TimeCase{"AllPast", 0, 22.01, "                                #"},
                      TimeCase{"NotYet", 0, 20.99, "                                #"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
