#include "shell/Program.hpp"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "platform/Machine.hpp"
#include "platform/headless/ScriptRunner.hpp"
#include "shell/Options.hpp"
#include "shell/Tracker.hpp"

namespace shell {

namespace {

// A fixed start keeps headless runs the same on every machine.
constexpr const char* headlessDefaultClock = "2018-01-21 12:00:00";

int runTracker(platform::Machine& machine, const Options& options) {
    auto tracker = std::make_unique<Tracker>(machine, takeParameters(options.parameters));
    try {
        tracker->runStartup();
    } catch (const platform::ProgramExit& e) {
        return e.code;
    }
}

}  // namespace

int runProgram(int argc, char** argv, const WindowOpener& openWindow) {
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

    if (!openWindow) {
        std::fputs("orbikon: this build has no window; use --headless --script FILE\n", stderr);
        return 1;
    }
    auto window = openWindow(error);
    if (!window) {
        std::fprintf(stderr, "orbikon: cannot open a window (%s); use --headless --script FILE\n",
                     error.c_str());
        return 1;
    }
    platform::RealClock clock(options.clock);
    platform::Machine machine(clock, *window, files, options.adapter);
    return runTracker(machine, options);
}

}  // namespace shell
