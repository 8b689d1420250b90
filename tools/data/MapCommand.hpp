#pragma once
// orbikon-data map: KARPISTE.DTA, and a picture of it when asked, from land
// polygons in TopoJSON.

#include <ostream>

#include "CommandSupport.hpp"

namespace tool {

int mapCommand(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace tool
