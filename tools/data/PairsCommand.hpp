#pragma once
// orbikon-data pairs: SATSEL.DTA from the [[pair]] tables of a station description.

#include <ostream>

#include "CommandSupport.hpp"

namespace tool {

int pairsCommand(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace tool
