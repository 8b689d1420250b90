#pragma once
// The command line of orbikon-data: it reads the subcommand and its options and
// runs it; each subcommand is in a file of its own. main() and the tests call
// runCommand.

#include <ostream>
#include <string>
#include <vector>

namespace tool {

// args are the words after the program name; returns the process exit code.
// Reports go to out, warnings and errors to err.
int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The program's help as the parser itself writes it; runCommand answers a lone
// --help without building the parser, with these very bytes.
std::string parserHelp();

}  // namespace tool
