#pragma once
// The process's own options (front-end, clock, adapter, station directory) and
// the program's parameters [1] [2] [3] that follow them.

#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.hpp"
#include "platform/Display.hpp"

namespace shell {

struct Options {
    bool help = false;
    bool headless = false;
    bool terminal = false;
    std::string terminalGraphics;  // "", "symbols", "sixel" or "kitty"
    bool terminalTones = false;
    std::string script;
    std::optional<platform::DateTime> clock;
    platform::Adapter adapter = platform::Adapter::Vga;
    std::string dir = ".";
    std::vector<std::string> parameters;  // CP437, at most three
};

// Options from argv; on a mistake, false with the message in error.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

extern const char* const usageText;

}  // namespace shell
