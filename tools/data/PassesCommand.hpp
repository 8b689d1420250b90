#pragma once
// orbikon-data passes: a pass table predicted with the tracker's own orbit code.

#include <iosfwd>
#include <string>
#include <vector>

namespace tool {

// args are the words after "passes"; returns the process exit code.
int runPassesCommand(const std::vector<std::string>& args);
int runPassesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tool
