/*
 * Each step turns the recent slant ranges into an approach speed and posts the shifted frequencies
 * to the rig; setUp must supply a link first, or step stops before tuning.
 */
#include "tuning/CatTuning.hpp"

namespace tuning {

void CatTuning::setUp(double downlinkMHz, double offsetMHz, double uplinkMHz) {
    downlink = downlinkMHz;
    offset = offsetMHz;
    uplink = uplinkMHz;
    history.clear();
    last = CatFrequencies{};
    wasUp = false;
    ++pass;
}

void CatTuning::step(platform::Display& display, orbit::Doppler& doppler, double currentTime,
                     double slantRange, double elevationDeg) {
    if (!rig) return;
    const bool up = elevationDeg >= 0;
    // Setting starts a new pass number. This precedes the tuningOn check, so a satellite without
    // links is followed too.
    if (wasUp && !up) ++pass;
    wasUp = up;
    if (!tuningOn()) return;
    history.add(currentTime * 24, slantRange);
    const auto speed = history.approachSpeed();
    if (!speed) return;
    last = catFrequencies(downlink, offset, uplink, *speed);
    rig->tune(last.rxHz, last.txHz, pass);
    // The panel: the figures the rig gets, dial turn included, once per new time.
    if (history.revision() == shownRevision) return;
    shownRevision = history.revision();
    doppler.approachSpeed = *speed;
    // Light covers about 1080 million km/h, so 21600 km/h gives 20 Hz per MHz.
    doppler.dopplerHzPerMHz = *speed / 1080;
    doppler.rxTargetFrequency =
        last.rxHz > 0 ? static_cast<double>(last.rxHz + rig->dialOffsetHz()) / 1e6 : 0;
    doppler.showDopplerLines(display, downlink);
}

}  // namespace tuning
