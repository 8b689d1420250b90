/*
 * Runs the tracker's start-up on a simulated PC and checks what it leaves behind: screen rows,
 * colours, exit code and tracker state. A test first writes the configuration and station files
 * and queues its keys, then calls a runner, which builds a tracker and catches the ProgramExit
 * that ends it. Code 0 stands for a normal end, 100 for a file that is too short, and 124 for a
 * program still waiting for a key when the queued ones are used up. The tracker lives only inside
 * the runner, so state is copied into the fixture, while the screen is read from the machine
 * afterwards.
 */
#include <gtest/gtest.h>

#include "datafiles/PairRecord.hpp"
#include "shell/Startup.hpp"
#include "shell/Tracker.hpp"
#include "support/StationTest.hpp"
#include "support/TrackerConfigs.hpp"

namespace {

using ShellTest = testsupport::StationTest;

// The station configuration with values the information screen shows: the 40 ms pulse stands in
// row 7, pulseBeep brings row 10, and two turn times above zero select the text for both axes in
// row 13.
datafiles::TrackerConfig demoConfig() {
    datafiles::TrackerConfig c = testsupport::stationConfig();
    c.pulseLengthMs = 40;
    c.pulsePauseMs = 60;
    c.pulseBeep = true;
    c.azTurnSeconds = 90;
    c.elTurnSeconds = 45;
    return c;
}

class StartupTest : public ShellTest {
  protected:
    // Runs the start-up with the given parameters; returns the exit code.
    int run(std::vector<std::string> words, pc::Adapter adapter = pc::Adapter::Vga) {
        // The machine belongs to the fixture, not to this call, so row() and attrAt() can still
        // read its screen after the tracker is gone.
        auto& m = machine(adapter);
        shell::Tracker tracker(m, shell::takeParameters(words));
        trackerParam1.clear();
        try {
            tracker.runStartup();
        } catch (const pc::ProgramExit& e) {
            // Copied here because the tracker is destroyed when run() returns.
            trackerParam1 = tracker.params.param1;
            testStep = tracker.state.testStep;
            return e.code;
        }
        // Reached only if the start-up returns without ProgramExit. No test expects -1, so such a
        // run fails its exit code check.
        return -1;
    }
    std::string trackerParam1;
    // No test expects step -1, so it can't pass for an answer the start-up gave.
    int testStep = -1;
};

// With no files written, the start-up explains itself and ends normally. The colours are light red
// (0x0C) for the message and yellow (0x0E) for the advice below it.
TEST_F(StartupTest, MissingConfigurationShowsItsScreenAndEndsWithZero) {
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(row(8), "Tiedosto TRCFG.DTA puuttuu.");
    EXPECT_EQ(attrAt(1, 8), 0x0C);
    EXPECT_EQ(row(9), "");
    EXPECT_EQ(row(10), "Käytä ohjelmaa ASETO.EXE,jolla tallennataan joukko ohjelman tarvitsemia");
    EXPECT_EQ(row(13), "mapoikkeama, joka aiheuttaa antennien ohjauksen) jne.");
    EXPECT_EQ(attrAt(1, 10), 0x0E);
    EXPECT_EQ(machine().display.whereX(), 79);
    EXPECT_EQ(machine().display.whereY(), 24);
    ASSERT_EQ(machine().speaker.log().size(), 1u);
    EXPECT_EQ(machine().speaker.log()[0].frequencyHz, 0);  // the bell
}

// A file that exists but ends before the record is full counts as a read error, not as a missing
// file: code 100, and none of the 25 rows gets any text.
TEST_F(StartupTest, ShortConfigurationStopsWithTheIoCodeShowingNothing) {
    writeFile("TRCFG.DTA", std::vector<std::uint8_t>(38, 0));
    EXPECT_EQ(run({}), 100);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), "") << r;
}

// Checks the whole information screen in one run. The keys stop short of the one that would pass
// the tuning lines, so the screen is still standing when the run ends.
TEST_F(StartupTest, InformationScreenBannerAndTestQuestion) {
    writeConfig(demoConfig());
    writeStationFiles();
    keys("ke");               // go on from the station step, no test
    EXPECT_EQ(run({}), 124);  // waits at the tuning reference lines
    EXPECT_EQ(row(1),
              "* * * * * * * * * * * * * * * *  * ORBIKON *   * * * * * * * * * * * * * * * * *");
    // In an attribute the high digit is the background and the low digit the foreground. Column 34
    // holds the star that opens the title, so the three checks show the title block coloured apart
    // from the stars on both sides.
    EXPECT_EQ(attrAt(1, 1), 0x79);   // light blue on grey
    EXPECT_EQ(attrAt(34, 1), 0x1F);  // white on blue
    EXPECT_EQ(attrAt(80, 1), 0x79);
    EXPECT_EQ(row(2), "                               08.03.94  QQ0QQ");
    EXPECT_EQ(attrAt(32, 2), 0x0F);
    EXPECT_EQ(row(4), "       Antennien ohjaus QQ0AAA/QQ0BBB   Rigin taajuuden PC-ohjaus QQ0CC");
    EXPECT_EQ(row(6), "                      Antennien ohjauskynnys  3 astetta");
    EXPECT_EQ(row(7), "             Aikaero  2 H * Lpt1 * ohjauspulssi  40 ms * väri= 2");
    EXPECT_EQ(row(8),
              "               "
              " Up/Down-ohjauksessa Rx-alkuviritys 435.150 MHz");
    // Column 16 is the blank before "Up/Down": the coloured text starts with it, after 15 blanks
    // of indent.
    EXPECT_EQ(attrAt(16, 8), 0x0F);
    EXPECT_EQ(row(10), "            Antaa Rx-taajuuden ohjauspulsseja vastaavat äänimerkit");
    EXPECT_EQ(row(11), "     Tämä ohjelma kirjoittaa uuden .NXT-tiedoston satelliitin vaihtuessa");
    EXPECT_EQ(attrAt(6, 12), 0x0B);
    EXPECT_EQ(row(13), "                 AZ- ja EL-ohjausvalvonta. Ei ohjauslukitusta");
    EXPECT_EQ(attrAt(18, 13), 0x0C);
    EXPECT_EQ(attrAt(4, 17), 0x0A);
    EXPECT_EQ(row(18),
              "  Samanaikaisesti kuultavista  satelliiteista on prioriteetti ensin valitulla");
    EXPECT_EQ(row(19), "");
    // The same 435.15 MHz as in row 8, here with four decimals instead of three.
    EXPECT_EQ(row(22), "       Up/Down ohjaus: ohjauspulssien summa = 0 taajuudella  435.1500 MHz");
    EXPECT_EQ(row(23),
              "    PC-ohjaus: ohjauspulssien summa = 0 satelliitin alkuviritystaajuudella");
    EXPECT_EQ(attrAt(8, 22), 0x0E);
    // Declining the test leaves parameter 1 as it was given; accepting it turns it into "s", as
    // TestStepTest shows.
    EXPECT_EQ(trackerParam1, "");
    EXPECT_EQ(testStep, 0);
}

// What is typed at the step question, without the closing Enter, the step that must result, and
// whether the answer brings up the limit message.
struct StepCase {
    const char* typed;
    int testStep;
    bool limitMessage;
};

class TestStepTest : public StartupTest, public ::testing::WithParamInterface<StepCase> {};

// The first "k" goes on from the station step and the second says yes to the test; the typed
// answer and Enter follow. Parameter 1 must end as "s" although the run was given no words.
TEST_P(TestStepTest, AnswerGivesStep) {
    writeConfig(demoConfig());
    writeStationFiles();
    keys(std::string("kk") + GetParam().typed + "\r");
    EXPECT_EQ(run({}), 124);
    EXPECT_EQ(testStep, GetParam().testStep);
    EXPECT_EQ(trackerParam1, "s");
    // The limit message is overwritten by the reference lines, which follow in
    // its colour; its 3 s show in the clock.
    EXPECT_EQ(attrAt(8, 22), GetParam().limitMessage ? 0x0B : 0x0E);
    EXPECT_GE(clock.elapsedMs(), GetParam().limitMessage ? 5000 : 2000);
}

// The sign is dropped (-20 gives 20), and so is a small fraction (0.4 gives 0). 75 is brought down
// to 59 with the message, while 59.4 becomes 59 without it. "abc" is not taken, and the 7 typed
// after it counts. An Enter with nothing typed, or a backspace with nothing to delete, does not
// spoil the 12 that follows.
INSTANTIATE_TEST_SUITE_P(Steps, TestStepTest,
                         ::testing::Values(StepCase{"0.4", 0, false}, StepCase{"-20", 20, false},
                                           StepCase{"75", 59, true}, StepCase{"59.4", 59, false},
                                           StepCase{"abc\r7", 7, false},
                                           StepCase{"\r\b12", 12, false}));

// "k" passes the station step; "x" and "q" are no answers, so the question still stands in row 19.
// After a valid "e" that row is empty, as the information screen test checks.
TEST_F(StartupTest, TestQuestionRepeatsUntilKOrE) {
    writeConfig(demoConfig());
    writeStationFiles();
    keys("kxq");
    EXPECT_EQ(run({}), 124);
    EXPECT_EQ(row(19), "                            Ohjelman testaus k/e ?");
}

// Command line words, and whether they make the start-up skip the information screen.
struct QuickCase {
    std::vector<std::string> words;
    bool quick;
};

class QuickStartTest : public StartupTest, public ::testing::WithParamInterface<QuickCase> {};

TEST_P(QuickStartTest, OnlyLowerCaseKSEAreQuick) {
    writeConfig(demoConfig());
    writeStationFiles();
    // The blank is for the full start-up: it passes the tuning lines, so that those runs too get
    // as far as the satellite choice.
    keys("ke ");
    int code = run(GetParam().words);
    bool bannerShown = row(1).find("ORBIKON") != std::string::npos;
    if (GetParam().quick) {
        // Straight through to the satellite choice, which waits for its answer.
        EXPECT_EQ(code, 124);
        EXPECT_FALSE(bannerShown);
        EXPECT_EQ(row(4), "");
    } else {
        EXPECT_EQ(code, 124);
        EXPECT_EQ(row(1), "");  // cleared after the start-up
    }
}

// The match is exact. "K" fails because of its case, and "kk" because parameter 1 may hold two
// letters and only a single one counts.
INSTANTIATE_TEST_SUITE_P(Params, QuickStartTest,
                         ::testing::Values(QuickCase{{"s"}, true}, QuickCase{{"k"}, true},
                                           QuickCase{{"e"}, true}, QuickCase{{"K"}, false},
                                           QuickCase{{"kk"}, false}, QuickCase{{}, false}));

// The number after a satellite's name in the list is what the user types to choose it, as in the
// "1" of the "e1" that other tests queue.
TEST_F(StartupTest, QuickStartClearsTheScreenForTheSatelliteChoice) {
    writeConfig(demoConfig());
    writeStationFiles();
    EXPECT_EQ(run({"s"}), 124);  // waits at the two-satellite question
    EXPECT_EQ(trackerParam1, "s");
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(row(3), "Tiedostossa \"RADAT.SAT\" on seuraavien satelliittien ratatiedot:");
    EXPECT_EQ(row(5), "           ISS *  1");
    EXPECT_EQ(row(7), "Kahden satelliitin vuorottelu seurannassa k/e ?");
}

// The keys are used strictly in the order queued, so each must match the step that reads it.
// Without the "x", the rotator check's poll would swallow the "e" that answers the two-satellite
// question.
TEST_F(StartupTest, FullStartUpGoesOnToTheSatelliteChoiceAndF10EndsTracking) {
    writeConfig(demoConfig());
    writeStationFiles();
    keys("ke ");   // go on, no test, any key after the tuning lines
    keys("x");     // read and passed over by the rotator check's poll
    keys("e1\r");  // one satellite, number 1
    // F10 has no character and goes in as an extended key, behind the typed ones, so it is read
    // once tracking runs.
    machine().keyboard.pushExtended(pc::scan::F10);
    EXPECT_EQ(run({}), 0);
    EXPECT_FALSE(machine().display.graphicsOpen());
    EXPECT_EQ(machine().display.whereY(), 24);
}

class RefusalTest : public StartupTest, public ::testing::WithParamInterface<pc::Adapter> {};

// The refusal comes even with the quick start "s" and counts as a normal end. The three adapters
// get the same screen, so the advice for HERCULES also shows on the others.
TEST_P(RefusalTest, OtherAdaptersAreRefused) {
    writeConfig(demoConfig());
    writeStationFiles();
    EXPECT_EQ(run({"s"}, GetParam()), 0);
    EXPECT_EQ(row(5), "     Ohjelma ei ole pystynyt tunnistamaan mikrosi grafiikkaa.");
    EXPECT_EQ(row(7), "    Tämä ohjelma ei valitettavasti toimi  nyt käyttämälläsi mikrolla.");
    EXPECT_EQ(row(10), "    jelmaa ZOVEVA.EXE, jos mikron grafiikka on HERCULES");
    EXPECT_EQ(machine().display.whereX(), 79);
}

INSTANTIATE_TEST_SUITE_P(Adapters, RefusalTest,
                         ::testing::Values(pc::Adapter::Ega, pc::Adapter::Hercules,
                                           pc::Adapter::None));

// Any key turns page 1, and on page 2 a key other than "e" starts the help again, so this run ends
// waiting on page 1. The 69 blanks put "jatkuu ..." at column 70.
TEST_F(StartupTest, HelpPagesRepeatUntilE) {
    writeConfig(demoConfig());
    writeStationFiles();
    keys(" x");  // page 1 -> page 2, "x" shows the help again
    EXPECT_EQ(run({"?"}), 124);
    // Waiting on page 1 again; its 25 lines and a line end scrolled the screen by one.
    EXPECT_EQ(row(23), "    voidaan valita mikä hyvänsä satelliittipari tiedostosta SATSEL.DTA.");
    EXPECT_EQ(row(24), std::string(69, ' ') + "jatkuu ...");
    EXPECT_EQ(attrAt(1, 2), 0x0B);
}

// Two runs: the first stops at the question on page 2, the second answers it. Unlike the quick
// start letters, the answer is also taken in upper case.
TEST_F(StartupTest, HelpSecondPageAndThenTheStartUp) {
    writeConfig(demoConfig());
    writeStationFiles();
    keys(" ");
    EXPECT_EQ(run({"?"}), 124);
    EXPECT_EQ(row(3), "D.  Voit antaa edellämainitujen  parametrien lisäksi merkin  [3]  kohdalle");
    EXPECT_EQ(row(21), "Ohjelman käyttöohjeet luettavissa, jollei paramterejä käytetä.");
    EXPECT_EQ(row(23), "Toisto k/e ?");
    EXPECT_EQ(attrAt(1, 21), 0x0B);

    // Here pc is a member of the fixture, not the namespace of that name. It is reset so that the
    // second run does not go on with the first one's machine.
    pc.reset();
    keys(" Eke");
    EXPECT_EQ(run({"?"}), 124);  // "E" ends the help; the start-up waits at its reference lines
    EXPECT_NE(row(1).find("ORBIKON"), std::string::npos);
}

// Turn times and lock flags of the two axes, with the text expected in row 13 and the column,
// counted from 1, where it starts. Column 0 means the row stays empty.
struct SupervisionCase {
    double az, el;
    bool azLock, elLock;
    int column;
    const char* text;
};

// A turn time of 0 switches off an axis's supervision, and its lock flag then no longer counts:
// with 90 and 0, a lock set only for EL still reads "ei lukitusta". A negative time on either axis
// leaves the whole row blank.
const SupervisionCase supervisionCases[] = {
    SupervisionCase{90, 45, true, true, 9,
                    "AZ- ja EL-ohjausvalvonta. AZ- ja EL-ohjauslukitus, poisto <F8>"},
    SupervisionCase{90, 45, true, false, 12,
                    "AZ- ja EL-ohjausvalvonta.  AZ-ohjauslukitus, poisto <F8>"},
    SupervisionCase{90, 45, false, true, 12,
                    "AZ- ja EL-ohjausvalvonta.  EL-ohjauslukitus, poisto <F8>"},
    SupervisionCase{90, 45, false, false, 18, "AZ- ja EL-ohjausvalvonta. Ei ohjauslukitusta"},
    SupervisionCase{90, 0, true, false, 16, "AZ-ohjausvalvonta. AZ-ohjauslukitus, poisto <F8>"},
    SupervisionCase{90, 0, false, true, 24, "AZ-ohjausvalvonta, ei lukitusta"},
    SupervisionCase{0, 45, false, true, 16, "EL-ohjausvalvonta. EL-ohjauslukitus, poisto <F8>"},
    SupervisionCase{0, 45, true, false, 24, "EL-ohjausvalvonta, ei lukitusta"},
    SupervisionCase{0, 0, true, true, 26, "Ei antennien ohjausvalvontaa"},
    SupervisionCase{-5, 45, false, false, 0, ""},
    SupervisionCase{90, -1, false, false, 0, ""}};

class InformationRowTest : public StartupTest,
                           public ::testing::WithParamInterface<SupervisionCase> {};

TEST_P(InformationRowTest, RowThirteenOnTheScreen) {
    const auto& c = GetParam();
    auto config = demoConfig();
    config.azTurnSeconds = c.az;
    config.elTurnSeconds = c.el;
    config.azLock = c.azLock;
    config.elLock = c.elLock;
    writeConfig(config);
    writeStationFiles();
    keys("ke");
    EXPECT_EQ(run({}), 124);
    // Must return before the indent is worked out: column 0 would give -1, which as a size_t is a
    // huge string length.
    if (c.column == 0) {
        EXPECT_EQ(row(13), "");
        return;
    }
    EXPECT_EQ(row(13), std::string(static_cast<std::size_t>(c.column - 1), ' ') + c.text);
    EXPECT_EQ(attrAt(c.column, 13), 0x0C);
}

INSTANTIATE_TEST_SUITE_P(Variants, InformationRowTest, ::testing::ValuesIn(supervisionCases));

// Words as typed and the three parameters and pair number they must become; pair 0 stands for no
// usable number.
struct ParamCase {
    std::vector<std::string> words;
    const char* p1;
    const char* p2;
    const char* p3;
    int pair;
};

class ParametersTest : public ::testing::TestWithParam<ParamCase> {};

// param2Saved must start out equal to the lower-cased param2, not to the word as typed.
TEST_P(ParametersTest, Normalised) {
    const auto& c = GetParam();
    auto p = shell::takeParameters(c.words);
    EXPECT_EQ(p.param1, c.p1);
    EXPECT_EQ(p.param2, c.p2);
    EXPECT_EQ(p.param2Saved, c.p2);
    EXPECT_EQ(p.param3, c.p3);
    EXPECT_EQ(p.pairNumber, c.pair);
}

// Words are cut to two characters before the number is read, so "123" gives "12" and pair 12. "a1"
// is no number and gives 0, while "-2" is passed on as -2; keeping to the allowed pairs is left to
// the start-up.
INSTANTIATE_TEST_SUITE_P(Words, ParametersTest,
                         ::testing::Values(ParamCase{{}, "", "", "", 0},
                                           ParamCase{{"s", "R", "3"}, "s", "r", "3", 3},
                                           ParamCase{{"k", "X"}, "k", "x", "", 0},
                                           ParamCase{{"kkk", "rx", "123"}, "kk", "rx", "12", 12},
                                           ParamCase{{"e", "q", "a1"}, "e", "q", "a1", 0},
                                           ParamCase{{"s", "x", "-2"}, "s", "x", "-2", -2}));

}  // namespace

namespace {

// Follows parameter 3 into SATSEL.DTA and checks the names the tracker holds at the end, both the
// pair in use and the start pair kept beside it.
class StartPairTest : public StartupTest {
  protected:
    // Records count from 0, so record n holds SATnA and SATnB and parameter "3" finds SAT3A.
    // Record 5 gets no second name, for the test of an incomplete pair.
    void writePairs(int records) {
        std::vector<std::uint8_t> bytes;
        for (int n = 0; n < records; ++n) {
            datafiles::PairRecord r;
            r.pairNo = static_cast<std::int16_t>(n);
            r.pairName1.assign("SAT" + std::to_string(n) + "A");
            if (n != 5) r.pairName2.assign("SAT" + std::to_string(n) + "B");
            auto b = r.encode();
            bytes.insert(bytes.end(), b.begin(), b.end());
        }
        writeFile("SATSEL.DTA", bytes);
    }
    datafiles::PString<13> sat1, sat2, start1, start2;
    // The queued "x" and F10 suit a run that goes straight to tracking, which then ends with 0. If
    // no pair is found, the choice by hand comes instead and the run ends with 124, so the code
    // tells the two apart.
    int runPair(std::vector<std::string> words) {
        shell::Tracker tracker(machine(), shell::takeParameters(words));
        keys("x");  // read and passed over by the rotator check's poll
        machine().keyboard.pushExtended(pc::scan::F10);
        try {
            tracker.runStartup();
        } catch (const pc::ProgramExit& e) {
            sat1 = tracker.state.pairSat1;
            sat2 = tracker.state.pairSat2;
            start1 = tracker.state.startPairSat1;
            start2 = tracker.state.startPairSat2;
            return e.code;
        }
        return -1;
    }
};

TEST_F(StartPairTest, ParameterThreeNamesTheStartPair) {
    writeConfig(demoConfig());
    writeStationFiles();
    writePairs(26);
    EXPECT_EQ(runPair({"s", "", "3"}), 0);
    EXPECT_EQ(sat1.str(), "SAT3A");
    EXPECT_EQ(sat2.str(), "SAT3B");
}

// One name is enough to start: code 0 shows that tracking began without the choice by hand.
TEST_F(StartPairTest, IncompletePairKeepsSatelliteOne) {
    writeConfig(demoConfig());
    writeStationFiles();
    writePairs(26);
    EXPECT_EQ(runPair({"s", "", "5"}), 0);
    EXPECT_EQ(sat1.str(), "SAT5A");
    EXPECT_TRUE(sat2.empty());
}

// The names are read and stored as the start pair first; "x" then empties only the pair in use.
TEST_F(StartPairTest, XEmptiesThePairButKeepsItForF7) {
    writeConfig(demoConfig());
    writeStationFiles();
    writePairs(26);
    EXPECT_EQ(runPair({"s", "x", "3"}), 124);  // the choice by hand waits for its answer
    EXPECT_TRUE(sat1.empty());
    EXPECT_EQ(start1.str(), "SAT3A");
    EXPECT_EQ(start2.str(), "SAT3B");
}

// With three records the last is number 2. Reading 25 would run past the end and give 100, so 124
// shows that the file was not read for it.
TEST_F(StartPairTest, PairsOutsideOneToTwentyFourAreNotRead) {
    writeConfig(demoConfig());
    writeStationFiles();
    writePairs(3);                             // reading record 25 or 0 would stop the program
    EXPECT_EQ(runPair({"s", "", "25"}), 124);  // the choice by hand
    EXPECT_TRUE(sat1.empty());
    EXPECT_EQ(runPair({"s", "", "0"}), 124);
}

// The order matters: the first run needs SATSEL.DTA to be absent, and writePairs() then creates it
// with records 0 to 2, too few for pair 4.
TEST_F(StartPairTest, ShortFileStopsAndMissingFileIsSilent) {
    writeConfig(demoConfig());
    writeStationFiles();
    EXPECT_EQ(runPair({"s", "", "4"}), 124);  // no SATSEL.DTA: the choice by hand
    EXPECT_TRUE(sat1.empty());
    writePairs(3);
    EXPECT_EQ(runPair({"s", "", "4"}), 100);
}

}  // namespace

namespace {

// The PC clock of a run is kept on the zone TRCFG.DTA names.
class ZoneRecordingClock final : public pc::Clock {
  public:
    // Time itself comes from the inner virtual clock; only the zone call is kept here, for the
    // test to look at.
    pc::DateTime now() override { return inner.now(); }
    std::int64_t elapsedMs() const override { return inner.elapsedMs(); }
    void sleep(int ms) override { inner.sleep(ms); }
    bool isVirtual() const override { return true; }
    void setZoneHours(int hours) override { zoneHours = hours; }

    pc::VirtualClock inner{*pc::parseDateTime("2018-01-21 12:00:00")};
    // Outside the range of real zones, so a value of 2 can only have come from setZoneHours().
    int zoneHours = -99;
};

// Builds its own machine, because run() gives no way to pass another clock, and so must attach the
// printer port itself. No keys are queued: the zone has to be set before the start-up ends for
// want of one.
TEST_F(StartupTest, PcClockTakesTheZoneOfTheConfiguration) {
    writeConfig(demoConfig());  // clockOffsetHours 2
    writeStationFiles();
    ZoneRecordingClock pcClock;
    pc::Machine m(pcClock, frontEnd, pc::FileSystem(dir));
    lpt1.attachTo(m.ports);
    shell::Tracker tracker(m, shell::takeParameters({"k"}));
    EXPECT_THROW(tracker.runStartup(), pc::ProgramExit);
    EXPECT_EQ(pcClock.zoneHours, 2);
}

}  // namespace
