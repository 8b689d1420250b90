#pragma once
// The process entry: options, the front-end, the virtual PC, and the tracker run.

namespace shell {

int runProgram(int argc, char** argv);

}  // namespace shell
