#pragma once
// Ending the program from anywhere: the tracker run of shell/Program.cpp catches
// it, prints the reason, lets the front-end take its last look and returns the
// code. Nothing else uses exceptions for control.

#include <string>
#include <utility>

namespace pc {

struct ProgramExit {
    explicit ProgramExit(int exitCode = 0, std::string why = {})
        : code(exitCode), reason(std::move(why)) {}

    int code = 0;
    // A stop (a missing file, an I/O error, a refusal) says why in one line for
    // stderr; an orderly end (F10, "E" to a question) leaves it empty.
    std::string reason;
};

}  // namespace pc
