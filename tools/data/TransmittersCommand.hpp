#pragma once
// The transmitter list (fetch satnogs-transmitters, station --transmitters):
// FREQSAT.DTA entries for the station's satellites that have none.

#include <ostream>

#include "CommandSupport.hpp"

namespace tool {

int transmittersCommand(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace tool
