#pragma once
// Ending the program from anywhere: main() catches it, closes the front-end and
// returns the code. Nothing else uses exceptions for control.

namespace platform {

struct ProgramExit {
    int code = 0;
};

}  // namespace platform
