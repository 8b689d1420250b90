#pragma once
// orbikon-data dump: a data file printed as text, read only when it is a plain
// file of a size some data file can have.

#include <ostream>

#include "CommandSupport.hpp"

namespace tool {

int dumpCommand(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace tool
