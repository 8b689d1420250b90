// orbikon-data: writes every data file of a station directory from readable text.
#include <iostream>
#include <string>
#include <vector>

#include "Commands.hpp"
#include "LocCommand.hpp"
#include "PassesCommand.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "passes")
        return tool::runPassesCommand(std::vector<std::string>(args.begin() + 1, args.end()));
    if (!args.empty() && args[0] == "loc")
        return tool::runLocCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
    return tool::runCommand(args, std::cout, std::cerr);
}
