#include "PassesCommand.hpp"

#include <cstdio>

namespace tool {

int runPassesCommand(const std::vector<std::string>&) {
    std::fputs("orbikon-data passes: not available yet\n", stderr);
    return 2;
}

}  // namespace tool
