#include "rotator/Rotator.hpp"

namespace rotator {

Rotator::Rotator(platform::Machine& m, const datafiles::LoadedConfig& c,
                 const datafiles::MessageLines& msg)
    : machine(m), config(c), messages(msg) {}

void Rotator::startupRotatorCheck() {
    antennaControl = false;
}

void Rotator::loadRotatorCalibration() {}

void Rotator::resetForNewSatellite() {}

void Rotator::antennaDecision() {}

void Rotator::supervisionCheck() {}

void Rotator::releaseSupervision() {}

void Rotator::editPointingCorrection() {}

bool Rotator::supervisionEnabled() const {
    return config.azTurnHours > 0 || config.elTurnHours > 0;
}

}  // namespace rotator
