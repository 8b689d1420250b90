#pragma once
// The program's start-up: parameters, help screens, configuration and data-file
// checks, the information screen, the graphics check, the banner, the test-mode
// question and the tracking state the satellite choice starts from. main() runs it.

#include <cstdint>
#include <optional>
#include <string_view>

#include "datafiles/ElementFile.hpp"
#include "datafiles/Messages.hpp"
#include "datafiles/PString.hpp"
#include "datafiles/StationFile.hpp"
#include "datafiles/TrackerConfig.hpp"
#include "map/WorldMap.hpp"
#include "orbit/PassSearch.hpp"
#include "orbit/TimeKeeper.hpp"
#include "platform/Machine.hpp"
#include "shell/Parameters.hpp"

namespace shell {

// Row 13 of the information screen: which supervision and locks are on.
struct SupervisionLine {
    int column = 0;
    std::string_view text;  // CP437
};
std::optional<SupervisionLine> supervisionSummary(const datafiles::LoadedConfig& config);

// The test step typed at the test question: |value| rounded, at most 59; the flag
// tells whether the limit message is due.
struct TestStepAnswer {
    int testStep = 0;
    bool limited = false;
};
TestStepAnswer testStepFromAnswer(double typed);

class Tracker {
public:
    Tracker(platform::Machine& machine, Parameters parameters);
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    // Steps 1-31 of the start-up, then the satellite choice and the tracking cycle.
    // Ends only through ProgramExit.
    [[noreturn]] void runStartup();

    platform::Machine& machine;
    Parameters params;
    datafiles::LoadedConfig config;
    datafiles::MessageLines messages;
    datafiles::ElementFile elementFile;
    datafiles::Station station;
    orbit::TimeKeeper timeKeeper;
    orbit::PassSearch passSearch;
    map::WorldMap worldMap;  // reads passSearch.marksEnabled

    double rxTunedFrequency = 435.150;  // MHz
    int testStep = 0;                   // s; 0 = real time
    datafiles::PString<8> versionDate;
    int graphicsKind = 0;  // 0 none, 1 VGA, 2 CGA
    int graphicsScale = 1;
    int backgroundColour = 0;
    int landColour = 0;
    bool antennaControl = false;
    bool startupPhase = false;
    std::uint8_t answerKey = 'K';
    datafiles::PString<13> pairSat1, pairSat2, startPairSat1, startPairSat2;

    datafiles::PString<71> panelHeaderText;
    datafiles::PString<10> modeLabel;
    datafiles::PString<45> antennaAngleLabel;
    datafiles::PString<30> modeRangeLabel;
    datafiles::PString<30> modeTimesLabel;

private:
    void helpLoop();
    void writeInformationScreen();
    [[noreturn]] void refuseAdapter();
    void writeBanner();
    void askTestQuestion();
    void writeTuningReferenceLines();
    std::uint8_t askKey();  // one key, upper-cased into answerKey
    void clearRow(int row);
    [[noreturn]] void waitForEnd();
};

}  // namespace shell
