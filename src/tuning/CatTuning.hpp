#pragma once
// Doppler following through a CAT radio (--rig-doppler): in every tracking pass
// the down-link and up-link of the current satellite's FREQSAT.DTA entry,
// corrected for the range rate at the clock's exact time, are posted to the rig,
// and the Doppler lines of the panel show what the rig gets. The operator's turn
// of the receive dial is kept per satellite and down-link in the station's
// orbikon-offsets.txt and applied from the next pass on. The tuning owns it and
// hands over its satellite set-up, its reset and its tracking step.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "datafiles/PString.hpp"
#include "devices/CatRig.hpp"
#include "orbit/Doppler.hpp"
#include "orbit/Satellite.hpp"
#include "orbit/TimeKeeper.hpp"
#include "pc/Display.hpp"
#include "texts/Catalogue.hpp"
#include "tuning/CatDoppler.hpp"

namespace tuning {

class CatTuning {
  public:
    // The rig; without one the mode is off and the pulses tune.
    devices::CatRig* rig = nullptr;
    bool active() const { return rig != nullptr; }
    // A second rig for the up-link (--rigctld-tx): it is set on its own VFO, and
    // the first one receives only.
    devices::CatRig* txRig = nullptr;

    // Satellite set-up: the station directory of the offsets, the satellite and
    // its entry's links (MHz, 0 = none). The satellite is tuned when it has
    // either link; its stored dial offset is taken up.
    // txPerRxTurn: the transponder's passband (FrequencyEntry).
    void setUp(const std::filesystem::path& stationDir, const datafiles::PString<13>& name,
               double downlinkMHz, double offsetMHz, double uplinkMHz, int txPerRxTurn);
    bool tuningOn() const { return active() && (downlink > 0 || uplink > 0); }

    // One tracking pass, on the satellite's state as the pass computed it; nowMs
    // is the clock's program time, which puts the range rate at the exact moment
    // rather than at the clock's whole second. The rig's notices are the tracking
    // cycle's to show, and so are the Doppler lines it returns once a clock second.
    std::optional<orbit::DopplerLines> step(pc::Display& display, orbit::Doppler& doppler,
                                            const orbit::Satellite& satellite,
                                            const orbit::TimeKeeper& time, std::int64_t nowMs);
    // The key in tracking: the current satellite's offset forgotten, stored and
    // on the dial.
    void clearCalibration();
    // The receive dial's offset from the Doppler: the stored one and this pass's
    // turn, Hz.
    std::int64_t calibrationHz() const { return calibration + turn; }

    devices::CatTarget last;  // what was posted last
    // The rig forgets the operator's dial turn at every new number: each
    // satellite set-up, each LOS and each clearing.
    std::uint32_t pass = 0;
    // At 54,19 while there is an offset.
    static constexpr int calibrationColumn = 54;
    static constexpr int calibrationRow = 19;
    texts::Catalogue catalogue;  // the operator texts, set by the tuning that owns it

  private:
    void store();
    void showCalibration(pc::Display& display);

    std::filesystem::path dir;
    datafiles::PString<13> satName;
    double downlink = 0;           // MHz
    double offset = 0;             // MHz
    double uplink = 0;             // MHz
    int follow = 0;                // the transmit side\'s move per receive dial turn
    std::int64_t calibration = 0;  // Hz, stored before this pass
    std::int64_t turn = 0;         // Hz, the dial's turn in this pass
    bool wasUp = false;
    double shownTime = -1;  // currentTime of the panel's last figures
    std::int64_t shownCalibration = 0;
    bool calibrationShown = false;
};

}  // namespace tuning
