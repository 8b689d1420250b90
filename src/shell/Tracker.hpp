#pragma once
// The tracker: one of each subsystem, wired with references, and the shell's own
// tracking state. Program.cpp builds it and runs the start-up, which goes on into
// the satellite choice and the tracking cycle until the program ends.

#include <cstdint>
#include <string>
#include <vector>

#include "datafiles/ElementFile.hpp"
#include "datafiles/Messages.hpp"
#include "datafiles/PString.hpp"
#include "datafiles/StationFile.hpp"
#include "datafiles/TrackerConfig.hpp"
#include "map/WorldMap.hpp"
#include "modes/ModeSchedule.hpp"
#include "orbit/Doppler.hpp"
#include "orbit/PassSearch.hpp"
#include "orbit/Satellite.hpp"
#include "orbit/TimeKeeper.hpp"
#include "pc/DeviceNotices.hpp"
#include "pc/Machine.hpp"
#include "rotator/Rotator.hpp"
#include "shell/Alternation.hpp"
#include "shell/KeyTable.hpp"
#include "shell/Parameters.hpp"
#include "shell/PassEvents.hpp"
#include "shell/RotatorPlans.hpp"
#include "tables/TableViewer.hpp"
#include "texts/Catalogue.hpp"
#include "tuning/Tuning.hpp"

namespace remote {
class StationView;
}

namespace shell {

using SatName = datafiles::PString<13>;

// The shell's values of the start-up, the tracking cycle, the satellite choice,
// the alternation and the status panel.
struct TrackingState {
    // Start-up.
    int testStep = 0;  // s; 0 = real time
    datafiles::PString<8> versionDate;
    std::uint8_t answerKey = 'K';
    SatName pairSat1, pairSat2, startPairSat1, startPairSat2;
    datafiles::PString<71> panelHeaderText;
    datafiles::PString<10> modeLabel;
    datafiles::PString<45> antennaAngleLabel;
    datafiles::PString<30> modeRangeLabel;
    datafiles::PString<30> modeTimesLabel;

    // Tracking cycle.
    SatName currentSat, sat1Name, sat2Name;
    bool twoSatMode = false;
    std::uint8_t stateLetter = 'x';  // 'x', 's' keep the time, 'u' redraw; also every key read
    std::uint8_t scanCode = 0;
    bool panelRedraw = true;
    double lastFootprintTime = -1;  // days; 0 after the table viewer

    // Satellite choice.
    int chooseIndex = 1;
    int chosenNumber = 0;
    int listFirst = 1;
    int listLast = 0;
    int listColumn = 0;

    // Alternation.
    AlternationFlags alternation;

    // Status panel.
    datafiles::PString<45> pairLine1, pairLine2;
    datafiles::PString<13> qsoText;
    double trendReference = 0;  // degrees
};

// How a pass of the cycle ended.
enum class PassEnd {
    Next,              // the next pass follows
    ChooseSatellites,  // F5, F6, F7: back to the satellite choice
    Switch,            // an automatic switch to pendingSwitch
};

class Tracker {
  public:
    Tracker(pc::Machine& machine, Parameters parameters, texts::Catalogue catalogue = {});
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    // Start-up, then the satellite choice and the tracking cycle. Ends only
    // through ProgramExit.
    [[noreturn]] void runStartup();

    // Program time (ms) of the last tracking pass's clock reading.
    std::int64_t lastPassClock() const { return lastPassClockMs; }

    // The satellite choice, ending in the satellite set-up.
    void chooseSatellites();
    void dropUnusablePair();
    void chooseByNumber();
    void askAlternation();
    int askSatelliteNumber();
    void refuseMissingNumber();
    void showSatelliteList();

    void resetSatelliteState();
    void satelliteSetup();
    // The endless loop of passes, with the choices and switches between them.
    [[noreturn]] void trackingCycle();
    // One pass, steps 1-22.
    PassEnd runPass();
    // Set under --orbit sgp4: the whole element sets of RADAT.OMM, from which
    // every figure comes; a satellite without one is refused at the choice.
    std::optional<datafiles::FullElementSlots> wholeSets;
    // What the station's devices have to tell, taken once per tracking pass.
    std::vector<pc::DeviceNotices*> deviceNotices;
    // Their notices on the row below the pair lines, which the tracking screen
    // leaves free, padded to its field so nothing of the panel is touched.
    void showDeviceNotices();
    // A notice in the operator's language, CP437.
    std::string noticeText(const pc::DeviceNotice& notice) const;
    static constexpr int noticeRow = 22;
    static constexpr int noticeColumn = 3;
    static constexpr std::size_t noticeWidth = 76;
    std::string noticeShown;      // the kind of the notice on its row; empty when clear
    std::string noticeShownText;  // its text, CP437, for the web view; empty when clear
    // currentSat := name, the reset, the element set and the set-up.
    void automaticSwitch(const SatName& name);

    void writeStatusPanel();
    void writeTrendArrow();
    void writePairLines();
    void writePassBoxes();

    pc::Machine& machine;
    const texts::Catalogue catalogue;  // the operator texts of the language chosen at start
    Parameters params;
    TrackingState state;
    datafiles::LoadedConfig config;
    datafiles::MessageLines messages;
    datafiles::ElementFile elementFile;
    datafiles::Station station;
    orbit::TimeKeeper timeKeeper;
    orbit::Satellite satellite;
    orbit::PassSearch passSearch;
    orbit::Doppler doppler;
    map::WorldMap worldMap;
    rotator::Rotator rotator;
    tuning::Tuning tuning;
    modes::ModeSchedule modes;
    tables::TableViewer tables;

    SatName pendingSwitch;                      // target of the switch a pass ended with
    remote::StationView* remoteView = nullptr;  // the web view and feed, when on
    PassEvents events;          // the station's commands at AOS, LOS and a new satellite
    RotatorPlans rotatorPlans;  // each pass planned, pre-pointed and parked, behind rotctld
    PassEventFacts passEventFacts() const;

  private:
    // Start-up.
    bool prepareStartup();
    void keepStartPair();
    void askStartupQuestions(bool quick);
    void helpLoop();
    void writeInformationScreen();
    [[noreturn]] void refuseAdapter();
    void writeBanner();
    void askTestQuestion();
    void writeTuningReferenceLines();
    std::uint8_t askKey();  // one key, upper-cased into answerKey
    void clearRow(int row);
    void initialiseTrackingState();

    void clearMessageLine(int n) { messages.clearMessageLine(machine.display, n); }
    void loadCurrentElements();
    // The set-up message's notice of element sets more than two weeks from the
    // tracking time, with their age in days, at (45, messageRow1).
    void writeElementAge();
    std::string staleNotice;  // that notice, CP437; empty for elements fresh enough
    // In English the notice stays in view on the notice row while tracking (the
    // Finnish screens show it on the set-up line only, as they did), while no
    // device's notice holds the row.
    void writeStaleNotice();
    // The satellite's element set describes an orbit the tracker can follow.
    bool orbitUsable(const SatName& name);
    // Under --orbit sgp4, its whole set with an orbit SGP4 can follow.
    std::optional<datafiles::FullElementSet> wholeSetOf(const SatName& name);
    // "  ratatiedot virheelliset !" after the name or number written (under
    // --orbit sgp4, for a set SGP4 lacks, the name and the command that writes
    // it), the bell, two seconds, message row 3 cleared.
    void refuseElements(const SatName& name, bool nameWritten);
    bool currentIsSat1() const { return state.currentSat == state.sat1Name; }
    bool searchRunning() const;
    void enableMarks();

    // The alternation's decisions carried out; true when a switch ends the pass.
    AlternationState alternationState();
    bool carryOut(const AlternationEffects& effects);
    void startSearch();
    void writePassHeader();

    // Key polls 1-3; poll 2 tells when the pass leaves for the satellite choice.
    KeyCommand readPollKey(int poll);
    void keyPoll1();
    bool keyPoll2();
    void keyPoll3();
    void leaveForChoice();
    void announceSingleMode();
    void viewTables();
    [[noreturn]] void endProgram();
    // On the real clock: waits until a pass period after the last clock read of a
    // tracking pass.
    void paceTrackingPass();
    // Something of the station needs passes at their full rate in real time.
    bool keepsPassRhythm() const;
    std::int64_t lastPassClockMs = 0;
    // This tracking pass waits before key poll 2, the next one before its clock.
    bool waitBeforeKeyPoll2 = false;
};

}  // namespace shell
