/*
 * Runs the whole tracker on a virtual clock and checks which poll acts on which key, what the
 * screen shows and when the tracker changes satellite. A cycle test first writes its station files
 * and queues the start keys, then hooks into the front end, and calls run() last. The hooks are
 * called while the tracker runs: they count pumps, note state and push keys when a condition
 * holds. What the end of the program clears, such as screen text, has to be copied inside a hook;
 * the tracker's state is read through tracked afterwards. The key table tests at the top need no
 * tracker.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "datafiles/FrequencyRecord.hpp"
#include "shell/CycleFixture.hpp"
#include "shell/KeyTable.hpp"

namespace {

using shell::KeyCommand;
using testing_shell::CycleTest;
namespace scan = pc::scan;

// The name becomes the last part of the test's name, so it must be unique and hold only letters,
// digits and underscores. Those ending in _left are keys that the given poll must not act on.
struct KeyCase {
    const char* name;
    int poll;
    std::uint8_t scanCode;
    KeyCommand command;
};

class KeyTableTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTableTest, PollActsOnlyOnItsKeys) {
    EXPECT_EQ(shell::keyCommand(GetParam().poll, GetParam().scanCode), GetParam().command);
}

// F4 and F10 act at all three polls and F1 at polls 1 and 3. For the other function keys the table
// gives the one poll where they act and one or two where they do not.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(KeyCase{"F1_poll1", 1, scan::F1, KeyCommand::PointingCorrection},
                      KeyCase{"F1_poll2_left", 2, scan::F1, KeyCommand::None},
                      KeyCase{"F1_poll3", 3, scan::F1, KeyCommand::PointingCorrection},
                      KeyCase{"F2_poll1", 1, scan::F2, KeyCommand::BeepsFaster},
                      KeyCase{"F2_poll3_left", 3, scan::F2, KeyCommand::None},
                      KeyCase{"F3_poll1", 1, scan::F3, KeyCommand::BeepsSlower},
                      KeyCase{"F3_poll2_left", 2, scan::F3, KeyCommand::None},
                      KeyCase{"F4_poll1", 1, scan::F4, KeyCommand::ClearCalibration},
                      KeyCase{"F4_poll2", 2, scan::F4, KeyCommand::ClearCalibration},
                      KeyCase{"F4_poll3", 3, scan::F4, KeyCommand::ClearCalibration},
                      KeyCase{"F5_poll1_left", 1, scan::F5, KeyCommand::None},
                      KeyCase{"F5_poll2", 2, scan::F5, KeyCommand::SingleChoice},
                      KeyCase{"F5_poll3_left", 3, scan::F5, KeyCommand::None},
                      KeyCase{"F6_poll2", 2, scan::F6, KeyCommand::PairBrowser},
                      KeyCase{"F6_poll1_left", 1, scan::F6, KeyCommand::None},
                      KeyCase{"F7_poll2", 2, scan::F7, KeyCommand::StartPair},
                      KeyCase{"F7_poll3_left", 3, scan::F7, KeyCommand::None},
                      KeyCase{"F8_poll1", 1, scan::F8, KeyCommand::ReleaseSupervision},
                      KeyCase{"F8_poll2_left", 2, scan::F8, KeyCommand::None},
                      KeyCase{"F9_poll1", 1, scan::F9, KeyCommand::TableViewer},
                      KeyCase{"F9_poll2_left", 2, scan::F9, KeyCommand::None},
                      KeyCase{"F10_poll1", 1, scan::F10, KeyCommand::End},
                      KeyCase{"F10_poll2", 2, scan::F10, KeyCommand::End},
                      KeyCase{"F10_poll3", 3, scan::F10, KeyCommand::End},
                      KeyCase{"Up_poll1_nothing", 1, scan::Up, KeyCommand::None}),
    [](const auto& p) { return std::string(p.param.name); });

// A key another poll acts on stays in the buffer for it; one that no poll acts
// on is dropped by the first look.
TEST(KeyBuffer, PollTakesItsOwnKeysAndThoseNoPollActsOn) {
    // A command of None does not tell whether the key is taken: F1 at poll 2 gives None and stays
    // in the buffer, while the Up key gives None and is removed. That is why pollTakes is checked
    // apart from keyCommand.
    struct Case {
        int poll;
        std::uint8_t scanCode;
        bool taken;
    };
    for (const auto [poll, scanCode, taken] :
         {Case{1, scan::F5, false}, Case{2, scan::F5, true}, Case{3, scan::F5, false},
          Case{1, scan::F9, true}, Case{2, scan::F9, false}, Case{3, scan::F9, false},
          Case{2, scan::F1, false}, Case{3, scan::F1, true}, Case{3, scan::F10, true},
          Case{1, scan::F4, true}, Case{3, scan::Up, true}})
        EXPECT_EQ(shell::pollTakes(poll, scanCode), taken) << poll << " " << int(scanCode);
}

class TrackingCycleTest : public CycleTest {
  protected:
    // ISS alone, chosen as the single satellite of a quick start.
    void singleIss() {
        // Two satellites are on file though one is followed, so F5 has a real choice to offer and
        // a change of satellite would be noticed.
        writeStation({orbit_test::referenceRecord("ISS"), orbit_test::referenceRecord("AO-91")});
        // A start with e is followed by one number; the starts with k further down take two.
        keys("e1\r");
    }
};

TEST_F(TrackingCycleTest, SearchShowsQrxThenTheFoundPassIsTracked) {
    singleIss();
    std::string duringSearch;
    int searchPasses = 0;
    frontEnd.observe = [&](shell::Tracker& t, pc::Pump why) {
        // The counter moves only on polls during a search, and the test for exactly 10 takes a
        // single sample, well after the search has begun.
        if (searching(t) && why == pc::Pump::Poll && ++searchPasses == 10) duringSearch = row(1);
    };
    whenKey([&](shell::Tracker& t) { return tracking(t); }, scan::F10);
    EXPECT_EQ(run(), 0);
    EXPECT_NE(duringSearch.find("QRX !"), std::string::npos) << duringSearch;
    // F10 from a tracking pass: text mode, cleared, the cursor at (1,24).
    EXPECT_FALSE(machine().display.graphicsOpen());
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(machine().display.whereX(), 1);
    EXPECT_EQ(machine().display.whereY(), 24);
    // The first search found the ISS's pass of 19:06 UTC.
    EXPECT_EQ(tracked->passSearch.slots[0].aosHhmm, 1906);
    EXPECT_TRUE(std::filesystem::exists(dir / "ISS.NXT"));
}

TEST_F(TrackingCycleTest, TrackingPassWritesPanelBoxAndAnnouncements) {
    singleIss();
    std::vector<std::string> screen;
    // Counted inside the step's condition, and only when tracking(t) holds, because && stops at
    // the first false operand.
    int passes = 0;
    // The second tracking pass: the first one's fixed lines cover the arrow.
    frontEnd.steps.push_back({[&](shell::Tracker& t) { return tracking(t) && ++passes == 2; },
                              [&](pc::Machine& m) {
                                  // The rows are copied before F10 is pushed, since the end of the
                                  // program clears the screen. Row r lands at index r - 1, so
                                  // screen[13] below is row 14.
                                  for (int r = 1; r <= 25; ++r) screen.push_back(row(r));
                                  m.keyboard.pushExtended(scan::F10);
                              }});
    EXPECT_EQ(run(), 0);
    // An ASSERT, because the lines below index into the vector and must not run if the step never
    // fired.
    ASSERT_EQ(screen.size(), 25u);
    EXPECT_EQ(screen[0].substr(0, 24), "AOS: UTC 1906 21.01.    ");
    EXPECT_NE(screen[0].find("LOS: UTC 1913 21.01."), std::string::npos);
    EXPECT_EQ(screen[1].substr(0, 21), "Etaisyys maapallosta ");
    EXPECT_NE(screen[2].find("21.01.18  Vaihe"), std::string::npos);
    EXPECT_EQ(screen[13].substr(0, 10), "     1.  9");
    // The 7 minutes agree with the top row, AOS 1906 to LOS 1913.
    EXPECT_EQ(screen[14], "        QSO   7 min");
    EXPECT_EQ(screen[22].substr(0, 11), "     1. ISS");
}

TEST_F(TrackingCycleTest, F10EndsASearch) {
    singleIss();
    // The search has not finished here, and the program must still leave the screen as it does
    // from a tracking pass: text mode, cursor on row 24.
    whenKey([](shell::Tracker& t) { return searching(t); }, scan::F10);
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(machine().display.graphicsOpen());
    EXPECT_EQ(machine().display.whereY(), 24);
}

// A key stays in the buffer until the poll that acts on it reads it: F5 typed
// while "QRX !" is shown waits for the first tracking pass's poll 2.
TEST_F(TrackingCycleTest, F5DuringASearchIsAnsweredByTheFirstTrackingPass) {
    singleIss();
    int trackingPasses = 0;
    // Stays -1 until the announcement is seen, then keeps the count from that moment; the test for
    // a negative value stops later delays from overwriting it.
    int answeredInPass = -1;
    frontEnd.observe = [&](shell::Tracker& t, pc::Pump why) {
        // This counts pumps at which tracking(t) holds, not whole passes. The expected 0 means the
        // announcement came before the first such pump.
        if (tracking(t)) ++trackingPasses;
        if (answeredInPass < 0 && why == pc::Pump::Delay &&
            t.machine.display.screenContains("Ei satelliittien vuorottelua"))
            answeredInPass = trackingPasses;
    };
    whenKey([](shell::Tracker& t) { return searching(t); }, scan::F5);
    // No answer is queued for the question that F5 leads to, so the run ends with 124 and the
    // question is still on the screen for the row checks.
    EXPECT_EQ(run(), 124);
    EXPECT_EQ(answeredInPass, 0);
    EXPECT_EQ(row(3), "Valitaan satelliitti * no (tai kierratys 0) ?");
    EXPECT_EQ(row(1), "           ISS *  1         AO-91 *  2");
    EXPECT_FALSE(tracked->state.twoSatMode);
    EXPECT_EQ(tracked->state.stateLetter, 's');
}

// F5 (poll 2) and F9 (poll 1) pressed at random moments of real-time tracking,
// whichever poll comes next: every press is answered, within one pass.
TEST_F(TrackingCycleTest, EveryPressAtARandomMomentIsAnsweredWithinOnePass) {
    singleIss();
    // The fixed seed gives the same moments on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(20180121);
    std::uniform_int_distribution<int> looksUntilPress(0, 40);
    int countdown = looksUntilPress(random);
    // clockReadsWaiting is -1 while no press is pending. From a press on it counts the clock
    // readings until the answer, and as a real-time pass reads the clock, this measures the delay
    // in passes.
    int presses = 0, answers = 0, clockReadsWaiting = -1, slowest = 0;
    frontEnd.observe = [&](shell::Tracker& t, pc::Pump why) {
        auto& m = t.machine;
        const bool inTracking =
            t.worldMap.mapScreenOn && t.passSearch.marksEnabled && t.passSearch.losFound;
        // A pending press is followed up first and no new one is made meanwhile, so each answer
        // belongs to exactly one press.
        if (clockReadsWaiting >= 0) {
            if (why == pc::Pump::ClockRead) ++clockReadsWaiting;
            if (why == pc::Pump::Delay &&
                (m.display.screenContains("Ei satelliittien vuorottelua") ||
                 m.display.screenContains("Ei Seurantatiedostoja *.LOC"))) {
                // Either announcement counts as the answer, F5's about alternation or F9's about
                // missing *.LOC files. A new countdown is drawn only now.
                ++answers;
                slowest = std::max(slowest, clockReadsWaiting);
                clockReadsWaiting = -1;
                countdown = looksUntilPress(random);
            }
        } else if (presses < 20 && inTracking && m.keyboard.empty() && countdown-- == 0) {
            // Even presses are F5 and odd ones F9, ten of each. The countdown falls only at pumps
            // where tracking is on and the buffer is empty: a drawn 3 is looked at as 3, 2, 1, 0,
            // so the key goes in at the fourth such pump.
            m.keyboard.pushExtended(presses % 2 == 0 ? scan::F5 : scan::F9);
            ++presses;
            clockReadsWaiting = 0;
        }
        // After F5 the choice: the ISS again.
        if (why == pc::Pump::KeyWait && m.keyboard.empty() &&
            m.display.screenContains("kierratys 0"))
            keys("1\r");
        // The check for an empty buffer keeps further F10s from being queued while the first is
        // still unread.
        if (answers == 20 && inTracking && m.keyboard.empty()) m.keyboard.pushExtended(scan::F10);
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(presses, 20);
    EXPECT_EQ(answers, 20);
    // At most one clock reading may lie between a press and its announcement.
    EXPECT_LE(slowest, 1);
}

TEST_F(TrackingCycleTest, F5AnnouncesSingleModeForTwoSeconds) {
    singleIss();
    // Both stay -1 until their moment comes. If the prompt never appeared, or appeared before the
    // press, the difference below would be too small and the test would fail.
    std::int64_t pressedAt = -1, promptAt = -1;
    bool announced = false;
    frontEnd.observe = [&](shell::Tracker& t, pc::Pump why) {
        if (why == pc::Pump::Delay &&
            t.machine.display.screenContains("Ei satelliittien vuorottelua"))
            announced = true;
        // The first sighting is kept; the prompt stays on the screen, so without the guard later
        // pumps would move the time on.
        if (promptAt < 0 && t.machine.display.screenContains("kierratys 0"))
            promptAt = clock.elapsedMs();
    };
    frontEnd.steps.push_back({[&](shell::Tracker& t) { return atPoll2(t); },
                              [&](pc::Machine& m) {
                                  pressedAt = clock.elapsedMs();
                                  m.keyboard.pushExtended(scan::F5);
                              }});
    EXPECT_EQ(run(), 124);
    EXPECT_TRUE(announced);
    EXPECT_GE(promptAt - pressedAt, 2000);
}

TEST_F(TrackingCycleTest, F7WithoutParameterThreeDoesNothing) {
    singleIss();
    int trackingPasses = 0;
    frontEnd.observe = [&](shell::Tracker& t, pc::Pump) {
        if (tracking(t)) ++trackingPasses;
    };
    whenKey([&](shell::Tracker& t) { return atPoll2(t); }, scan::F7);
    // F10 waits for more than 20 pumps of tracking, which gives a wrong effect of F7 time to show
    // before the state is read.
    whenKey([&](shell::Tracker&) { return trackingPasses > 20; }, scan::F10);
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(tracked->state.twoSatMode);
    EXPECT_EQ(tracked->state.currentSat.str(), "ISS");
}

TEST_F(TrackingCycleTest, F7ReturnsToTheStartPairAndStartsTheTimeFromTheClock) {
    writeStation({orbit_test::referenceRecord("ISS"), orbit_test::referenceRecord("AO-91")});
    // Record 0 is left empty so that the pair stands in record 1, the number given as the third
    // parameter to run() below.
    writePairs({{"", ""}, {"ISS", "AO-91"}});
    // The run starts on AO-91 alone, so two-satellite mode at the end can only come from F7.
    keys("e2\r");  // chosen by hand: "x" set the pair aside
    bool pressed = false;
    frontEnd.steps.push_back({[&](shell::Tracker& t) { return tracking(t); },
                              [&](pc::Machine& m) {
                                  // With a letter already in stateLetter, the 0 found later shows
                                  // that F7 cleared it and not that it was never set.
                                  m.keyboard.push('s');  // a typed letter lands in stateLetter
                              }});
    frontEnd.steps.push_back({[&](shell::Tracker& t) { return atPoll2(t); },
                              [&](pc::Machine& m) {
                                  m.keyboard.pushExtended(scan::F7);
                                  pressed = true;
                              }});
    // The set-up after F7 reads the clock (startTrackingTime) with stateLetter 0.
    std::uint8_t letterAtSetUp = 'x';
    // The x means that no sample has been taken. The first clock reading after F7 in two-satellite
    // mode replaces it, and later readings are ignored.
    frontEnd.observe = [&](shell::Tracker& t, pc::Pump why) {
        if (pressed && why == pc::Pump::ClockRead && t.state.twoSatMode && letterAtSetUp == 'x')
            letterAtSetUp = t.state.stateLetter;
    };
    // The condition asks for two-satellite mode, so F10 cannot end the run on the single-satellite
    // tracking before F7 has worked.
    whenKey([&](shell::Tracker& t) { return pressed && t.state.twoSatMode && tracking(t); },
            scan::F10);
    EXPECT_EQ(run({"s", "x", "1"}), 0);
    EXPECT_TRUE(tracked->state.twoSatMode);
    EXPECT_EQ(tracked->state.sat1Name.str(), "ISS");
    EXPECT_EQ(tracked->state.sat2Name.str(), "AO-91");
    EXPECT_EQ(letterAtSetUp, 0);
}

TEST_F(TrackingCycleTest, F9ShowsTheViewerAndDrawsTheMapScreenAgain) {
    singleIss();
    int trackLastBefore = -1;
    bool viewerShown = false;
    int passesAfter = 0;
    std::string header;
    int footprint = 0, trackLast = 0;
    frontEnd.steps.push_back({[&](shell::Tracker& t) { return tracking(t); },
                              [&](pc::Machine& m) {
                                  // Taken before the viewer covers the map, as the value that the
                                  // redrawn track has to reach again.
                                  trackLastBefore = tracked->worldMap.trackLast;
                                  m.keyboard.pushExtended(scan::F9);
                              }});
    frontEnd.observe = [&](shell::Tracker& t, pc::Pump) {
        if (t.machine.display.screenContains("Ei Seurantatiedostoja *.LOC")) viewerShown = true;
        // viewerShown stays true once set, so only tracking after the viewer is counted. The third
        // such pump takes the samples and pushes F10, once.
        if (viewerShown && tracking(t) && ++passesAfter == 3) {
            header = row(3);
            footprint = t.worldMap.footprintCount;
            trackLast = t.worldMap.trackLast;
            t.machine.keyboard.pushExtended(scan::F10);
        }
    };
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(viewerShown);
    EXPECT_NE(header.find("Vaihe"), std::string::npos) << header;
    EXPECT_GT(footprint, 0);
    // Without this lower bound the equality below would also hold for two tracks that were never
    // drawn.
    EXPECT_GT(trackLastBefore, 150);
    EXPECT_EQ(trackLast, trackLastBefore);
}

TEST_F(TrackingCycleTest, SameSatelliteTwiceIsNumbered) {
    writeStation({orbit_test::referenceRecord("ISS")});
    // Number 1 is given for both satellites. The prefixes keep the names distinct, which matters
    // wherever currentSat is compared with sat1Name to tell which of the two is being followed.
    keys("k1\r1\r");
    whenKey([&](shell::Tracker& t) { return t.worldMap.mapScreenOn && t.passSearch.losFound; },
            scan::F10);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(tracked->state.sat1Name.str(), "1-ISS");
    EXPECT_EQ(tracked->state.sat2Name.str(), "2-ISS");
}

TEST_F(TrackingCycleTest, RealTimePassesReadTheClockEveryPass) {
    singleIss();
    std::int64_t first = -1;
    int reads = 0;
    // The time is taken at the first reading in tracking, so the start-up and the search do not
    // count towards the limit.
    frontEnd.observe = [&](shell::Tracker& t, pc::Pump why) {
        if (why == pc::Pump::ClockRead && tracking(t)) {
            if (first < 0) first = clock.elapsedMs();
            ++reads;
        }
    };
    whenKey([&](shell::Tracker&) { return reads == 1000; }, scan::F10);
    EXPECT_EQ(run(), 0);
    // Headless, on the virtual clock, a pass waits for nothing: one tick a reading.
    EXPECT_LT(clock.elapsedMs() - first, 1100);
}

// The set-up message tells the age of elements more than two weeks old; the
// clock stands at 21 January 2018, 10 h UTC.
struct AgeCase {
    const char* name;
    double epochDay;
    const char* notice;  // at (45,1) while the set-up message is shown
};

// Takes the running tracker from one base and the table row from the other, so each row gets a
// full run of its own.
class ElementAge : public CycleTest, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(ElementAge, IsShownOnlyWhenStale) {
    datafiles::ElementRecord iss = orbit_test::referenceRecord("ISS");
    // Only the day of the epoch is changed; the orbit stays that of the reference record.
    iss.epochDay = GetParam().epochDay;
    writeStation({iss});
    keys("e1\r");
    std::string notice;
    frontEnd.observe = [&](shell::Tracker&, pc::Pump why) {
        if (why == pc::Pump::Delay && text(45, 1, 34).find("vrk") != std::string::npos)
            notice = text(45, 1, 34);
    };
    // By the time tracking begins the set-up message has been shown, so F10 here cannot cut it
    // short.
    whenKey([&](shell::Tracker& t) { return tracking(t); }, scan::F10);
    EXPECT_EQ(run(), 0);
    // If no notice was seen the string is empty, npos + 1 wraps to 0, and the comparison is with
    // an empty text.
    EXPECT_EQ(notice.substr(0, notice.find_last_not_of(' ') + 1), GetParam().notice);
}

INSTANTIATE_TEST_SUITE_P(Epochs, ElementAge,
                         ::testing::Values(AgeCase{"AtTheEpoch", 20.89808844, ""},
                                           AgeCase{"FourteenDays", 7.5, ""},
                                           AgeCase{"FifteenDays", 6.3, "Ratatiedot 15 vrk vanhat"},
                                           AgeCase{"TwentyDays", 1.0, "Ratatiedot 20 vrk vanhat"}),
                         [](const auto& p) { return std::string(p.param.name); });

// The receiver model at 435.150 MHz and the ISS's list entry starting on its
// 145.800 MHz down-link: 578 700 pulses to give. F10 still ends the program
// within about a second, pressed during the first burst.
TEST_F(TrackingCycleTest, F10EndsWithinASecondOfALongCatchUp) {
    writeStation({orbit_test::referenceRecord("ISS")});
    datafiles::FrequencyRecord iss;
    iss.satName.assign("ISS");
    iss.downlinkMHz = 145.8;
    iss.rxStartMHz = 145.8;
    // The file is written at its full number of records, with the ISS first and the rest left at
    // their defaults.
    std::vector<datafiles::FrequencyRecord> list(datafiles::FrequencyRecord::fileRecords);
    list[0] = iss;
    writeRecords("FREQSAT.DTA", list);
    // These keys must be queued before the satellite choice, as the program reads them in that
    // order.
    testModeStartKeys(30);
    keys("e1\r");
    std::int64_t pressedAt = -1;
    frontEnd.observe = [&](shell::Tracker& t, pc::Pump why) {
        // The way from 435.150 down to 145.800 MHz is 289.35 MHz, or 578 700 steps of 500 Hz. A
        // negative pulseSum means downward pulses are owed, so the first delay that sees one lies
        // in the first burst.
        if (pressedAt < 0 && why == pc::Pump::Delay && t.tuning.pulseSum < 0) {
            pressedAt = clock.elapsedMs();
            machine().keyboard.pushExtended(scan::F10);
        }
    };
    EXPECT_EQ(run({}), 0);
    // Without a press the time difference below would mean nothing, so the test stops here.
    ASSERT_GE(pressedAt, 0);
    EXPECT_LE(clock.elapsedMs() - pressedAt, 1100);
    // Above 435.0 MHz the receiver has moved less than 0.15 MHz, fewer than 300 of the pulses, so
    // the catch-up was broken off and not finished.
    EXPECT_GT(tracked->tuning.rxTunedFrequency, 435.0);  // far from there yet
}

// Satellite 1 on the ISS's track five minutes behind it, satellite 2 the ISS,
// in real time: the ISS is in mid-pass when satellite 1 is due. Over the whole
// window the tracker switches once to satellite 1 and once back, after satellite
// 1 has set, however the new searches place its AOS.
TEST_F(TrackingCycleTest, OverlappingPassesSwitchOnceEachWay) {
    datafiles::ElementRecord later = orbit_test::referenceRecord("ISS");
    later.name.assign("LATER");
    // Mean motion is in revolutions a day, so 360 * meanMotion / 1440 is degrees a minute, and
    // five of those set the satellite back five minutes. At 15.5 revolutions a day that is about
    // 19.4 degrees.
    later.meanAnomaly -= 5 * 360 * later.meanMotion / 1440;
    writeStation({later, orbit_test::referenceRecord("ISS")});
    // From 20 minutes before the ISS's pass of 19:06 UTC.
    clock = pc::VirtualClock(*pc::parseDateTime("2018-01-21 20:46:00"));
    keys("k1\r2\r");
    std::vector<std::pair<std::string, double>> switches;  // to, at
    std::string current;
    bool issSeenUp = false;
    double laterRose = 0, laterLastUp = 0;
    frontEnd.observe = [&](shell::Tracker& t, pc::Pump) {
        if (!tracking(t)) return;
        // A headless pass takes almost no virtual time, so the clock is moved on by hand to give
        // the tracker realistic gaps between passes.
        clock.advanceMicros(19'000);  // a pass at the real-time pace
        const std::string now = t.state.currentSat.str();
        const bool up = t.satellite.look.elevation >= 0;
        if (now == "ISS" && up) issSeenUp = true;
        if (now == "LATER" && up) {
            // Zero stands for not yet risen, so the first time is kept, while laterLastUp moves on
            // for as long as the satellite is up and followed.
            if (laterRose == 0) laterRose = t.timeKeeper.currentTime;
            laterLastUp = t.timeKeeper.currentTime;
        }
        // Nothing is recorded before the ISS has been seen up, which leaves out the choice made at
        // the start. current is updated at every tracking pump, so each change is noted once.
        if (issSeenUp && now != current) switches.emplace_back(now, t.timeKeeper.currentTime);
        current = now;
    };
    whenKey(
        [&](shell::Tracker& t) {
            // 0.02 day is about 29 minutes after the rise, long enough for satellite 1 to set and
            // for any extra switch to show up.
            return tracking(t) && laterRose > 0 && t.timeKeeper.currentTime > laterRose + 0.02;
        },
        scan::F10);
    EXPECT_EQ(run(), 0);
    ASSERT_GT(laterRose, 0);
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[0].first, "LATER");
    // The change to satellite 1 comes ahead of its rise, while the ISS is still in its pass.
    EXPECT_LT(switches[0].second, laterRose);
    EXPECT_EQ(switches[1].first, "ISS");
    // The change back must come after the last moment satellite 1 was seen above the horizon.
    EXPECT_GT(switches[1].second, laterLastUp);
}

}  // namespace
