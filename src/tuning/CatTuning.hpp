#pragma once
// Doppler following through a CAT radio (--rig-doppler): in every tracking pass
// the down-link and up-link of the current satellite's FREQSAT.DTA entry,
// corrected for the range rate at the clock's exact time, are posted to the rig,
// and the Doppler lines of the panel show what the rig gets. The tuning owns it
// and hands over its satellite set-up, its reset and its tracking step.

#include <cstdint>

#include "orbit/Doppler.hpp"
#include "orbit/Satellite.hpp"
#include "orbit/TimeKeeper.hpp"
#include "platform/CatRig.hpp"
#include "platform/Display.hpp"
#include "tuning/CatDoppler.hpp"

namespace tuning {

class CatTuning {
  public:
    // The rig; without one the mode is off and the pulses tune.
    platform::CatRig* rig = nullptr;
    bool active() const { return rig != nullptr; }

    // Satellite set-up: the entry's links (MHz, 0 = none). The satellite is tuned
    // when it has either link.
    void setUp(double downlinkMHz, double offsetMHz, double uplinkMHz);
    bool tuningOn() const { return active() && (downlink > 0 || uplink > 0); }

    // One tracking pass, on the satellite's state as the pass computed it; nowMs
    // is the clock's program time, which puts the range rate at the exact moment
    // rather than at the clock's whole second. The rig's notices are the tracking
    // cycle's to show.
    void step(platform::Display& display, orbit::Doppler& doppler,
              const orbit::Satellite& satellite, const orbit::TimeKeeper& time, std::int64_t nowMs);

    platform::CatTarget last;  // what was posted last
    // The rig forgets the operator's dial turn at every new number: each
    // satellite set-up and each LOS.
    std::uint32_t pass = 0;

  private:
    double downlink = 0;  // MHz
    double offset = 0;    // MHz
    double uplink = 0;    // MHz
    bool wasUp = false;
    double shownTime = -1;  // currentTime of the panel's last figures
};

}  // namespace tuning
