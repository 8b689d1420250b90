// orbikon-data: writes every data file of a station directory from readable text.
#include <cstdio>
#include <string>
#include <vector>

#include "PassesCommand.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "passes")
        return tool::runPassesCommand(std::vector<std::string>(args.begin() + 1, args.end()));
    std::fputs("usage: orbikon-data COMMAND ...\n", stderr);
    return 2;
}
