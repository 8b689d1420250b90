/*
 * Takes the tracker from an empty text screen to the running tracking cycle. prepareStartup reads
 * the configuration first, because the clock zone and the timekeeper take their offset from it,
 * then the element file, the start pair and the station. runStartup sets the start values, asks
 * its questions unless the start is quick, checks the rotator and hands over to chooseSatellites
 * and trackingCycle. The steps share the first command parameter, the test step and the last key
 * in state.answerKey, and later steps rely on what earlier ones leave there.
 */
#include "shell/Startup.hpp"

#include <array>
#include <cmath>
#include <string>

#include "datafiles/ConfigFile.hpp"
#include "datafiles/PairFile.hpp"
#include "platform/Cp437.hpp"
#include "platform/Numbers.hpp"
#include "shell/Tracker.hpp"

namespace shell {

using namespace platform::literals;
using platform::formatInt;

// Picks the line by the sign of the two turn times: above zero the axis is supervised, exactly
// zero it is not. A lock is mentioned only for a supervised axis, so with azimuth 2 h, elevation 0
// and both locks set the text names the azimuth lock alone, at column 16. Each text carries its
// own start column because the lengths differ; a changed text needs its column worked out again.
std::optional<SupervisionLine> supervisionSummary(const datafiles::LoadedConfig& c) {
    const bool az = c.azTurnHours > 0, el = c.elTurnHours > 0;
    const bool azOff = c.azTurnHours == 0, elOff = c.elTurnHours == 0;
    const bool azLock = c.file.azLock, elLock = c.file.elLock;
    if (az && el) {
        if (azLock && elLock)
            return SupervisionLine{
                9, "AZ- ja EL-ohjausvalvonta. AZ- ja EL-ohjauslukitus, poisto <F8>"_cp};
        if (azLock)
            return SupervisionLine{12,
                                   "AZ- ja EL-ohjausvalvonta.  AZ-ohjauslukitus, poisto <F8>"_cp};
        if (elLock)
            return SupervisionLine{12,
                                   "AZ- ja EL-ohjausvalvonta.  EL-ohjauslukitus, poisto <F8>"_cp};
        return SupervisionLine{18, "AZ- ja EL-ohjausvalvonta. Ei ohjauslukitusta"_cp};
    }
    if (az && elOff)
        return azLock ? SupervisionLine{16, "AZ-ohjausvalvonta. AZ-ohjauslukitus, poisto <F8>"_cp}
                      : SupervisionLine{24, "AZ-ohjausvalvonta, ei lukitusta"_cp};
    if (azOff && el)
        return elLock ? SupervisionLine{16, "EL-ohjausvalvonta. EL-ohjauslukitus, poisto <F8>"_cp}
                      : SupervisionLine{24, "EL-ohjausvalvonta, ei lukitusta"_cp};
    if (azOff && elOff) return SupervisionLine{26, "Ei antennien ohjausvalvontaa"_cp};
    return std::nullopt;  // a negative time matches no row
}

namespace {

// Parameter [1] s pulses the direction line, e draws none, any other follows changes.
map::DirectionLineStyle directionLineStyle(const std::string& param1) {
    // After a start that was not quick the parameter is empty here, which gives OnChange, or "s"
    // when the test was accepted.
    return param1 == "s"   ? map::DirectionLineStyle::Pulsing
           : param1 == "e" ? map::DirectionLineStyle::Off
                           : map::DirectionLineStyle::OnChange;
}

}  // namespace

TestStepAnswer testStepFromAnswer(double typed) {
    double magnitude = std::fabs(typed);
    // Compare before rounding so that a huge answer cannot overflow.
    if (magnitude >= 59.5) return TestStepAnswer{59, true};
    return TestStepAnswer{static_cast<int>(platform::Round(magnitude)), false};
}

// Members are constructed in the order the class declares them, not in the order of this list. The
// arguments name sibling members such as passSearch.marksEnabled and rotator.antennaControl, so
// moving a declaration in the class can change what already exists when a module is built.
Tracker::Tracker(platform::Machine& m, Parameters parameters)
    : machine(m),
      params(std::move(parameters)),
      worldMap(m, passSearch.marksEnabled),
      rotator(m, config, messages, satellite, worldMap),
      tuning(tuning::TuningLinks{m, config, messages, satellite, timeKeeper, passSearch, doppler,
                                 state.testStep, rotator.antennaControl,
                                 rotator.rotatorControlImage, rotator.controlMinElevation,
                                 state.currentSat, state.sat1Name, state.sat2Name}),
      modes(m, messages, timeKeeper, worldMap.mapScreenOn),
      tables(m) {}

// Leaves the cursor at column 1 of the emptied row.
void Tracker::clearRow(int row) {
    machine.display.gotoXY(1, row);
    machine.display.clrEol();
}

// Stores the upper-case key as well as returning it. Loops of the form askKey() != 'K' &&
// state.answerKey != 'E' depend on that: the second test looks at the same key and does not wait
// for another.
std::uint8_t Tracker::askKey() {
    state.answerKey = platform::upCaseKey(machine.readKey());
    return state.answerKey;
}

void Tracker::helpLoop() {
    auto& d = machine.display;
    static constexpr std::array page1 = {
        "A.  Vain yksi parametri ohjelmanimen xxxxxx jälkeen merkin [1] kohdalla:"_cp,
        "    k    Ohjelma siirtyy  suoraan  antennien ohjaukseen. Suuntaviiva asema-"_cp,
        "         paikasta satelliitin projektioon muuttuu vasta, kun joko laskettu"_cp,
        "         tai ohjattu suuntakulma (Az) asemapaikasta satelliittiin muuttuu."_cp,
        "    s    Ohjelma siirtyy suoraan  antennien  ohjaukseen. Sykkivä suuntavii-"_cp,
        "         va."_cp,
        "    e    Ohjelma siirtyy  suoraan antennien ohjaukseen. Ei suuntaviivaa."_cp,
        ""_cp,
        "B.  Jos annat edellämainitun parametrin  [1] ja merkin [2] kohdalle  r, oh-"_cp,
        "    jelma keskeyttää toisen  satelliitin nollakorkeuden  (AOS)  laskemisen"_cp,
        "    ellei se satu laskentahetkeä seuraavalle  satelliitin kierrokselle. Pa-"_cp,
        "    rametri r lyhentää tällä tavoin käynnistysaikaa."_cp,
        ""_cp,
        "C.  Jos annat edellämainitun parametrin  [1] ja merkkien  [2] kohdalle  x,"_cp,
        "    ohjelma toimii samoin kuin kohdassa  B, mutta ei seuraa ennakkovalittu-"_cp,
        "    ja satelliitteja. Ohjelma tarjoaa näppäimistöllä valittavaksi yksi tai"_cp,
        "    kaksi satelliittia tiedostosta  RADAT.SAT.  Sen jälkeen voidaan näppäi-"_cp,
        "    mellä F7 valita seurantaan tiedoston  SATSEL.DTA se sateliittipari, jo-"_cp,
        "    ka valittiin ohjelman käynnistyksessä. Näppäimen F6 painamisen jälkeen"_cp,
        "    voidaan valita mikä hyvänsä satelliittipari tiedostosta SATSEL.DTA."_cp,
    };
    static constexpr std::array page2 = {
        "D.  Voit antaa edellämainitujen  parametrien lisäksi merkin  [3]  kohdalle"_cp,
        "    tiedoston  SATSEL.DTA satelliittiparin numeron  1..25. Tällöin ohjelma"_cp,
        "    käynnistyy  seuraamalla näin valittua  satelliittiparia, jos se on tal-"_cp,
        "    lennettu tiedostoon SATSEL.DTA. Jollei parametriä [3] anneta tai valit-"_cp,
        "    tua  satelliittiparia ole tiedostossa  SATSEL.DTA, satelliitin valinta"_cp,
        "    suoritetaan näppäimistön avulla ohjelman esittämästä luettelosta."_cp,
        ""_cp,
        "    Seuraavassa esimerkkejä ohjelman ORBIKON.EXE käynnistämisestä"_cp,
        ""_cp,
        "    Kohta A.  c:> orbikon s         Kohta B.  c:> orbikonv s r"_cp,
        "    Kohta C.  c:> orbikon s x       Kohta D.  c:> orbikonv s x 3"_cp,
        ""_cp,
        "    Huomaa parametreja erottava väli."_cp,
        ""_cp,
        "Näppäimellä F9 siirrytään lukemaan .LOC-päätteisiä seurantataulukoita, jot-"_cp,
        "ka on laadittu satelliittikohtaisesti ohjelmalla  SEURANTO.EXE. Seurantaan"_cp,
        "paluu tapahtuu nopeasti, kun taulukoiden lukeminen päätetään."_cp,
        ""_cp,
    };
    // Both pages are shown again for any key but E; the key between the pages is only a pause.
    do {
        d.clrScr();
        d.textColor(11);
        d.writeLn("VOIT KÄYNNISTÄÄ OHJELMAN PARAMETREILLÄ [1] [2] [3]"_cp);
        d.writeLn();
        d.writeLn("Käynnistys: xxxxxx [1] [2] [3]"_cp);
        d.writeLn();
        d.textColor(14);
        for (auto line : page1) d.writeLn(line);
        // The first page's 20 lines fill rows 5 to 24 below its heading, and 69 blanks put the ten
        // characters of the prompt at columns 70 to 79.
        d.write(std::string(69, ' '));
        d.writeLn("jatkuu ..."_cp);
        machine.readKey();
        d.clrScr();
        d.gotoXY(1, 3);
        // Starting at row 3, the 18 lines end at row 20, which leaves row 21 for the closing line
        // and row 23 for the question.
        for (auto line : page2) d.writeLn(line);
        d.textColor(11);
        d.writeLn("Ohjelman käyttöohjeet luettavissa, jollei paramterejä käytetä."_cp);
        d.textColor(14);
        d.writeLn();
        d.write("Toisto k/e ? "_cp);
    } while (askKey() != 'E');
}

void Tracker::writeInformationScreen() {
    auto& d = machine.display;
    const auto& f = config.file;
    // Takes the column before the row, as gotoXY does, and sets the colour on every call, so the
    // calls do not depend on one another's order.
    auto at = [&](int col, int row, int colour, std::string_view text) {
        d.gotoXY(col, row);
        d.textColor(colour);
        d.write(text);
    };
    at(8, 4, 14, "Antennien ohjaus QQ0AAA/QQ0BBB   Rigin taajuuden PC-ohjaus QQ0CC"_cp);
    at(23, 6, 14,
       "Antennien ohjauskynnys " + platform::formatReal(f.antennaThreshold, 2, 0) + " astetta");
    // The field widths keep the line at 51 characters for numbers that fit them, so column 14
    // leaves it roughly centred on 80 columns.
    std::string line7 = "Aikaero " + formatInt(f.clockOffsetHours, 2) + " H * Lpt" +
                        formatInt(f.lptNumber, 1) + " * ohjauspulssi " +
                        formatInt(f.pulseLengthMs, 3) + " ms * " + std::string("väri="_cp) +
                        formatInt(f.mapColour, 2);
    at(14, 7, 14, line7);
    at(7, 9, 14, "Down/Up-taajuusohjaus rinnakkaisportin liitännöillä no 14 ja no 16"_cp);
    at(11, 10, 14,
       f.pulseBeep ? "  Antaa Rx-taajuuden ohjauspulsseja vastaavat äänimerkit"_cp
                   : "Ei anna Rx-taajuuden ohjauspulsseja vastaavia äänimerkkejä"_cp);
    at(6, 12, 11, "Käytä tukiohjelmia PARVAL ASETO TAAJUPO ZOZ RATAPAI TOIMIJA KIERTOH"_cp);
    // Row 13 stays empty when a negative turn time matches no line.
    if (auto s = supervisionSummary(config)) at(s->column, 13, 12, s->text);
    at(12, 14, 14, "Suuntakorjaus antennin ohjauksessa <F1>  Keskeytys  <F10>"_cp);
    at(12, 15, 14, "Yksittäisten satelliittien valinta <F5>  SATSEL.DTA  <F6>"_cp);
    at(13, 16, 11, "Paluu käynnistettäessä valittuun satelliittipariin <F7>"_cp);
    at(4, 17, 10, "Kahden satelliitin seuranta voidaan valita itsetoimivasti vuorottelevaksi"_cp);
    at(3, 18, 10, "Samanaikaisesti kuultavista  satelliiteista on prioriteetti ensin valitulla"_cp);
}

void Tracker::refuseAdapter() {
    auto& d = machine.display;
    d.gotoXY(6, 5);
    d.writeLn("Ohjelma ei ole pystynyt tunnistamaan mikrosi grafiikkaa."_cp);
    d.writeLn();
    d.writeLn("    Tämä ohjelma ei valitettavasti toimi  nyt käyttämälläsi mikrolla."_cp);
    d.writeLn();
    d.writeLn("    Ohjelma KIERTAJA todennäköisesti toimii. Käytä sen lisänä apuoh-"_cp);
    d.write("    jelmaa ZOVEVA.EXE, jos mikron grafiikka on HERCULES"_cp);
    // The cursor is parked in the lower right corner, clear of the text, as before the other
    // pauses on these screens.
    d.gotoXY(79, 24);
    // This call must not come back: runStartup has no check after refuseAdapter and would go on to
    // the questions and the map graphics.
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
    // Back to background 0 before anything is written below the banner, or that text would stand
    // on the banner's colour.
    d.textBackground(0);
    d.textColor(15);
    d.gotoXY(32, 2);
    d.write(state.versionDate.view());
    d.write("  QQ0QQ");
    d.textColor(14);
    d.gotoXY(6, 11);
    d.write("Tämä ohjelma kirjoittaa uuden .NXT-tiedoston satelliitin vaihtuessa"_cp);
}

// Only K leads on to the step question; E returns with the test step still at the 0 runStartup
// gave it. The answer goes to state.testStep here and reaches the timekeeper later, when
// runStartup calls setTestStep.
void Tracker::askTestQuestion() {
    auto& d = machine.display;
    do {
        d.gotoXY(29, 19);
        d.clrEol();
        d.write("Ohjelman testaus k/e ? "_cp);
    } while (askKey() != 'K' && state.answerKey != 'E');
    if (state.answerKey != 'K') return;
    // A test runs with the pulsing direction line, since runStartup picks the line's style from
    // this parameter after the questions.
    params.param1 = "s";
    d.gotoXY(4, 19);
    d.clrEol();
    d.writeLn("Jos haluat testata, anna aika-askeleen lisäys, joka on suurempi kuin nolla"_cp);
    d.writeLn(std::string(25, ' ') + std::string("Laskenta-ajan muutos nopeutuu"_cp));
    d.writeLn("    Taajuuspulssien anto hidastuu <F3> painettuna, nopeutuu <F2> painettuna"_cp);
    std::optional<double> typed;
    // Repeats until readReal gives a number; the range is dealt with afterwards by
    // testStepFromAnswer.
    for (;;) {
        d.gotoXY(25, 22);
        d.clrEol();
        d.write("Aika-askeleen lisäys sekuntia ? "_cp);
        typed = machine.readReal();
        if (typed) break;
        // Not a number: the question is asked again on the same row.
        d.gotoXY(1, 23);
        d.clrEol();
    }
    TestStepAnswer a = testStepFromAnswer(*typed);
    state.testStep = a.testStep;
    // The step is already 59 at this point; the notice replaces the question on row 22 and stays
    // for three seconds.
    if (a.limited) {
        d.gotoXY(23, 22);
        d.clrEol();
        d.textColor(11);
        d.write("Askel enintäin 59 sekuntia"_cp);
        d.gotoXY(79, 24);
        machine.delay(3000);
    }
}

void Tracker::writeTuningReferenceLines() {
    auto& d = machine.display;
    // Removes what the test question left on rows 19 to 21; row 22 is cleared just before its new
    // text is written.
    for (int row : {19, 20, 21}) clearRow(row);
    d.gotoXY(8, 22);
    d.clrEol();
    d.write("Up/Down ohjaus: ohjauspulssien summa = 0 taajuudella " +
            platform::formatReal(tuning.rxTunedFrequency, 9, 4) + " MHz");
    d.gotoXY(5, 23);
    d.write("PC-ohjaus: ohjauspulssien summa = 0 satelliitin alkuviritystaajuudella");
    d.gotoXY(79, 24);
    // Waits so that the lines can be read. The key is stored as typed, without the upper-casing of
    // askKey.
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
    // The help comes before the configuration and element file are loaded, so it can be read
    // without them. "?" then goes on as an ordinary start.
    if (params.param1 == "?") helpLoop();
    d.clrScr();
    config = datafiles::loadTrackerConfig(machine);
    // The PC clock is kept on the zone the configuration names, as the DOS PC was.
    machine.clock.setZoneHours(config.file.clockOffsetHours);
    machine.delay(2000);
    d.clrScr();
    elementFile.checkElementFile(machine);
    if (params.pairNumber >= 1 && params.pairNumber <= 24) {
        auto pair = datafiles::readStartPair(machine, params.pairNumber);
        state.pairSat1 = pair.pairSat1;
        state.pairSat2 = pair.pairSat2;
    }
    // Takes the element file's date, so checkElementFile has to come first.
    station.readStation(machine, params.param1, elementFile.radatDate);
    rotator.startupPhase = false;
    timeKeeper.resetForStartup(config.file.clockOffsetHours);
    tuning.resetBeepSpacing();
    worldMap.resetScreenState();
    state.panelHeaderText.assign("El       Az                              Vaihe    /256  Kierros");
    state.modeLabel.assign("Mode ");
    state.antennaAngleLabel.assign("Antennikulma     astetta");
    state.modeRangeLabel.assign("Modealue  ");
    state.modeTimesLabel.assign("Transp. aikarajat");
    worldMap.setStation(map::StationPosition::from(station));
    messages.setRows(5, 7, 18);
    d.clrScr();
    // Stays true until runStartup has finished the rotator check.
    rotator.startupPhase = true;
    state.answerKey = 'K';
    // Decided before the parameter is cleared below. Clearing it keeps a text that starts nothing,
    // such as "?", from being read again later, when the direction line's style is chosen.
    const bool quick = isQuickStart(params.param1);
    if (!quick) {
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
    // Start frequency of the receiver in MHz. The text written at row 8 below repeats the number
    // as a literal, so the two have to be changed together; the reference lines and the
    // alternation question print the variable.
    tuning.rxTunedFrequency = 435.150;
    timeKeeper.readClockDate(machine);
    timeKeeper.computeSiderealRef();
    // Zeroed before the questions, so a quick start, which skips them, runs without a test step.
    state.testStep = 0;
    keepStartPair();
    state.versionDate.assign("08.03.94");
    d.gotoXY(11, 12);
    // The map's scale and colours follow the adapter (WorldMap::setGraphics).
    if (d.adapter() != platform::Adapter::Vga && d.adapter() != platform::Adapter::Cga)
        refuseAdapter();
    d.gotoXY(16, 8);
    d.textColor(15);
    d.write(" Up/Down-ohjauksessa Rx-alkuviritys 435.150 MHz");
    askStartupQuestions(quick);
    // The graphics, the line style and the timekeeper's step are set after the questions because
    // the test answer can change the last two.
    worldMap.setGraphics(d.adapter(), config.file.mapColour);
    // The test answer may have made param1 "s".
    worldMap.setDirectionLineStyle(directionLineStyle(params.param1));
    timeKeeper.setTestStep(state.testStep);
    rotator.startupRotatorCheck();
    rotator.startupPhase = false;
    d.textColor(14);
    // The calibration is loaded only with antenna control on, and the flag is looked at after the
    // rotator check has run.
    if (rotator.antennaControl) rotator.loadRotatorCalibration();
    messages.setRows(5, 7, 18);
    d.clrScr();
    // Must come before chooseSatellites, which reads the choice index, the two-satellite flag and
    // the list range set there.
    initialiseTrackingState();
    chooseSatellites();
    trackingCycle();
}

// The start pair is kept for F7; parameter [2] x starts without it.
void Tracker::keepStartPair() {
    // Copied before the clearing below, so F7 can still bring the pair back. With x the emptied
    // names make chooseSatellites ask for numbers.
    state.startPairSat1 = state.pairSat1;
    state.startPairSat2 = state.pairSat2;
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
        // A quick start has no information screen or banner to keep clear of. Either set of rows
        // serves just until the rotator check is over, when runStartup goes back to 5, 7 and 18.
        messages.setRows(10, 12, 14);
    } else {
        writeBanner();
        askTestQuestion();
        writeTuningReferenceLines();
    }
}

// Gives the first satellite choice a known start: one satellite, chosen as number one, with no
// marks or attitude names set.
void Tracker::initialiseTrackingState() {
    state.stateLetter = 'x';
    state.twoSatMode = false;
    state.chooseIndex = 1;
    passSearch.resetForStartup();
    satellite.attitude.attitudeName1.clear();
    satellite.attitude.attitudeName2.clear();
    tuning.sat1ListFrequency = 0;
    state.lastFootprintTime = -1;
    worldMap.resetMarks();
    // The range the satellite list starts from. In text mode the list runs to the last satellite
    // and afterwards resets the range to the first eight, so with 20 satellites the map screen
    // later pages through 1 to 8, 9 to 16 and 17 to 20, then starts over.
    state.listFirst = elementFile.listFirst;
    state.listLast = elementFile.listLast;
}

}  // namespace shell
