// orbikon-data: writes every data file of a station directory from readable text.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "Commands.hpp"

int main(int argc, char** argv) {
    // Input errors are reported by the commands; anything else that escapes ends
    // with one line and a failure code, never with an abort.
    try {
        return tool::runCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "orbikon-data: unexpected error: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "orbikon-data: unexpected error\n";
    }
    return 1;
}
