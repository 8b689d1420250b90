#include "tuning/CatTuning.hpp"

namespace tuning {

void CatTuning::setUp(double downlinkMHz, double offsetMHz, double uplinkMHz) {
    downlink = downlinkMHz;
    offset = offsetMHz;
    uplink = uplinkMHz;
    last = platform::CatTarget{};
    wasUp = false;
    shownTime = -1;
    ++pass;
}

void CatTuning::step(platform::Display& display, orbit::Doppler& doppler,
                     const orbit::Satellite& satellite, const orbit::TimeKeeper& time,
                     std::int64_t nowMs) {
    if (!rig) return;
    const bool up = satellite.look.elevation >= 0;
    if (wasUp && !up) ++pass;
    wasUp = up;
    if (!tuningOn()) return;
    const orbit::RangeRate rate = orbit::rangeRateAt(satellite, time, time.exactTime(nowMs));
    last = catTarget(downlink, offset, uplink, rate, pass);
    rig->tune(last);
    // The panel: the figures the rig gets, dial turn included, once a clock second.
    if (time.currentTime == shownTime) return;
    shownTime = time.currentTime;
    doppler.approachSpeed = rate.approachSpeed;
    doppler.dopplerHzPerMHz = rate.approachSpeed / 1080;
    doppler.rxTargetFrequency =
        last.rxHz > 0 ? static_cast<double>(last.rxHz + rig->dialOffsetHz()) / 1e6 : 0;
    doppler.showDopplerLines(display, downlink);
}

}  // namespace tuning
