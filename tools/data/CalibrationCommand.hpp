#pragma once
// orbikon-data calibration: ANTACTRL.DTA and ANTECTRL.DTA from the calibration
// tables of a station description.

#include <ostream>

#include "CommandSupport.hpp"

namespace tool {

int calibrationCommand(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace tool
