#pragma once
// Doppler for a radio set straight to its frequencies (CAT): the receive and
// transmit frequencies at a range rate, and how fast they move. Pure; CatTuning
// feeds it every tracking pass.

#include <cstdint>

#include "devices/CatRig.hpp"
#include "orbit/Satellite.hpp"

namespace tuning {

struct CatFrequencies {
    std::int64_t rxHz = 0;  // 0: no down-link
    std::int64_t txHz = 0;  // 0: no up-link
};

// The down-link plus the receive offset plus its Doppler shift, and the up-link
// corrected the other way (a satellite coming nearer hears the station higher,
// so the station sends lower). MHz in, whole Hz out; approachSpeed in km/h.
CatFrequencies catFrequencies(double downlinkMHz, double offsetMHz, double uplinkMHz,
                              double approachSpeed);

// The same as a target for the rig, with the rates of both (Hz/s) from the
// range rate's change.
devices::CatTarget catTarget(double downlinkMHz, double offsetMHz, double uplinkMHz,
                             const orbit::RangeRate& rate, std::uint32_t pass);

}  // namespace tuning
