#include "shell/Program.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "platform/Machine.hpp"
#include "platform/headless/ScriptRunner.hpp"
#include "shell/Options.hpp"
#include "shell/Startup.hpp"

namespace shell {

namespace {

// A fixed start keeps headless runs the same on every machine.
constexpr const char* headlessDefaultClock = "2018-01-21 12:00:00";

int runTracker(platform::Machine& machine, const Options& options) {
    auto tracker = std::make_unique<Tracker>(machine, takeParameters(options.parameters));
    try {
        tracker->runStartup();
    } catch (const platform::ProgramExit& e) {
        machine.frontEnd.ended(machine);
        return e.code;
    }
}

// --- Front-end choice ---
// --terminal asks for the terminal. Otherwise the window; without a display the
// terminal, when the program runs on one.
std::unique_ptr<platform::FrontEnd> openFrontEnd(const Options& options,
                                                 const WindowOpener& openWindow,
                                                 const TerminalOpener& openTerminal,
                                                 std::string& error) {
    auto terminal = [&]() -> std::unique_ptr<platform::FrontEnd> {
        std::string why;
        auto fe = openTerminal(options.terminalGraphics, options.terminalTones, why);
        if (!fe) error = "cannot use the terminal (" + why + ")";
        return fe;
    };
    if (options.terminal) {
        if (openTerminal) return terminal();
        error = "this build has no terminal front-end";
        return nullptr;
    }
    std::string windowError = "this build has no window";
    if (openWindow) {
        if (auto window = openWindow(windowError)) return window;
        windowError = "cannot open a window (" + windowError + ")";
    }
    if (openTerminal && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return terminal();
    error = windowError + "; use --terminal, or --headless --script FILE";
    return nullptr;
}

}  // namespace

int runProgram(int argc, char** argv, const WindowOpener& openWindow,
               const TerminalOpener& openTerminal) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    if (!parseOptions(args, options, error)) {
        std::fprintf(stderr, "orbikon: %s (see orbikon --help)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText, stdout);
        return 0;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(options.dir, ec)) {
        std::fprintf(stderr, "orbikon: station directory %s not found\n", options.dir.c_str());
        return 2;
    }
    platform::FileSystem files(options.dir);

    if (options.headless) {
        platform::VirtualClock clock(
            options.clock.value_or(*platform::parseDateTime(headlessDefaultClock)));
        auto runner = platform::headless::ScriptRunner::open(options.script, clock, error);
        if (!runner) {
            std::fprintf(stderr, "orbikon: %s\n", error.c_str());
            return platform::headless::scriptFailure;
        }
        platform::Machine machine(clock, *runner, files, options.adapter);
        int code = runTracker(machine, options);
        if (!runner->finish(machine) && code == 0) code = platform::headless::scriptFailure;
        return code;
    }

    auto frontEnd = openFrontEnd(options, openWindow, openTerminal, error);
    if (!frontEnd) {
        std::fprintf(stderr, "orbikon: %s\n", error.c_str());
        return 1;
    }
    platform::RealClock clock(options.clock);
    platform::Machine machine(clock, *frontEnd, files, options.adapter);
    return runTracker(machine, options);
}

}  // namespace shell
