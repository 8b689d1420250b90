#pragma once
// orbikon-data frequencies: FREQSAT.DTA from the [[frequency]] tables of a station
// description, with a warning for each entry whose pulse tuning starts far away.

#include <ostream>

#include "CommandSupport.hpp"

namespace tool {

int frequenciesCommand(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace tool
