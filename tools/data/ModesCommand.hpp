#pragma once
// orbikon-data modes: MODESAT.DTA from the [modes] table of a station description.

#include <ostream>

#include "CommandSupport.hpp"

namespace tool {

int modesCommand(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace tool
