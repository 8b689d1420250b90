#pragma once
// The process entry: options, the station's devices, the web view and feed, the
// front-end, the virtual PC, and the tracker run.

#include <functional>
#include <memory>
#include <string>

#include "pc/FrontEnd.hpp"

namespace shell {

// Opens the window front-end; empty with the reason in error when it cannot.
using WindowOpener = std::function<std::unique_ptr<pc::FrontEnd>(std::string& error)>;

// Opens the terminal front-end with the graphics kind named by --terminal= ("" to
// choose from the terminal) and whether tones ring the bell; empty with the reason.
using TerminalOpener = std::function<std::unique_ptr<pc::FrontEnd>(
    const std::string& graphics, bool tonesAsBell, std::string& error)>;

// Returns the process exit code. Without a window or terminal opener only
// --headless runs.
int runProgram(int argc, char** argv, const WindowOpener& openWindow,
               const TerminalOpener& openTerminal = {});

}  // namespace shell
