#pragma once
// SDP4's deep-space part: the lunar-solar terms and the resonances of 12-hour and
// one-day orbits (Spacetrack Report No. 3, with the 2006 revision). Sgp4.cpp calls
// it for periods of 225 minutes and more.

#include "orbit/Sgp4.hpp"

namespace orbit::sgp4::deep {

// The mean elements being propagated, radians and radians per minute.
struct MeanState {
    double eccentricity = 0;
    double inclination = 0;
    double raan = 0;
    double argPerigee = 0;
    double meanAnomaly = 0;
    double meanMotion = 0;
};

// Fills the model's lunar-solar and resonance terms; the near-Earth constants
// (secular rates, siderealAtEpoch) are already set.
void initialise(Sgp4Model& model);
// The secular lunar-solar and resonance effects at t minutes, over state.
void secular(const Sgp4Model& model, double t, MeanState& state);
// The long-period lunar-solar periodics at t minutes, over state.
void periodic(const Sgp4Model& model, double t, MeanState& state);

}  // namespace orbit::sgp4::deep
