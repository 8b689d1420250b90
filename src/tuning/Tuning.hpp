#pragma once
// Frequency control: the per-satellite frequency set-up, Doppler following by
// up/down pulses on the parallel port's control register, the test-mode pulse
// panel, and the serial rig script. Owned by the tracking shell, which calls:
//   startUp                  start-up, once the configuration is loaded (steps 6, 9, 16),
//                            or resetBeepSpacing for step 9 alone
//   setUpFrequencyControl    satellite set-up, step 2
//   lookUpStartFrequencies   satellite choice, steps 13-14
//   resetOnSatelliteChange   resetSatelliteState, steps 4 and 9
//   clearTuningPanel         satellite set-up, step 8
//   testModeLabel            tracking pass, step 8 (when marksEnabled is 0)
//   tuningCadence            tracking pass, step 14 (with currentIsSat1); the shell
//                            writes the Doppler lines it returns
//   rigScriptTriggers        tracking pass, step 15
//   beepsFaster, beepsSlower F2 and F3 in key poll 1
// Everything it drives goes through the port bus.

#include <cstdint>
#include <optional>

#include "datafiles/Messages.hpp"
#include "datafiles/PString.hpp"
#include "datafiles/TrackerConfig.hpp"
#include "orbit/Doppler.hpp"
#include "orbit/PassSearch.hpp"
#include "orbit/Satellite.hpp"
#include "orbit/TimeKeeper.hpp"
#include "pc/Machine.hpp"
#include "texts/Catalogue.hpp"
#include "tuning/CatTuning.hpp"
#include "tuning/FrequencyList.hpp"

namespace tuning {

// Control-register values of the tuning lines (pin 14 by bit 1 inverted, pin 16 by
// bit 2 direct).
namespace control {
constexpr std::uint8_t idle = 4;       // both lines high
constexpr std::uint8_t downPulse = 6;  // pin 14 low
constexpr std::uint8_t upPulse = 0;    // pin 16 low
}  // namespace control

// What the tuning reads from the rest of the tracker, by reference.
struct TuningLinks {
    pc::Machine& machine;
    const datafiles::LoadedConfig& config;
    const datafiles::MessageLines& messages;
    const orbit::Satellite& satellite;    // look.slantRange, look.elevation
    const orbit::TimeKeeper& time;        // utHours, currentTime
    const orbit::PassSearch& passSearch;  // the AOS times of both slots
    orbit::Doppler& doppler;              // its figures are the status panel's too
    const int& testStep;                  // s; 0 = real time
    const bool& antennaControl;
    const std::uint8_t& rotatorControlImage;  // written back after a burst
    const double& controlMinElevationDeg;     // the rotator's; used with antenna control
    const datafiles::PString<13>& currentSat;
    const datafiles::PString<13>& sat1Name;
    const datafiles::PString<13>& sat2Name;
    texts::Catalogue text{};  // the operator texts
};

// v at the precision of the files' reals. Frequencies are kept so, which lets a
// start frequency from the list compare equal to the same tuned frequency.
double real48(double v);

// Pulses a tuning step gives: d / step rounded, halves away from zero, and none
// while |d| is below one step (or the step is not positive, or any of the three
// is not a finite number). Positive = down. Never more than maxPulseCount either way.
long pulseCount(double rxTunedFrequency, double rxTargetFrequency, double tuningStepMHz);
inline constexpr long maxPulseCount = 1L << 40;

// One burst lasts about a second at most: the keys, the rotators and their
// supervision wait no longer, and the rest of a long catch-up follows in the next
// tuning steps. burstLimit is the number of pulses of pulseMs each that fit, at
// least one.
inline constexpr long burstBudgetMs = 1000;
long burstLimit(long pulseMs);

// The rig script is sent now (rig-script mode, pulse tuning and the send armed
// checked by the caller).
struct SendCheck {
    double elevationDeg = 0;
    double minElevationDeg = 0;  // control minimum; 0 without antenna control
    double aosTime1 = 1.0;
    double aosTime2 = 1.0;
    bool currentIsSat1 = false;
    double sat1ListFrequency = 0;
};
bool rigScriptDue(const SendCheck& c);

class Tuning {
  public:
    explicit Tuning(const TuningLinks& links);
    Tuning(const Tuning&) = delete;
    Tuning& operator=(const Tuning&) = delete;

    // Program start: the receiver is taken to be on 435.150 MHz, no pulses yet,
    // the beep spacing at pulsePauseMs, the frequency list not read.
    void startUp();
    void resetBeepSpacing();
    void setUpFrequencyControl(const datafiles::PString<13>& currentSat);
    // The last-match look-up of the chosen satellites' start frequencies.
    void lookUpStartFrequencies(const datafiles::PString<13>& sat1,
                                const datafiles::PString<13>& sat2);
    void resetOnSatelliteChange();
    void clearTuningPanel();
    // The panel header in test mode and plain up/down mode.
    void testModeLabel(const datafiles::PString<13>& currentSat);
    // At most one tuning step per 0.0015 h of utHours, at the satellite's slant
    // range; the gate uses satellite 1's AOS when currentIsSat1, else satellite 2's.
    // Returns the panel's Doppler lines when the step has new ones.
    std::optional<orbit::DopplerLines> tuningCadence(bool currentIsSat1);
    // The same with the range and the AOS time given.
    std::optional<orbit::DopplerLines> tuningCadence(double slantRange, double aosTime,
                                                     const datafiles::PString<13>& currentSat);
    std::optional<orbit::DopplerLines> tuningStep(double slantRange, double aosTime,
                                                  const datafiles::PString<13>& currentSat);
    // Sends the armed rig script when the satellite is up, or early when the
    // alternation leaves no later chance.
    void rigScriptTriggers();
    void rigScriptTriggers(double elevationDeg, double minElevationDeg, double aosTime1,
                           double aosTime2, const datafiles::PString<13>& currentSat);
    void runRigScript(const datafiles::PString<13>& currentSat);
    void beepsFaster();  // F2
    void beepsSlower();  // F3
    void loadFrequencyList(const datafiles::PString<13>& currentSat);
    void writeTuningControl(std::uint8_t value);
    // Time one pulse takes: its length and pause, in test mode also the panel's
    // tone and spacing.
    long pulseMs() const;

    FrequencyList frequencyList;
    double rxTunedFrequency = 435.150;  // MHz
    double rxTargetFrequency = 0;       // MHz
    double startFrequency = 0;          // MHz
    double uplinkFrequency = 0;         // MHz
    double downlinkFrequency = 0;       // MHz
    double frequencyOffset = 0;         // MHz
    bool pulseTuningOn = false;
    bool rigScriptMode = false;
    bool currentFsk = false;  // the current satellite's list entry carries FSK
    int txPerRxTurn = 0;      // its passband (FrequencyEntry)
    std::int16_t pulseSum = 0;
    int testBeepSpacingMs = 0;
    std::uint8_t tuningControlByte = control::idle;
    double prevRange = 0;      // km
    double prevRangeTime = 0;  // hours
    bool rigSendArmed = false;
    bool frequencyListLoaded = false;
    double sat1ListFrequency = 0;  // MHz
    double sat2ListFrequency = 0;  // MHz
    datafiles::PString<13> panelLabel;
    // --rig-doppler: a CAT rig set every tracking pass, instead of pulses and scripts.
    CatTuning cat;

  private:
    void pulse(std::uint8_t value, double change, int sumChange,
               const datafiles::PString<13>& currentSat);
    void showPulsePanel(const datafiles::PString<13>& currentSat);
    void writeFrxLine();
    void writeSumLine(const datafiles::PString<13>& currentSat);
    void writeFrequencyLines();
    void programPort(std::uint16_t base, std::uint16_t divisor);
    void sendLine(std::uint16_t base, std::string_view text);

    pc::Machine& machine;
    const texts::Catalogue catalogue;
    const datafiles::LoadedConfig& config;
    const datafiles::MessageLines& messages;
    const orbit::Satellite& satellite;
    const orbit::TimeKeeper& time;
    const orbit::PassSearch& passSearch;
    orbit::Doppler& doppler;
    const int& testStep;
    const bool& antennaControl;
    const std::uint8_t& rotatorControlImage;
    const double& controlMinElevationDeg;
    const datafiles::PString<13>& trackedSat;  // the shell's currentSat
    const datafiles::PString<13>& sat1Name;
    const datafiles::PString<13>& sat2Name;
};

}  // namespace tuning
