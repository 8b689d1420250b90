#pragma once
// orbikon-data stations: ZOZ.DTA from the [[station]] tables of a station
// description.

#include <ostream>

#include "CommandSupport.hpp"

namespace tool {

int stationsCommand(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace tool
