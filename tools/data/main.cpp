// orbikon-data: writes every data file of a station directory from readable text.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "Commands.hpp"
#include "PassesCommand.hpp"

int main(int argc, char** argv) {
    // Input errors are reported by the commands; anything else that escapes ends
    // with one line and a failure code, never with an abort.
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        if (!args.empty() && args[0] == "passes")
            return tool::runPassesCommand(std::vector<std::string>(args.begin() + 1, args.end()));
        return tool::runCommand(args, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "orbikon-data: unexpected error: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "orbikon-data: unexpected error\n";
    }
    return 1;
}
