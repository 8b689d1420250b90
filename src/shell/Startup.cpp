/*
 * Takes the program from a blank text screen to the tracking cycle. runStartup is the driver:
 * prepareStartup reads the configuration, element file, start pair and station, then come the
 * questions, the rotator check, the satellite choice and tracking. A quick start, decided from
 * param1, skips the information screen, banner and questions. The steps talk through shared
 * members: testStep and param1 set by the answers, and the start pair and list range that the
 * satellite choice reads. The order therefore matters, since screens show values set a few lines
 * earlier.
 */
#include "shell/Startup.hpp"

#include <array>
#include <cmath>
#include <string>

#include "base/Cp437.hpp"
#include "base/Numbers.hpp"
#include "datafiles/ConfigFile.hpp"
#include "datafiles/PairFile.hpp"
#include "shell/Tracker.hpp"

namespace shell {

using namespace base::literals;
using base::formatInt;
using T = texts::TextId;

// Picks the one line that describes the turn-time supervision and the column where it starts.
// Hours above zero mean an axis is supervised, and zero that it is not: azimuth 2, elevation 0
// with the azimuth lock gives column 16.
std::optional<SupervisionLine> supervisionSummary(const datafiles::LoadedConfig& c,
                                                  const texts::Catalogue& text) {
    const bool az = c.azTurnHours > 0, el = c.elTurnHours > 0;
    const bool azOff = c.azTurnHours == 0, elOff = c.elTurnHours == 0;
    const bool azLock = c.file.azLock, elLock = c.file.elLock;
    if (az && el) {
        if (azLock && elLock) return SupervisionLine{9, text[T::supervisionBothBothLocks]};
        if (azLock) return SupervisionLine{12, text[T::supervisionBothAzLock]};
        if (elLock) return SupervisionLine{12, text[T::supervisionBothElLock]};
        return SupervisionLine{18, text[T::supervisionBothNoLock]};
    }
    if (az && elOff)
        return azLock ? SupervisionLine{16, text[T::supervisionAzLock]}
                      : SupervisionLine{24, text[T::supervisionAzNoLock]};
    if (azOff && el)
        return elLock ? SupervisionLine{16, text[T::supervisionElLock]}
                      : SupervisionLine{24, text[T::supervisionElNoLock]};
    if (azOff && elOff) return SupervisionLine{26, text[T::supervisionNone]};
    return std::nullopt;  // a negative time matches no row
}

namespace {

// Parameter [1] s pulses the direction line, e draws none, any other follows changes.
map::DirectionLineStyle directionLineStyle(const std::string& param1) {
    // An empty parameter, as an ordinary start leaves it, also ends up at OnChange.
    return param1 == "s"   ? map::DirectionLineStyle::Pulsing
           : param1 == "e" ? map::DirectionLineStyle::Off
                           : map::DirectionLineStyle::OnChange;
}

}  // namespace

// The sign is dropped, so -12.4 gives 12; 0.4 gives 0, which is no test. 59.4 still gives 59
// unlimited, while 59.5 gives 59 with limited set.
TestStepAnswer testStepFromAnswer(double typed) {
    double magnitude = std::fabs(typed);
    // Compare before rounding so that a huge answer cannot overflow.
    if (magnitude >= 59.5) return TestStepAnswer{59, true};
    return TestStepAnswer{static_cast<int>(base::Round(magnitude)), false};
}

// Members are initialised in the order the class declares them, not the order written here, so one
// that reads another's value must be declared after it. The parts get the catalogue member rather
// than the chosen parameter, which ends with the constructor.
Tracker::Tracker(pc::Machine& m, Parameters parameters, texts::Catalogue chosen)
    : machine(m),
      catalogue(chosen),
      params(std::move(parameters)),
      worldMap(m, passSearch.marksEnabled, catalogue),
      rotator(m, config, messages, satellite, worldMap, catalogue),
      tuning(tuning::TuningLinks{m, config, messages, satellite, timeKeeper, passSearch, doppler,
                                 state.testStep, rotator.antennaControl,
                                 rotator.rotatorControlImage, rotator.controlMinElevation,
                                 state.currentSat, state.sat1Name, state.sat2Name, catalogue}),
      modes(m, messages, timeKeeper, worldMap.mapScreenOn, catalogue),
      tables(m, catalogue) {}

void Tracker::clearRow(int row) {
    machine.display.gotoXY(1, row);
    machine.display.clrEol();
}

// Returns the translated key and also keeps it in answerKey, so a loop can compare one key press
// with both K and E without reading a second.
std::uint8_t Tracker::askKey() {
    state.answerKey = catalogue.answer(machine.readKey());
    return state.answerKey;
}

// Shows both help pages again until the answer is E; the key that leaves page one is not looked
// at.
void Tracker::helpLoop() {
    auto& d = machine.display;
    auto writeLines = [&](T id) {
        for (std::size_t n = 0; n < catalogue.lineCount(id); ++n) d.writeLn(catalogue.line(id, n));
    };
    do {
        d.clrScr();
        d.textColor(11);
        d.writeLn(catalogue[T::helpTitle]);
        d.writeLn();
        d.writeLn(catalogue[T::helpStartLine]);
        d.writeLn();
        d.textColor(14);
        writeLines(T::helpPage1);
        // The spaces put the prompt at column 70 of the row.
        d.write(std::string(69, ' '));
        d.writeLn(catalogue[T::helpMore]);
        machine.readKey();
        d.clrScr();
        d.gotoXY(1, 3);
        writeLines(T::helpPage2);
        d.textColor(11);
        d.writeLn(catalogue[T::helpInstructions]);
        d.textColor(14);
        d.writeLn();
        d.write(catalogue[T::helpAgain]);
    } while (askKey() != 'E');
}

void Tracker::writeInformationScreen() {
    auto& d = machine.display;
    const auto& f = config.file;
    auto at = [&](int col, int row, int colour, std::string_view text) {
        d.gotoXY(col, row);
        d.textColor(colour);
        d.write(text);
    };
    at(8, 4, 14, catalogue[T::infoAntennaControl]);
    at(23, 6, 14, catalogue.fill(T::infoThreshold, {base::formatReal(f.antennaThreshold, 2, 0)}));
    at(14, 7, 14,
       catalogue.fill(T::infoSettings, {formatInt(f.clockOffsetHours, 2), formatInt(f.lptNumber, 1),
                                        formatInt(f.pulseLengthMs, 3), formatInt(f.mapColour, 2)}));
    at(7, 9, 14, catalogue[T::infoPulsePins]);
    at(11, 10, 14, catalogue[f.pulseBeep ? T::infoPulseBeep : T::infoNoPulseBeep]);
    at(6, 12, 11, catalogue[T::infoTools]);
    // Without a summary row 13 stays blank, as prepareStartup has just cleared the screen.
    if (auto s = supervisionSummary(config, catalogue)) at(s->column, 13, 12, s->text);
    at(12, 14, 14, catalogue[T::infoCorrectionKeys]);
    at(12, 15, 14, catalogue[T::infoChoiceKeys]);
    at(13, 16, 11, catalogue[T::infoStartPairKey]);
    at(4, 17, 10, catalogue[T::infoAlternation]);
    at(3, 18, 10, catalogue[T::infoPriority]);
}

void Tracker::refuseAdapter() {
    auto& d = machine.display;
    d.gotoXY(6, 5);
    // The last line is written without a line feed. The text needs at least one line, or the
    // unsigned count would wrap below zero.
    const std::size_t last = catalogue.lineCount(T::adapterRefusal) - 1;
    for (std::size_t n = 0; n < last; ++n) d.writeLn(catalogue.line(T::adapterRefusal, n));
    d.write(catalogue.line(T::adapterRefusal, last));
    d.gotoXY(79, 24);
    machine.stop("the graphics adapter is neither VGA nor CGA");
}

void Tracker::writeBanner() {
    auto& d = machine.display;
    d.textBackground(15);
    d.gotoXY(1, 1);
    d.textColor(9);
    d.write("* * * * * * * * * * * * * * * *  ");
    d.textBackground(9);
    d.gotoXY(33, 1);
    d.textColor(15);
    d.write(" * ORBIKON * ");
    d.textBackground(15);
    d.textColor(9);
    d.write("  * * * * * * * * * * * * * * * * *");
    d.textBackground(0);
    d.textColor(15);
    d.gotoXY(32, 2);
    // Must already be set: runStartup assigns it before it asks the questions.
    d.write(state.versionDate.view());
    d.write("  QQ0QQ");
    d.textColor(14);
    d.gotoXY(6, 11);
    d.write(catalogue[T::bannerNxtNote]);
}

// Asks whether to run in test mode and by what step. E leaves testStep at the 0 that runStartup
// set; K also changes param1, which later selects the pulsing direction line.
void Tracker::askTestQuestion() {
    auto& d = machine.display;
    do {
        d.gotoXY(29, 19);
        d.clrEol();
        d.write(catalogue[T::testQuestion]);
    } while (askKey() != 'K' && state.answerKey != 'E');
    if (state.answerKey != 'K') return;
    params.param1.assign(1, 's');  // assigning the literal trips GCC 12's -Wrestrict
    d.gotoXY(4, 19);
    d.clrEol();
    for (std::size_t n = 0; n < catalogue.lineCount(T::testStepHelp); ++n)
        d.writeLn(catalogue.line(T::testStepHelp, n));
    std::optional<double> typed;
    for (;;) {
        d.gotoXY(25, 22);
        d.clrEol();
        d.write(catalogue[T::testStepQuestion]);
        typed = machine.readReal();
        if (typed) break;
        // Not a number: the question is asked again on the same row.
        d.gotoXY(1, 23);
        d.clrEol();
    }
    TestStepAnswer a = testStepFromAnswer(*typed);
    state.testStep = a.testStep;
    if (a.limited) {
        d.gotoXY(23, 22);
        d.clrEol();
        d.textColor(11);
        d.write(catalogue[T::testStepLimit]);
        d.gotoXY(79, 24);
        machine.delay(3000);
    }
}

void Tracker::writeTuningReferenceLines() {
    auto& d = machine.display;
    for (int row : {19, 20, 21}) clearRow(row);
    d.gotoXY(8, 22);
    d.clrEol();
    d.write(
        catalogue.fill(T::referencePulseLine, {base::formatReal(tuning.rxTunedFrequency, 9, 4)}));
    d.gotoXY(5, 23);
    d.write(catalogue[T::referenceScriptLine]);
    d.gotoXY(79, 24);
    // Read directly rather than through askKey: whichever key is pressed goes on.
    state.answerKey = machine.readKey();
    clearRow(22);
    clearRow(23);
}

// The preparation phase: the configuration, the element file, the start pair and
// the station. True for a quick start, which skips the information screen, the
// banner and the test question.
bool Tracker::prepareStartup() {
    auto& d = machine.display;
    d.setTextMode();
    d.textColor(14);
    if (params.param1 == "?") helpLoop();
    d.clrScr();
    // Loaded first, because the clock zone, time keeper and information screen take their values
    // from it.
    config = datafiles::loadTrackerConfig(machine, catalogue);
    // The PC clock is kept on the zone the configuration names, as the DOS PC was.
    machine.clock.setZoneHours(config.file.clockOffsetHours);
    machine.delay(2000);
    d.clrScr();
    elementFile.checkElementFile(machine, catalogue);
    // A number outside 1 to 24 reads no pair and leaves both names untouched.
    if (params.pairNumber >= 1 && params.pairNumber <= 24) {
        auto pair = datafiles::readStartPair(machine, params.pairNumber);
        state.pairSat1 = pair.pairSat1;
        state.pairSat2 = pair.pairSat2;
    }
    station.readStation(machine, params.param1, elementFile.radatDate, catalogue);
    rotator.startupPhase = false;
    timeKeeper.resetForStartup(config.file.clockOffsetHours);
    tuning.resetBeepSpacing();
    worldMap.resetScreenState();
    state.panelHeaderText.assign(catalogue[T::panelHeader]);
    state.modeLabel.assign(catalogue[T::panelModeLabel]);
    state.antennaAngleLabel.assign(catalogue[T::panelSquintLabel]);
    state.modeRangeLabel.assign(catalogue[T::panelModeRangeLabel]);
    state.modeTimesLabel.assign(catalogue[T::panelModeTimesLabel]);
    worldMap.setStation(map::StationPosition::from(station));
    messages.setRows(5, 7, 18);
    d.clrScr();
    rotator.startupPhase = true;
    state.answerKey = 'K';
    const bool quick = isQuickStart(params.param1);
    if (!quick) {
        // Cleared once readStation has used it, so in an ordinary start only the test answer can
        // choose a direction line style other than OnChange.
        params.param1.clear();
        writeInformationScreen();
    }
    return quick;
}

void Tracker::runStartup() {
    auto& d = machine.display;
    const bool quick = prepareStartup();

    // Main start-up.
    worldMap.readMapFile();
    // Set before the questions because writeTuningReferenceLines prints it.
    tuning.rxTunedFrequency = 435.150;
    timeKeeper.setClockDate(machine.now());
    timeKeeper.computeSiderealRef();
    // The value kept by a quick start, and by the answer E.
    state.testStep = 0;
    keepStartPair();
    state.versionDate.assign("08.03.94");
    d.gotoXY(11, 12);
    // The map's scale and colours follow the adapter (WorldMap::setGraphics).
    if (d.adapter() != pc::Adapter::Vga && d.adapter() != pc::Adapter::Cga) refuseAdapter();
    d.gotoXY(16, 8);
    d.textColor(15);
    d.write(catalogue[T::startTuningNote]);
    askStartupQuestions(quick);
    worldMap.setGraphics(d.adapter(), config.file.mapColour);
    // The test answer may have made param1 "s".
    worldMap.setDirectionLineStyle(directionLineStyle(params.param1));
    // Passed on only now, since the questions above decide it.
    timeKeeper.setTestStep(state.testStep);
    rotator.startupRotatorCheck();
    rotator.startupPhase = false;
    d.textColor(14);
    if (rotator.antennaControl) rotator.loadRotatorCalibration();
    messages.setRows(5, 7, 18);
    d.clrScr();
    // Comes before the choice, which starts from the index, mode and list range set there.
    initialiseTrackingState();
    chooseSatellites();
    trackingCycle();
}

// The start pair is kept for F7; parameter [2] x starts without it.
void Tracker::keepStartPair() {
    state.startPairSat1 = state.pairSat1;
    state.startPairSat2 = state.pairSat2;
    // With the pair emptied, chooseSatellites asks for numbers; the copies made above stay.
    if (params.param2 == "x") {
        state.pairSat1.clear();
        state.pairSat2.clear();
    }
}

// The banner, the test question and the tuning reference lines, unless a quick
// start skips them.
void Tracker::askStartupQuestions(bool quick) {
    messages.setRows(19, 20, 21);
    if (quick) {
        // Replaces the rows just set for the question screens; runStartup goes to 5, 7 and 18
        // after the rotator check.
        messages.setRows(10, 12, 14);
    } else {
        writeBanner();
        askTestQuestion();
        writeTuningReferenceLines();
    }
}

void Tracker::initialiseTrackingState() {
    state.stateLetter = 'x';
    state.twoSatMode = false;
    // chooseByNumber counts on index 1 with two-satellite mode off: it then asks for the first
    // satellite and, in text mode, about alternation.
    state.chooseIndex = 1;
    passSearch.resetForStartup();
    satellite.attitude.attitudeName1.clear();
    satellite.attitude.attitudeName2.clear();
    tuning.sat1ListFrequency = 0;
    state.lastFootprintTime = -1;
    worldMap.resetMarks();
    // showSatelliteList moves these copies from page to page, and the element file's own range
    // stays as it was.
    state.listFirst = elementFile.listFirst;
    state.listLast = elementFile.listLast;
}

}  // namespace shell
