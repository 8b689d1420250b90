/*
 * Works out whole-Hz rig targets from links in MHz and the satellite's approach speed. catTarget
 * takes its frequencies from catFrequencies and adds their drift in Hz per second; neither keeps
 * any state.
 */
#include "tuning/CatDoppler.hpp"

#include <cmath>

#include "orbit/Doppler.hpp"

namespace tuning {

CatFrequencies catFrequencies(double downlinkMHz, double offsetMHz, double uplinkMHz,
                              double approachSpeed) {
    CatFrequencies f;
    const double shift = approachSpeed / orbit::lightSpeedKmH;
    // The offset is added unshifted. With a shift of 0.00002, a 145 MHz down-link rises by 2900 Hz
    // and a 145 MHz up-link falls by as much.
    if (downlinkMHz > 0)
        f.rxHz = std::llround((downlinkMHz + offsetMHz + downlinkMHz * shift) * 1e6);
    if (uplinkMHz > 0) f.txHz = std::llround(uplinkMHz * (1 - shift) * 1e6);
    return f;
}

devices::CatTarget catTarget(double downlinkMHz, double offsetMHz, double uplinkMHz,
                             const orbit::RangeRate& rate, std::uint32_t pass) {
    const CatFrequencies f = catFrequencies(downlinkMHz, offsetMHz, uplinkMHz, rate.approachSpeed);
    // km/h per hour over the speed of light in km/h: the shift's change per hour.
    const double shiftPerS = rate.approachChange / orbit::lightSpeedKmH / 3600;
    devices::CatTarget t;
    t.rxHz = f.rxHz;
    t.txHz = f.txHz;
    // The receive offset is constant, so it adds nothing to the rate.
    if (f.rxHz > 0) t.rxHzPerS = downlinkMHz * 1e6 * shiftPerS;
    if (f.txHz > 0) t.txHzPerS = -uplinkMHz * 1e6 * shiftPerS;
    t.pass = pass;
    return t;
}

}  // namespace tuning
