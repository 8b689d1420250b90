// orbikon: command line, front-end choice, and the program's exit code.
#include "shell/Program.hpp"

int main(int argc, char** argv) { return shell::runProgram(argc, argv); }
