#pragma once
// Doppler following through a CAT radio (--rig-doppler): in every tracking pass
// the down-link and up-link of the current satellite's FREQSAT.DTA entry,
// corrected for the range rate of the last few seconds, are posted to the rig,
// and the Doppler lines of the panel show what the rig gets. The tuning owns it
// and hands over its satellite set-up, its reset and its tracking step.

#include <cstdint>

#include "orbit/Doppler.hpp"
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

    // One tracking pass: currentTime in days, the slant range in km and the
    // elevation in degrees. The rig's notices are the tracking cycle's to show.
    void step(platform::Display& display, orbit::Doppler& doppler, double currentTime,
              double slantRange, double elevationDeg);

    RangeHistory history;
    CatFrequencies last;  // what was posted last
    // The rig forgets the operator's dial turn at every new number: each
    // satellite set-up and each LOS.
    std::uint32_t pass = 0;

  private:
    double downlink = 0;  // MHz
    double offset = 0;    // MHz
    double uplink = 0;    // MHz
    bool wasUp = false;
    std::uint32_t shownRevision = 0;
};

}  // namespace tuning
