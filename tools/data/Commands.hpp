#pragma once
// The subcommands of orbikon-data except passes: each reads readable text and
// writes one data file of the station directory, or dumps a data file as text.
// main() and the tests call runCommand.

#include <ostream>
#include <string>
#include <vector>

namespace tool {

// args are the words after the program name; returns the process exit code.
// Reports go to out, warnings and errors to err.
int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tool
