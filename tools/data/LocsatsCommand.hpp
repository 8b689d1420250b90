#pragma once
// orbikon-data locsats: LOCSATS.DTA, the viewer's page length, from the [tables]
// table of a station description.

#include <ostream>

#include "CommandSupport.hpp"

namespace tool {

int locsatsCommand(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace tool
