// orbikon-data: writes every data file of a station directory from readable text.
#include <iostream>
#include <string>
#include <vector>

#include "Commands.hpp"

int main(int argc, char** argv) {
    return tool::runCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
