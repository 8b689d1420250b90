#pragma once
// orbikon-data loc: a tracking table (.LOC text) of one or more satellites over one
// station, day by day, predicted with the tracker's own orbit code for the F9
// viewer. main() and the tests call runLocCommand.

#include <iosfwd>
#include <string>
#include <vector>

namespace tool {

// args are the words after "loc"; returns the process exit code.
int runLocCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tool
