#pragma once
// orbikon-data station: every file a station description gives, and RADAT.SAT
// from --tle or --fetch, in one transaction.

#include <ostream>

#include "CommandSupport.hpp"

namespace tool {

int stationCommand(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace tool
