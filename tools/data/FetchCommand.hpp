#pragma once
// orbikon-data fetch: RADAT.SAT from element sets downloaded from a named source
// or a URL, the stored satellites renewed in their own records; the transmitter
// list source goes to transmitters.

#include <ostream>

#include "CommandSupport.hpp"

namespace tool {

int fetchCommand(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace tool
