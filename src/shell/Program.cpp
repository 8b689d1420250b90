#include "shell/Program.hpp"

#include <cstdio>

namespace shell {

int runProgram(int, char**) {
    std::puts("orbikon");
    return 0;
}

}  // namespace shell
