#pragma once
// Frequency control of the receiver: the per-satellite set-up, the tuning cadence
// with range rate and Doppler, the rig-script send triggers and the test-mode
// pulse panel. The satellite set-up, the satellite choice, the reset on a change
// of satellite and the tracking pass call it; this form has no frequency list and
// no rig scripts, so no pulses are given.
//   setUpFrequencyControl: satellite set-up step 2
//   lookUpStartFrequencies: the satellite choice, after the element load
//   resetOnSatelliteChange: the reset on a change of satellite
//   clearTuningPanel: satellite set-up and the test-mode label after a search
//   tuningCadence, rigScriptTriggers: tracking pass
//   beepsFaster (F2), beepsSlower (F3): key poll 1

#include "datafiles/Messages.hpp"
#include "datafiles/PString.hpp"
#include "datafiles/TrackerConfig.hpp"
#include "orbit/Doppler.hpp"
#include "orbit/PassSearch.hpp"
#include "orbit/Satellite.hpp"
#include "orbit/TimeKeeper.hpp"
#include "platform/Machine.hpp"

namespace tuning {

class Tuning {
  public:
    // testStep and graphicsScale are the tracker's, read at each call.
    Tuning(platform::Machine& machine, const datafiles::LoadedConfig& config,
           const datafiles::MessageLines& messages, const orbit::Satellite& satellite,
           const orbit::TimeKeeper& time, const orbit::PassSearch& passSearch,
           orbit::Doppler& doppler, const int& testStep, const int& graphicsScale);
    Tuning(const Tuning&) = delete;
    Tuning& operator=(const Tuning&) = delete;

    void setUpFrequencyControl(const datafiles::PString<13>& currentSat);
    void lookUpStartFrequencies(const datafiles::PString<13>& sat1,
                                const datafiles::PString<13>& sat2);
    void resetOnSatelliteChange();
    void clearTuningPanel();
    // currentIsSat1: the current satellite is satellite 1 (its AOS opens the gate).
    void tuningCadence(bool currentIsSat1);
    void rigScriptTriggers();
    void beepsFaster();
    void beepsSlower();
    // Start-up: the spacing starts at the configured pulse pause.
    void resetBeepSpacing();

    double rxTunedFrequency = 435.150;  // MHz, the receiver as the program takes it
    double startFrequency = 0;          // MHz, 0 = no tuning start
    double downlinkFrequency = 0;       // MHz
    double frequencyOffset = 0;         // MHz
    bool pulseTuningOn = false;
    bool rigScriptMode = false;
    int testBeepSpacingMs = 0;
    bool rigSendArmed = false;
    bool frequencyListLoaded = false;
    double prevRange = 0;          // km at the last tuning step
    double prevRangeTime = 0;      // utHours at the last tuning step
    double sat1ListFrequency = 0;  // MHz, start frequencies of the chosen satellites
    double sat2ListFrequency = 0;

  private:
    void tuningStep(bool currentIsSat1);

    platform::Machine& machine;
    const datafiles::LoadedConfig& config;
    const datafiles::MessageLines& messages;
    const orbit::Satellite& satellite;
    const orbit::TimeKeeper& time;
    const orbit::PassSearch& passSearch;
    orbit::Doppler& doppler;
    const int& testStep;
    const int& graphicsScale;
};

}  // namespace tuning
