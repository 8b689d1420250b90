/*
 * Takes the program from its command line to its exit code. runProgram reads the options, settles
 * station directory, language and orbit model, starts the web view, then picks a virtual clock
 * with a script runner for headless runs, or a real clock with a window or terminal. Either way
 * the devices are opened, and runTracker connects them to the machine and a new Tracker and runs
 * it until ProgramExit is thrown. The tracker keeps bare pointers to devices, view and clock, so
 * runProgram owns those and holds them until runTracker has returned.
 */
#include "shell/Program.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

#include "frontends/headless/ScriptRunner.hpp"
#include "pc/Machine.hpp"
#include "remote/StationView.hpp"
#include "shell/ClockStart.hpp"
#include "shell/DemoStation.hpp"
#include "shell/Options.hpp"
#include "shell/ParallelDevice.hpp"
#include "shell/RadioDevices.hpp"
#include "shell/Tracker.hpp"

namespace shell {

namespace {

// A fixed start keeps headless runs the same on every machine.
constexpr const char* headlessDefaultClock = "2018-01-21 12:00:00";

// The station's devices, opened before any front-end so that their errors come
// first, and owned for the whole run.
struct StationDevices {
    ParallelDevice parallel;
    RadioDevices radio;
    StationSettings settings;

    bool open(const Options& options, const pc::FileSystem& files, pc::Clock& clock,
              std::string& error) {
        // Read first, as both openers need it; when the parallel device fails, the radio is not
        // opened.
        settings = StationSettings::read(files);
        return openParallelDevice(options, settings, clock, parallel, error) &&
               radio.open(options, settings, clock, error);
    }
};

// The web view and the feed, when asked for; their errors come before the
// front-end opens, like the devices'.
bool startRemoteView(const Options& options, remote::StationView& view, std::string& error) {
    std::string warning;
    if (!options.http.empty() &&
        !view.startHttp(*remote::parseHttpEndpoint(options.http), error, warning))
        return false;
    // Reached only when the web view started or was not asked for, so a warning here does not stop
    // the run.
    if (!warning.empty()) std::fprintf(stderr, "orbikon: warning: %s\n", warning.c_str());
    return options.feed.empty() || view.startFeed(*remote::parseFeedEndpoint(options.feed), error);
}

// A choice of the station's own: one word in a small file beside its data files
// (LANGUAGE.TXT, ORBIT.TXT), which the old files have no room for. Empty without
// the file; nothing, with the message in error, for a word not in words.
std::optional<std::string> stationWord(const std::string& dir, const char* file,
                                       std::initializer_list<std::string_view> words,
                                       std::string& error) {
    const std::filesystem::path path = std::filesystem::path(dir) / file;
    std::ifstream in(path);
    // A file that is there but cannot be opened counts as absent.
    if (!in) return std::string();
    std::string word;
    in >> word;
    // Only the first word counts, and case matters: "en" fits, "EN" does not. An empty file leaves
    // word empty, which is in neither caller's list and so is an error, unlike no file.
    for (const auto w : words)
        if (word == w) return word;
    std::string wanted;
    for (const auto w : words) wanted += (wanted.empty() ? "" : " or ") + std::string(w);
    error = path.string() + " wants " + wanted + ", not \"" + word + "\"";
    return std::nullopt;
}

// The station's language; Finnish without the file.
std::optional<texts::Language> stationLanguage(const std::string& dir, std::string& error) {
    const auto word = stationWord(dir, stationLanguageFile, {"fi", "en"}, error);
    if (!word) return std::nullopt;
    // languageFromName must know each word in the list above, as its result is used unchecked; a
    // new language needs both.
    return word->empty() ? texts::Language::Finnish : *texts::languageFromName(*word);
}

// Under --orbit sgp4, RADAT.OMM's sets; none (and every satellite refused at the
// choice, naming the command that writes them) where the file is not there.
// False, with the message in error, for a file that is not one.
bool loadWholeSets(const pc::FileSystem& files, datafiles::FullElementSlots& slots,
                   std::string& error) {
    // Cleared first, so the return without a file leaves no sets from before.
    slots = {};
    const auto path = files.resolve(datafiles::fullElementFileName);
    if (!path || !files.exists(datafiles::fullElementFileName)) {
        std::fprintf(stderr,
                     "orbikon: warning: no %s in %s: under --orbit sgp4 each satellite needs its "
                     "whole element set from there, which orbikon-data fetch writes\n",
                     std::string(datafiles::fullElementFileName).c_str(),
                     files.directory().string().c_str());
        return true;
    }
    std::ifstream in(*path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    auto read = datafiles::decodeFullElementFile(text.str());
    if (!in || !read.error.empty()) {
        error = path->string() + ": " + (read.error.empty() ? "cannot be read" : read.error);
        return false;
    }
    slots = read.slots;
    return true;
}

// Connects the opened devices to the machine and the tracker, then runs it. The connections are
// made before runStartup, because that call keeps control until the program ends. Returns 2 when
// the element sets cannot be loaded, else the code carried by ProgramExit.
int runTracker(pc::Machine& machine, const Options& options, StationDevices& devices,
               remote::StationView& view) {
    auto tracker = std::make_unique<Tracker>(machine, takeParameters(options.parameters),
                                             texts::Catalogue(*options.language));
    if (options.orbit == "sgp4") {
        std::string error;
        datafiles::FullElementSlots slots;
        if (!loadWholeSets(machine.files, slots, error)) {
            std::fprintf(stderr, "orbikon: %s\n", error.c_str());
            return 2;
        }
        tracker->wholeSets = slots;
    }
    if (view.running()) tracker->remoteView = &view;
    ParallelDevice& parallel = devices.parallel;
    RadioDevices& radio = devices.radio;
    parallel.port->attachTo(machine.ports);
    radio.attachSerial(machine.ports);
    radio.attachReceiver(*parallel.port);
    // The simulated receiver's state joins the station's only when rigReceiver is not set. The
    // lambda holds a bare pointer, so radio must outlive the last state written.
    if (parallel.station && !radio.rigReceiver && radio.simReceiver)
        parallel.station->addStateWriter(
            [rx = radio.simReceiver.get()](std::ostream& o) { rx->writeState(o); });
    if (parallel.notices) tracker->deviceNotices.push_back(parallel.notices);
    // Only with rotctld are there rotator plans; the station's settings are the base, and the
    // options for parking are set over them.
    if (parallel.rotctld) {
        RotatorPlanSettings plans =
            RotatorPlanSettings::from(devices.settings.config, options.simTurnSeconds);
        plans.park = options.park;
        plans.parkAt = options.parkAt;
        plans.catalogue = tracker->catalogue;
        tracker->rotatorPlans.attach(*parallel.rotctld, plans);
        tracker->rotator.antennaPosition = parallel.rotctld;
        tracker->deviceNotices.push_back(&tracker->rotatorPlans.notices);
    }
    if (radio.rigReceiver) tracker->deviceNotices.push_back(&radio.rigReceiver->notices());
    if (radio.serial->line && radio.serial->line->notices())
        tracker->deviceNotices.push_back(radio.serial->line->notices());
    if (radio.rigCat) tracker->deviceNotices.push_back(&radio.rigCat->notices());
    if (radio.rigCatTx) tracker->deviceNotices.push_back(&radio.rigCatTx->notices());
    if (view.running()) tracker->deviceNotices.push_back(&view.notices);
    // get gives null where the rig is not set up, so tuning sees no rig there.
    tracker->tuning.cat.rig = radio.rigCat.get();
    tracker->tuning.cat.txRig = radio.rigCatTx.get();
    // The machine's clock goes along so that a run on a virtual clock can give commands their
    // share of real time.
    tracker->events.configure(options.onAos, options.onLos, options.onSatellite,
                              std::filesystem::path(options.dir) / "orbikon-events.log",
                              &machine.clock);
    try {
        tracker->runStartup();
    } catch (const pc::ProgramExit& e) {
        // An empty reason is a plain end and prints nothing. With a reason, a screen that shows
        // something is held before ended is called.
        if (!e.reason.empty()) {
            std::fprintf(stderr, "orbikon: %s\n", e.reason.c_str());
            if (!machine.display.blank()) machine.frontEnd.holdStopScreen(machine);
        }
        machine.frontEnd.ended(machine);
        return e.code;
    }
}

// --- Front-end choice ---
// --terminal asks for the terminal. Otherwise the window; without a display the
// terminal, when the program runs on one.
std::unique_ptr<pc::FrontEnd> openFrontEnd(const Options& options, const WindowOpener& openWindow,
                                           const TerminalOpener& openTerminal, std::string& error) {
    auto terminal = [&]() -> std::unique_ptr<pc::FrontEnd> {
        std::string why;
        auto fe = openTerminal(options.terminalGraphics, options.terminalTones, why);
        if (!fe) error = "cannot use the terminal (" + why + ")";
        return fe;
    };
    // An explicit --terminal does not fall back to a window, and a failure is final.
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
    // Both ends must be a terminal: with output sent to a file, say, the error below is given
    // instead.
    if (openTerminal && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return terminal();
    error = windowError + "; use --terminal, or --headless --script FILE";
    return nullptr;
}

}  // namespace

// Returns 2 for bad options or an unusable station directory, 1 when the view, a device or the
// front-end cannot open, scriptFailure for a script that cannot be opened or fails, otherwise the
// code from runTracker.
int runProgram(int argc, char** argv, const WindowOpener& openWindow,
               const TerminalOpener& openTerminal) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    if (!parseOptions(args, options, error)) {
        std::fprintf(stderr, "orbikon: %s (see orbikon --help)\n", error.c_str());
        return 2;
    }
    // Answered before the station is looked for, so help and version work without one.
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts(versionText);
        return 0;
    }
    // Held here until the function returns, since options.dir names its directory for the whole
    // run.
    std::unique_ptr<DemoStation> demo;
    if (options.demo) {
        demo = DemoStation::open(error);
        if (!demo) {
            std::fprintf(stderr, "orbikon: %s\n", error.c_str());
            return 2;
        }
        options.dir = demo->path().string();
        // A clock given in the options wins over the demo's own.
        if (!options.clock) options.clock = pc::parseDateTime(DemoStation::clock);
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(options.dir, ec)) {
        std::fprintf(stderr, "orbikon: station directory %s not found\n", options.dir.c_str());
        return 2;
    }
    // A language from the options wins and the file is then not read. Past the check below the
    // optional is set, which runTracker relies on.
    if (!options.language) options.language = stationLanguage(options.dir, error);
    if (!options.language) {
        std::fprintf(stderr, "orbikon: %s\n", error.c_str());
        return 2;
    }
    if (options.orbit.empty()) {
        const auto word = stationWord(options.dir, stationOrbitFile, {"spec", "sgp4"}, error);
        if (!word) {
            std::fprintf(stderr, "orbikon: %s\n", error.c_str());
            return 2;
        }
        options.orbit = word->empty() ? "spec" : *word;
    }
    pc::FileSystem files(options.dir);
    remote::StationView view;
    if (!startRemoteView(options, view, error)) {
        std::fprintf(stderr, "orbikon: %s\n", error.c_str());
        return 1;
    }
    // The UTC form wins when both are given; has_value below tells which kind it was.
    const auto givenClock = options.clockUtc ? options.clockUtc : options.clock;
    if (givenClock)
        if (const auto offset = configuredClockOffset(files))
            std::fprintf(
                stderr, "%s\n",
                clockStartLine(*givenClock, options.clockUtc.has_value(), *offset).c_str());

    if (options.headless) {
        pc::VirtualClock clock(givenClock.value_or(*pc::parseDateTime(headlessDefaultClock)), 1000,
                               options.clockUtc.has_value());
        // A bad script stops the run before a device is opened.
        auto runner = frontends::headless::ScriptRunner::open(options.script, clock, error);
        if (!runner) {
            std::fprintf(stderr, "orbikon: %s\n", error.c_str());
            return frontends::headless::scriptFailure;
        }
        StationDevices devices;
        if (!devices.open(options, files, clock, error)) {
            std::fprintf(stderr, "orbikon: %s\n", error.c_str());
            return 1;
        }
        runner->attachStation(devices.parallel.station);
        pc::Machine machine(clock, *runner, files, options.adapter);
        int code = runTracker(machine, options, devices, view);
        // finish runs whatever the code is; its failure replaces only a code of 0, so an error
        // from the tracker is kept.
        if (!runner->finish(machine) && code == 0) code = frontends::headless::scriptFailure;
        return code;
    }

    pc::RealClock clock(givenClock, &std::chrono::system_clock::now, options.clockUtc.has_value());
    // Device errors come before the front-end opens.
    StationDevices devices;
    if (!devices.open(options, files, clock, error)) {
        std::fprintf(stderr, "orbikon: %s\n", error.c_str());
        return 1;
    }
    auto frontEnd = openFrontEnd(options, openWindow, openTerminal, error);
    if (!frontEnd) {
        std::fprintf(stderr, "orbikon: %s\n", error.c_str());
        return 1;
    }
    // Declared last, so it is destroyed first, while the clock and front-end it was given still
    // exist.
    pc::Machine machine(clock, *frontEnd, files, options.adapter);
    return runTracker(machine, options, devices, view);
}

}  // namespace shell
