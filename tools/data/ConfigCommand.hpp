#pragma once
// orbikon-data config: TRCFG.DTA from the [config] table of a station description.

#include <ostream>

#include "CommandSupport.hpp"

namespace tool {

int configCommand(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace tool
