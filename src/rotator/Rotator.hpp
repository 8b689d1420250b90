#pragma once
// Antenna rotator control: the start-up check, calibration, per-satellite reset,
// pointing decisions and supervision. The tracker's start-up, satellite reset and
// tracking pass call it; this form has no rotators to drive, so antenna control
// stays off.
//   startupRotatorCheck, loadRotatorCalibration: start-up, after the test question
//   resetForNewSatellite: step 8 of the reset on a change of satellite
//   antennaDecision: tracking pass, map step; supervisionCheck: after the clock read
//   releaseSupervision: F8; editPointingCorrection: F1 with antenna control on

#include <cstdint>

#include "datafiles/Messages.hpp"
#include "datafiles/TrackerConfig.hpp"
#include "platform/Machine.hpp"

namespace rotator {

class Rotator {
  public:
    Rotator(platform::Machine& machine, const datafiles::LoadedConfig& config,
            const datafiles::MessageLines& messages);
    Rotator(const Rotator&) = delete;
    Rotator& operator=(const Rotator&) = delete;

    void startupRotatorCheck();
    void loadRotatorCalibration();
    void resetForNewSatellite();
    void antennaDecision();
    void supervisionCheck();
    void releaseSupervision();
    void editPointingCorrection();
    // Supervision of overdue moves is configured (the key bar offers F8).
    bool supervisionEnabled() const;

    bool antennaControl = false;  // both rotators answered at start-up
    bool azForce = false;         // the next azimuth command goes out whatever the threshold
    bool elForce = false;
    bool startupPhase = false;                // the check runs during start-up
    std::uint8_t rotatorControlImage = 0x04;  // last value meant for the control register

  private:
    platform::Machine& machine;
    const datafiles::LoadedConfig& config;
    const datafiles::MessageLines& messages;
};

}  // namespace rotator
