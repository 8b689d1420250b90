// Frequency list, frequency set-up, the tuning cadence and step with its pulse
// bursts, the test-mode panel and F2/F3.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "TuningFixture.hpp"
#include "devices/hamlib/RigctldReceiver.hpp"
#include "devices/sim/SimReceiver.hpp"
#include "pc/ParallelPort.hpp"
#include "pc/ProgramExit.hpp"
#include "support/RigctldDaemon.hpp"

namespace {

using testing_tuning::entry;
using testing_tuning::TuningTest;

// --- pulse count -----------------------------------------------------------

struct CountCase {
    // The suite hands this to caseName, so it becomes part of the test's name; gtest accepts just
    // letters, digits and underscores there.
    const char* name;
    double tuned;
    double target;
    // In MHz like the two frequencies, so 0.001 is a step of 1 kHz.
    double step;
    long pulses;  // positive = down
};

class PulseCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(PulseCount, WholeStepsRoundedHalvesAwayFromZero) {
    const auto& c = GetParam();
    EXPECT_EQ(tuning::pulseCount(c.tuned, c.target, c.step), c.pulses);
}

// The odd inputs guard the conversion to a whole number: a zero step, NAN or an infinity gives no
// pulses. In the last case 3.4e38 / 2.9e-42 is finite as a double but far beyond a long, so the
// result is held at maxPulseCount.
INSTANTIATE_TEST_SUITE_P(
    Differences, PulseCount,
    ::testing::Values(CountCase{"ThreeDown", 435.150, 435.1472, 0.001, 3},
                      // Exactly representable: d / step is exactly 2.5.
                      CountCase{"HalfStepsDown", 10.25, 9.0, 0.5, 3},
                      CountCase{"HalfStepsUp", 9.0, 10.25, 0.5, -3},
                      CountCase{"BelowOneStep", 435.150, 435.1491, 0.001, 0},
                      CountCase{"HalfKilohertzStepsUp", 145.0, 145.001, 0.0005, -2},
                      CountCase{"ZeroStepNeverPulses", 435.150, 145.9, 0, 0},
                      CountCase{"NoNumberNoPulses", 435.150, NAN, 0.001, 0},
                      // Not a frequency: no pulses, rather than a detuning without end.
                      CountCase{"EndlessTargetNeverPulses", 435.150, -INFINITY, 0.001, 0},
                      CountCase{"EndlessTunedAndStepNeverPulse", INFINITY, 435.1, INFINITY, 0},
                      CountCase{"EndlessStepNeverPulses", 435.150, 145.9, INFINITY, 0},
                      CountCase{"TinyStepIsHeld", 1.7e38, -1.7e38, 2.9e-42, tuning::maxPulseCount}),
    testing_tuning::caseName<CountCase>);

// --- frequency list --------------------------------------------------------

TEST_F(TuningTest, ListLookUpsAreExactFirstForSetUpAndLastForTheChoice) {
    // Three entries share the letters AO-7 so that the two look-ups can be told apart: set-up
    // takes the first exact match, lookUpStartFrequencies the last. The arguments of entry are
    // name, downlink and receiver start frequency, in MHz.
    writeList({entry("AO-7", 145.95, 145.96), entry("ao-7", 29.5, 29.6),
               entry("AO-7", 435.1, 435.2), entry("FO-29", 435.8, 435.85)});
    datafiles::PString<13> lower("ao-7"), other("RS-15");
    // Before the first load every name is empty: nothing is found.
    tuning->lookUpStartFrequencies(sat1, sat2);
    EXPECT_EQ(tuning->sat1ListFrequency, 0);
    EXPECT_EQ(tuning->sat2ListFrequency, 0);

    // Set-up is what loads the list. The look-up above ran before it and therefore left both
    // frequencies at 0.
    tuning->setUpFrequencyControl(sat1);
    EXPECT_TRUE(tuning->frequencyListLoaded);
    // The list stores its numbers in a shorter real than a double. The expected value has to go
    // through the same rounding, or the comparison with 145.96 would fail.
    EXPECT_DOUBLE_EQ(tuning->startFrequency, tuning::real48(145.96));
    EXPECT_DOUBLE_EQ(tuning->downlinkFrequency, tuning::real48(145.95));

    tuning->lookUpStartFrequencies(sat1, sat2);
    EXPECT_DOUBLE_EQ(tuning->sat1ListFrequency, tuning::real48(435.2));
    EXPECT_DOUBLE_EQ(tuning->sat2ListFrequency, tuning::real48(435.85));
    // A name without a match keeps the previous value.
    tuning->lookUpStartFrequencies(other, lower);
    EXPECT_DOUBLE_EQ(tuning->sat1ListFrequency, tuning::real48(435.2));
    // "ao-7" finds the second entry, 29.5/29.6, and not the later "AO-7": upper and lower case are
    // different names.
    EXPECT_DOUBLE_EQ(tuning->sat2ListFrequency, tuning::real48(29.6));

    datafiles::PString<13> blank("FO-29 ");
    tuning->setUpFrequencyControl(blank);  // a trailing blank is another name
    // Without a match set-up clears what the earlier one left (downlink 145.95, pulses on),
    // whereas lookUpStartFrequencies keeps its old values.
    EXPECT_FALSE(tuning->pulseTuningOn);
    EXPECT_EQ(tuning->downlinkFrequency, 0);
}

// A failed load is not remembered as done: frequencyListLoaded stays false, so the second round
// sounds the tones and waits again. The speaker log grows over both rounds, which is why the
// entries are counted from its size at the start of the round.
TEST_F(TuningTest, MissingListSoundsAndShowsItsMessageAtEverySetUp) {
    for (int round = 0; round < 2; ++round) {
        const std::size_t logged = machine->speaker.log().size();
        const std::int64_t started = clock.elapsedMs();
        tuning->setUpFrequencyControl(sat1);
        EXPECT_FALSE(tuning->frequencyListLoaded);
        EXPECT_FALSE(tuning->pulseTuningOn);
        const auto& log = machine->speaker.log();
        ASSERT_EQ(log.size(), logged + 3);
        EXPECT_EQ(log[logged].frequencyHz, 200);
        EXPECT_EQ(log[logged].durationMs, 300);
        EXPECT_EQ(log[logged + 1].frequencyHz, 600);
        EXPECT_EQ(log[logged + 1].startMs, log[logged].startMs + 300);
        EXPECT_EQ(log[logged + 2].frequencyHz, 200);
        EXPECT_EQ(log[logged + 2].startMs, log[logged + 1].startMs + 300);
        EXPECT_EQ(log[logged + 2].durationMs, 300);
        // Three tones of 300 ms one after the other, then the 5 s in which the message can be
        // read. Only after that are the three rows blanked.
        EXPECT_EQ(clock.elapsedMs() - started, 900 + 5000);
        for (int row = 1; row <= 3; ++row) EXPECT_EQ(at(1, row, 80), std::string(80, ' '));
    }
}

TEST_F(TuningTest, MissingListMessageTexts) {
    // Stop half way through the 5 s wait to read the rows.
    struct StopAtLongWait final : pc::FrontEnd {
        // Throwing from the pump unwinds set-up before it reaches the blanking of the rows, so the
        // text is still on the display when the test reads it.
        void pump(pc::Machine& m, pc::Pump why) override {
            if (why == pc::Pump::Delay && m.clock.elapsedMs() >= 5900) throw pc::ProgramExit{1};
        }
    } stopper;
    // A machine of its own is needed to bring in the stopping front end. It shares the clock and
    // the directory with the fixture, and the tuning is linked to it and not to the fixture's
    // machine.
    pc::Machine m(clock, stopper, pc::FileSystem(dir));
    tuning::Tuning t(links(m));
    EXPECT_THROW(t.setUpFrequencyControl(sat1), pc::ProgramExit);
    auto starts = [&](int r, std::string_view text) {
        EXPECT_EQ(m.display.rowText(r).substr(0, text.size()), text);
    };
    starts(1, "    Satelliitti AO-7 ");
    starts(2, "    Ei riginohjaustiedostoa ja FREQSAT.DTA puuttuu. Se olisi avuksi taajuus-");
    starts(3, "    luettelona ja Up/Down-taajuusohjauksessa.  Laadi ohjelmalla TAAJUPO.EXE");
}

TEST_F(TuningTest, ShortListEndsWithTheReadError) {
    writeList({entry("AO-7", 145.95, 145.96)}, 20);
    // The exit code matters here, and EXPECT_THROW would check just the type. FAIL() returns from
    // the test at once, so it is reached only when set-up comes back normally.
    try {
        tuning->setUpFrequencyControl(sat1);
        FAIL() << "no stop";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, pc::io::readPastEnd);
    }
}

// --- set-up lines ------------------------------------------------------------

struct SetUpCase {
    const char* name;
    double uplink;
    double downlink;
    // Pulses need a start frequency strictly above 10 MHz: 10.0 gives none, 10.0001 does. Zero
    // means that the entry has none.
    double rxStart;
    bool fsk;
    bool pulses;
    const char* row2;  // from column 3
    const char* row3;
};

// TuningTest is already a fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second ::testing::Test base.
class SetUpLines : public TuningTest, public ::testing::WithParamInterface<SetUpCase> {};

TEST_P(SetUpLines, MessageRowsAndTuningDecision) {
    const auto& c = GetParam();
    writeList({entry("AO-7", c.downlink, c.rxStart, 0, c.fsk, c.uplink)});
    tuning->setUpFrequencyControl(sat1);
    EXPECT_EQ(tuning->pulseTuningOn, c.pulses);
    EXPECT_FALSE(tuning->rigScriptMode);
    std::string r2(c.row2), r3(c.row3);
    // One column more than the text is read and must be blank, so a longer text fails. With an
    // empty expected text this checks that column 3 is blank.
    EXPECT_EQ(at(3, 2, r2.size() + 1), r2 + " ");
    EXPECT_EQ(at(3, 3, r3.size() + 1), r3 + " ");
}

// Row 3 and the pulse decision depend on different things. Without a downlink row 3 stays empty
// though the start frequency 435.1 switches the pulses on, and at exactly 10 MHz the row still
// names Up/Down control though no pulses come. Downlink and FSK are shown when there is no start
// frequency.
INSTANTIATE_TEST_SUITE_P(
    Entries, SetUpLines,
    ::testing::Values(SetUpCase{"StartAtTenGivesNoPulses", 145.9, 435.8, 10.0, false, false,
                                "Up-link     145.900 MHz",
                                "Taajuusohjaus, alkutaajuus   10.0000 MHz  Up/Down-ohjaus"},
                      SetUpCase{"StartAboveTenGivesPulses", 0, 435.8, 10.0001, true, true, "",
                                "Taajuusohjaus, alkutaajuus   10.0001 MHz  Up/Down-ohjaus"},
                      SetUpCase{"NoStartFrequency", 0, 29.4, 0, true, false, "",
                                "Down-link    29.400 MHz   FSK   Ei taajuusohjausta"},
                      SetUpCase{"NoDownlinkShowsNothingOnRow3", 145.9, 0, 435.1, false, true,
                                "Up-link     145.900 MHz", ""}),
    testing_tuning::caseName<SetUpCase>);

// --- tuning step -----------------------------------------------------------

TEST_F(TuningTest, ThreeDownPulsesTowardsTheTarget) {
    tuning->pulseTuningOn = true;
    const std::int64_t started = clock.elapsedMs();
    // The receiver starts at 435.150, so the target is 2.8 steps below and three pulses are sent.
    // They end at 435.147, a little past the target, and the Frx line shows this tuned frequency,
    // not the target.
    stepTowards(435.1472);
    // A down pulse writes 6 and then the idle value 4; an up pulse writes 0 and then 4.
    EXPECT_EQ(controlWrites(), (std::vector<std::uint8_t>{6, 4, 6, 4, 6, 4}));
    // Each pulse: 30 ms low, then 20 ms idle.
    const auto& w = device.writes;
    ASSERT_EQ(w.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(w[2 * i].atMs, started + 50 * static_cast<std::int64_t>(i));
        EXPECT_EQ(w[2 * i + 1].atMs, w[2 * i].atMs + 30);
    }
    EXPECT_EQ(clock.elapsedMs() - started, 150);
    EXPECT_EQ(tuning->pulseSum, -3);
    EXPECT_NEAR(tuning->rxTunedFrequency, 435.147, 1e-9);
    EXPECT_EQ(at(54, 21, 22), " Frx = 435.1470 MHz   ");
}

TEST_F(TuningTest, ListOffsetOf2_5KilohertzMovesTheTargetUp) {
    // The list gives the offset in kHz while the tuning keeps it in MHz, so 2.5 becomes 0.0025.
    writeList({entry("AO-7", 435.0, 435.0001, 2.5)});
    tuning->setUpFrequencyControl(sat1);
    EXPECT_DOUBLE_EQ(tuning->frequencyOffset, 0.0025);
    // From 434.9993 to 435.0025 is 3.2 steps upwards, which rounds to three up pulses and a pulse
    // sum of +3.
    tuning->rxTunedFrequency = tuning::real48(434.9993);
    stepTowards(435.0, tuning->frequencyOffset);
    EXPECT_DOUBLE_EQ(tuning->rxTargetFrequency, 435.0025);
    EXPECT_EQ(controlWrites(), (std::vector<std::uint8_t>{0, 4, 0, 4, 0, 4}));
    EXPECT_EQ(tuning->pulseSum, 3);
}

TEST_F(TuningTest, LessThanAStepWritesNoRegisterOnlyTheFrxLine) {
    tuning->pulseTuningOn = true;
    stepTowards(435.1491);
    EXPECT_TRUE(device.writes.empty());
    EXPECT_EQ(at(54, 21, 22), " Frx = 435.1500 MHz   ");
    EXPECT_EQ(tuning->pulseSum, 0);
}

TEST_F(TuningTest, AfterABurstTheRotatorsControlImageReturns) {
    tuning->pulseTuningOn = true;
    antennaControl = true;
    rotatorImage = 0x0C;
    // The pulses and the rotator share one control register, and a pulse leaves 4 in it. Without
    // the last write of the image 0x0C the rotator's bits would be lost. The target is 1.1 steps
    // away, hence one pulse.
    stepTowards(435.1489);
    EXPECT_EQ(controlWrites(), (std::vector<std::uint8_t>{6, 4, 0x0C}));
    EXPECT_EQ(tuning->tuningControlByte, 0x0C);
    // Without antenna control the register rests at 4.
    antennaControl = false;
    device.writes.clear();
    stepTowards(435.1479);
    EXPECT_EQ(controlWrites(), (std::vector<std::uint8_t>{6, 4}));
}

TEST_F(TuningTest, StartFrequencyEqualToTheTunedOneKeepsTheGateClosed) {
    writeList({entry("AO-7", 435.1, 435.150), entry("FO-29", 435.1, 435.1501)});
    tuning->setUpFrequencyControl(sat1);
    ASSERT_TRUE(tuning->pulseTuningOn);
    // The file's real for 435.150 is not bit for bit this double, so the comparison of the start
    // with the tuned frequency must allow for the rounding. An exact one would open the gate here.
    tuning->rxTunedFrequency = 435.150;  // as a plain double, not the file's real
    stepTowards(435.1);
    EXPECT_TRUE(device.writes.empty());
    EXPECT_EQ(tuning->rxTargetFrequency, 0);  // no Doppler step either
    EXPECT_EQ(at(54, 21, 22), " Frx = 435.1500 MHz   ");

    tuning->setUpFrequencyControl(sat2);
    stepTowards(435.1);
    // 50 steps away, of which one burst gives the 20 that fit in a second.
    EXPECT_EQ(controlWrites().size(), 40u);
}

// A receiver model far from the satellite: each burst stays within a second, the
// Frx line shows the model on its way, and later steps bring it to the target.
TEST_F(TuningTest, LongCatchUpIsSpreadOverStepsOfASecondAtMost) {
    tuning->pulseTuningOn = true;
    std::int64_t started = clock.elapsedMs();
    stepTowards(145.80);  // 289 350 steps of 1 kHz below
    EXPECT_LE(clock.elapsedMs() - started, tuning::burstBudgetMs);
    EXPECT_EQ(tuning->pulseSum, -20);
    EXPECT_EQ(at(54, 21, 22), " Frx = 435.1300 MHz   ");

    int steps = 0;
    // The limit of 20 steps ends the loop when the receiver never arrives, so a fault shows as a
    // failed count and not as a test that hangs.
    while (std::fabs(tuning->rxTunedFrequency - 435.0) > 1e-6 && steps < 20) {
        started = clock.elapsedMs();
        stepTowards(435.0);
        EXPECT_LE(clock.elapsedMs() - started, tuning::burstBudgetMs);
        ++steps;
    }
    EXPECT_EQ(steps, 7);  // 130 pulses more: six of 20 and one of 10
    EXPECT_EQ(tuning->pulseSum, -150);

    // In test mode each pulse also shows its panel: fewer fit, never none.
    testStep = 10;
    for (int i = 0; i < 12; ++i) tuning->beepsSlower();  // 2020 ms per pulse spacing
    const std::int16_t before = tuning->pulseSum;
    // One pulse now takes 50 + 100 + 2020 = 2170 ms, more than the whole budget. It is sent all
    // the same, as otherwise the receiver would never move at this spacing.
    stepTowards(434.9);
    EXPECT_EQ(tuning->pulseSum, before - 1);
}

// AOS and currentTime are in days, and ten minutes are 10 / 1440 = 0.00694. 0.0071 is just too
// early and 0.0069 just inside. The range stays at 2000, so there is no Doppler shift and the
// target is the downlink, 10 steps below 435.150: 20 writes.
TEST_F(TuningTest, GateOpensTenMinutesBeforeTheRise) {
    tuning->pulseTuningOn = true;
    tuning->downlinkFrequency = 435.140;
    tuning->prevRange = 2000;
    tuning->prevRangeTime = 11.998;
    const double aos = time.currentTime + 0.0071;
    tuning->tuningStep(2000, aos, sat1);
    EXPECT_TRUE(device.writes.empty());
    tuning->tuningStep(2000, time.currentTime + 0.0069, sat1);
    EXPECT_EQ(controlWrites().size(), 20u);
}

TEST_F(TuningTest, WithoutPulseTuningTheDopplerOrRangeRateLinesAreShown) {
    tuning->downlinkFrequency = 435.0;
    tuning->prevRange = 2000;
    tuning->prevRangeTime = 12.0;
    // 1/256 hour is exact in binary, which keeps the expected values exact: 10 km nearer in that
    // time is an approach of 2560 km/h. 1.08e9 is the speed of light in km/h, so 435 MHz shifts up
    // by about 1031 Hz.
    time.utHours = 12.0 + 1.0 / 256;
    using Kind = orbit::DopplerLines::Kind;
    const auto open = tuning->tuningStep(1990, 1.0, sat1);  // gate open
    ASSERT_TRUE(open);
    EXPECT_EQ(open->kind, Kind::doppler);
    EXPECT_TRUE(open->downlink);
    EXPECT_DOUBLE_EQ(open->rxTargetFrequency, 435.0 + 435.0 * 2560 / 1.08e9);
    EXPECT_DOUBLE_EQ(open->dopplerHzPerMHz, 2560 / 1080.0);
    const auto closed = tuning->tuningStep(1990, time.currentTime + 1, sat1);  // gate closed
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->kind, Kind::rangeRate);
    // 2560 km/h in tens. The second call finds the same rate because tuningStep leaves prevRange
    // and prevRangeTime alone; recording them is the cadence's work.
    EXPECT_EQ(closed->approachTens, 256);
    // The panel's lines are the shell's to write; the tuning writes nothing.
    EXPECT_EQ(at(54, 20, 20), std::string(20, ' '));
    EXPECT_EQ(at(54, 21, 21), std::string(21, ' '));
    EXPECT_TRUE(device.writes.empty());
}

TEST_F(TuningTest, PulseTuningAndTheCadencesFirstReadingReturnNoDopplerLines) {
    tuning->downlinkFrequency = 435.0;
    EXPECT_FALSE(tuning->tuningCadence(1990, 1.0, sat1));  // only records
    // 0.0016 hour is 5.76 s, just over the 0.0015 hour (5.4 s) that the cadence waits between
    // steps.
    time.utHours = 12.0016;
    EXPECT_TRUE(tuning->tuningCadence(1990, 1.0, sat1));
    tuning->pulseTuningOn = true;
    time.utHours = 12.0032;
    EXPECT_FALSE(tuning->tuningCadence(1990, 1.0, sat1));
    EXPECT_EQ(at(54, 21, 7), " Frx = ");
}

TEST_F(TuningTest, CadenceRecordsFirstThenStepsAfterMoreThan0_0015Hours) {
    tuning->pulseTuningOn = true;
    tuning->downlinkFrequency = 435.1488;
    tuning->tuningCadence(2000, 1.0, sat1);  // only records
    EXPECT_EQ(tuning->prevRange, 2000);
    EXPECT_EQ(tuning->prevRangeTime, 12);
    time.utHours = 12.0014;
    tuning->tuningCadence(2000, 1.0, sat1);
    EXPECT_TRUE(device.writes.empty());
    // A call that comes too early must not move the recorded time. If it did, the interval would
    // start again in every cycle and a fast main loop would never reach a step.
    EXPECT_EQ(tuning->prevRangeTime, 12);
    time.utHours = 12.0016;
    tuning->tuningCadence(2000, 1.0, sat1);
    EXPECT_EQ(controlWrites(), (std::vector<std::uint8_t>{6, 4}));
    EXPECT_EQ(tuning->prevRangeTime, 12.0016);
    // Both values go back to zero, so the range of the next satellite is not measured against that
    // of the last one.
    tuning->resetOnSatelliteChange();
    EXPECT_EQ(tuning->prevRange, 0);
    EXPECT_EQ(tuning->prevRangeTime, 0);
}

// The flag of tuningCadence chooses the slot whose AOS opens the gate: true for the first, false
// for the second. The range comes from the current look angles. The first call merely records, so
// the gate is first tested at 12.01.
TEST_F(TuningTest, ShellCallsTakeTheRangeElevationAndTheCurrentSatellitesSlot) {
    tuning->pulseTuningOn = true;
    tuning->downlinkFrequency = 435.1488;
    currentSat = sat2;
    satellite.look.slantRange = 1500;
    passSearch.slots[0].aosTime = 1.0;
    passSearch.slots[1].aosTime = time.currentTime + 0.5;  // satellite 2 rises much later
    tuning->tuningCadence(false);
    EXPECT_EQ(tuning->prevRange, 1500);
    time.utHours = 12.01;
    tuning->tuningCadence(false);
    EXPECT_TRUE(device.writes.empty());  // its gate is closed
    time.utHours = 12.02;
    tuning->tuningCadence(true);  // satellite 1's AOS is long past
    EXPECT_EQ(controlWrites(), (std::vector<std::uint8_t>{6, 4}));

    writeText("FO-29com.dta", "com1 9600baud 8bit 1stop\nX\n");
    tuning->setUpFrequencyControl(sat2);
    antennaControl = true;
    minElevation = 5;
    satellite.look.elevation = 4;
    tuning->rigScriptTriggers();
    EXPECT_TRUE(tuning->rigSendArmed);
    // At 4 degrees the satellite is above the horizon but below the minimum of 5, and the script
    // stays armed. Reaching the minimum exactly is enough to send it.
    satellite.look.elevation = 5;
    tuning->rigScriptTriggers();
    EXPECT_FALSE(tuning->rigSendArmed);
    EXPECT_EQ(device.valuesAt(0x3F8).back(), 'X');
}

// --- test mode -------------------------------------------------------------

TEST_F(TuningTest, TestModeShowsAndSoundsEveryPulse) {
    testStep = 10;
    tuning->pulseTuningOn = true;
    const std::int64_t started = clock.elapsedMs();
    stepTowards(435.1481);  // 2 down pulses
    EXPECT_EQ(at(48, 23, 12), " Down-Pulses");
    EXPECT_EQ(at(48, 24, 16), "Summa=   -2 AO-7");
    // This is a reference to the speaker's own log, so the tone of the second burst below shows up
    // in it as well.
    const auto& log = machine->speaker.log();
    ASSERT_EQ(log.size(), 2u);
    for (const auto& e : log) {
        EXPECT_EQ(e.frequencyHz, 500);
        EXPECT_EQ(e.durationMs, 100);
    }
    // Per pulse 30 + 20 ms, then 100 ms of tone and the spacing of 20 ms.
    EXPECT_EQ(clock.elapsedMs() - started, 2 * (50 + 100 + 20));

    setPulseBeep(true);
    stepTowards(435.1469);
    ASSERT_EQ(log.size(), 3u);  // the bell instead of the 500 Hz tone
    EXPECT_EQ(log[2].frequencyHz, 0);
}

TEST_F(TuningTest, PanelHeaderAndClearing) {
    machine->display.openGraphics();
    testStep = 5;
    machine->display.gotoXY(4, 23);
    // The filling shows how far the panel clears: columns 4 to 34 are overwritten, and from column
    // 35 on the x's must remain.
    machine->display.write(std::string(40, 'x'));
    tuning->testModeLabel(sat1);
    EXPECT_EQ(at(4, 23, 31), std::string(14, ' ') + " UpDown-ohjaus " + "  ");
    EXPECT_EQ(at(14, 24, 20), "UpDown    AO-7      ");
    EXPECT_EQ(at(35, 23, 6), "xxxxxx");
    const auto& d = machine->display;
    EXPECT_EQ(d.getPixel(30, 352), 11);
    EXPECT_EQ(d.getPixel(276, 352), 11);
    EXPECT_EQ(d.getPixel(20, 364), 11);
    EXPECT_EQ(d.getPixel(29, 352), 0);
    EXPECT_EQ(d.getColor(), 2);  // back to the map colour
    // Rig-script mode has its own panel.
    machine->display.gotoXY(14, 24);
    machine->display.write(std::string(31, 'y'));
    tuning->rigScriptMode = true;
    tuning->testModeLabel(sat1);
    // testModeLabel leaves the row of the Up/Down panel untouched in this mode, so the y written
    // before is still there.
    EXPECT_EQ(at(14, 24, 1), "y");
}

// The spacing is a multiple of a 20 ms pause, from 1 to 101 of them. Twelve presses go up to the
// top limit, and twelve back end at the start value and not below it.
TEST_F(TuningTest, F3TwelveTimesStopsAt101PausesAndF2NeverGoesBelowTheStart) {
    ASSERT_EQ(tuning->testBeepSpacingMs, 20);
    for (int i = 0; i < 12; ++i) tuning->beepsSlower();
    EXPECT_EQ(tuning->testBeepSpacingMs, 101 * 20);
    for (int i = 0; i < 12; ++i) tuning->beepsFaster();
    EXPECT_EQ(tuning->testBeepSpacingMs, 20);
}

}  // namespace

namespace {

// A pass seen through the tuning cadence: the range falls and rises again, and the
// simulated receiver on the parallel port follows the pulses.
TEST_F(TuningTest, SimulatedReceiverFollowsAWholePass) {
    pc::UnconnectedLines lines;
    pc::ParallelPort port(0x378, lines);
    devices::sim::SimReceiver receiver;
    // The receiver must move by the same step as the tuning counts, or the dial and
    // rxTunedFrequency would drift apart with every pulse.
    receiver.dial.setStepMHz(config.tuningStepMHz);
    port.attachReceiver(&receiver);
    // An empty bus drops the fixture's recording device, so the writes reach the simulated port
    // instead.
    machine->ports = pc::PortBus{};
    port.attachTo(machine->ports);

    writeList({entry("AO-7", 435.1400, 435.1401)});
    tuning->setUpFrequencyControl(sat1);
    ASSERT_TRUE(tuning->pulseTuningOn);
    long stepsWithPulses = 0;
    // 401 cycles of 1.44 s cover 576 s, with the closest approach at 300 s, so the shift changes
    // from up to down on the way.
    for (int i = 0; i <= 400; ++i) {
        time.utHours = 12.0 + i * 0.0016 / 4;                     // four cycles per tuning step
        const double t = (time.utHours - 12.0) * 3600;            // s
        const double range = std::hypot(500.0, 6.5 * (t - 300));  // 6.5 km/s, closest at 300 s
        const std::int16_t before = tuning->pulseSum;
        tuning->tuningCadence(range, 1.0, sat1);
        if (tuning->pulseSum != before) ++stepsWithPulses;
    }
    EXPECT_GT(stepsWithPulses, 10);
    EXPECT_EQ(receiver.dial.upPulses - receiver.dial.downPulses, tuning->pulseSum);
    EXPECT_EQ(receiver.dial.dialHz(), std::llround(tuning->rxTunedFrequency * 1e6));
    // A difference below one step gives no pulse, so the dial may rest up to a full step away from
    // the target, not just half a step.
    EXPECT_LE(std::fabs(receiver.dial.dialMHz() - tuning->rxTargetFrequency), config.tuningStepMHz);
    // At 576 s the satellite recedes at about 6.3 km/s, which puts the target some 9 kHz below the
    // downlink.
    EXPECT_LT(tuning->rxTargetFrequency, 435.14);  // receding at the end
}

}  // namespace

namespace {

// The same pass with the receiver emulated in front of a real rigctld, which is
// killed half way and started again.
TEST_F(TuningTest, RigBehindRigctldEndsOnTheTunedFrequencyToTheHertz) {
    using namespace std::chrono_literals;
    testsupport::RigctldDaemon daemon(testsupport::freeLoopbackPort());
    ASSERT_TRUE(daemon.running());
    std::string error;
    auto receiver =
        devices::hamlib::RigctldReceiver::open({"127.0.0.1", std::to_string(daemon.port)}, error);
    ASSERT_NE(receiver, nullptr) << error;
    receiver->setStepMHz(config.tuningStepMHz);
    pc::UnconnectedLines lines;
    pc::ParallelPort port(0x378, lines);
    // The port gets a plain pointer while the smart pointer here stays the owner. It is declared
    // before the port and so outlives it.
    port.attachReceiver(receiver.get());
    machine->ports = pc::PortBus{};
    port.attachTo(machine->ports);

    writeList({entry("AO-7", 435.1400, 435.1401)});
    tuning->setUpFrequencyControl(sat1);
    // The upper end is not included: the calls 0 to 200 and 200 to 401 together run the same 401
    // cycles as the simulated pass, with no cycle left out or run twice.
    auto cycles = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            time.utHours = 12.0 + i * 0.0004;
            const double t = (time.utHours - 12.0) * 3600;
            tuning->tuningCadence(std::hypot(500.0, 6.5 * (t - 300)), 1.0, sat1);
        }
    };
    cycles(0, 200);
    daemon.stop();
    const auto started = std::chrono::steady_clock::now();
    cycles(200, 401);  // the tracking goes on without waiting for the daemon
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    ASSERT_TRUE(daemon.start());
    const std::string tuned = std::to_string(std::llround(tuning->rxTunedFrequency * 1e6));
    std::string read;
    // The receiver reconnects in real time, not on the test's clock, so the frequency is polled
    // for up to 200 * 50 ms = 10 s and the loop ends at the first match.
    for (int i = 0; i < 200 && read != tuned; ++i) {
        std::this_thread::sleep_for(50ms);
        read = daemon.ask("f\n");
    }
    EXPECT_EQ(read, tuned);
    // Without this the test could pass with a receiver that never left its starting frequency.
    EXPECT_NE(tuned, "435150000");
    port.attachReceiver(nullptr);
}

}  // namespace
