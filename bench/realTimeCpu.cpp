// Real-time tracking without a window: the tracker on the real clock tracks the
// demo station's pair for a minute of wall time (or the seconds given as the
// first argument), and the process's own CPU time over that minute is printed as
// a share of one core. bench/measure-cpu.sh runs it; it is no Google benchmark.
// Usage: bench_realTimeCpu [--http PORT] [SECONDS] STATION_DIR (the station's first
// pair, station 1 taken without asking; with --http the web view on 127.0.0.1:PORT,
// for bench/web-view-cpu.sh to load).

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/Clock.hpp"
#include "pc/Machine.hpp"
#include "remote/StationView.hpp"
#include "shell/Options.hpp"
#include "shell/ParallelDevice.hpp"
#include "shell/Tracker.hpp"

namespace {

double cpuSeconds(clockid_t which) {
    timespec t{};
    clock_gettime(which, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double processCpuSeconds() {
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}
// The tracking thread's own, the web view's threads apart.
double threadCpuSeconds() {
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// Starts measuring at the first tracking pass after the first search and stops
// the run when the time is up.
class MeasuringFrontEnd final : public pc::FrontEnd {
  public:
    void pump(pc::Machine&, pc::Pump why) override {
        if (!tracker || why != pc::Pump::ClockRead) return;
        const auto& s = tracker->passSearch;
        if (!tracker->worldMap.mapScreenOn || !s.marksEnabled || !s.losFound) return;
        const auto now = std::chrono::steady_clock::now();
        if (!measuring) {
            measuring = true;
            started = now;
            cpuAtStart = processCpuSeconds();
            threadCpuAtStart = threadCpuSeconds();
        }
        // The pass's clock and the rotators' supervision both read the clock: a
        // pass is counted once, by the time its pacing took.
        if (tracker->lastPassClock() != passClockMs) ++passes;
        passClockMs = tracker->lastPassClock();
        if (now - started >= std::chrono::duration<double>(seconds)) {
            threadCpu = threadCpuSeconds() - threadCpuAtStart;
            throw pc::ProgramExit{0};
        }
    }
    shell::Tracker* tracker = nullptr;
    double seconds = 60;
    double threadCpu = 0;
    bool measuring = false;
    std::chrono::steady_clock::time_point started;
    double cpuAtStart = 0;
    double threadCpuAtStart = 0;
    long passes = 0;
    std::int64_t passClockMs = -1;
};

}  // namespace

int main(int argc, char** argv) {
    int httpPort = 0;
    if (argc > 3 && std::string(argv[1]) == "--http") {
        httpPort = std::atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [--http PORT] [SECONDS] STATION_DIR\n", argv[0]);
        return 2;
    }
    MeasuringFrontEnd frontEnd;
    if (argc > 2) frontEnd.seconds = std::atof(argv[1]);
    pc::RealClock clock(pc::parseDateTime("2018-01-21 12:00:00"));
    const pc::FileSystem files(argv[argc - 1]);
    // The simulated station on the parallel port, as the program has by default.
    shell::ParallelDevice parallel;
    std::string error;
    if (!shell::openParallelDevice(shell::Options{}, shell::StationSettings::read(files), clock,
                                   parallel, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    pc::Machine machine(clock, frontEnd, files);
    parallel.port->attachTo(machine.ports);
    shell::Tracker tracker(machine, shell::takeParameters({"s", "", "1"}));
    frontEnd.tracker = &tracker;
    remote::StationView view;
    if (httpPort != 0) {
        std::string warning;
        if (!view.startHttp({"127.0.0.1", httpPort}, error, warning)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        tracker.remoteView = &view;
    }
    try {
        tracker.runStartup();
    } catch (const pc::ProgramExit&) {
    }
    if (!frontEnd.measuring) {
        std::fprintf(stderr, "the tracker did not reach tracking\n");
        return 1;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - frontEnd.started).count();
    const double cpu = processCpuSeconds() - frontEnd.cpuAtStart;
    std::printf(
        "headless real time: %.1f s tracked, %ld passes (%.1f a second), CPU %.3f s = %.2f %% of "
        "one core\n",
        wall, frontEnd.passes, static_cast<double>(frontEnd.passes) / wall, cpu, 100 * cpu / wall);
    std::printf("  of which the tracking thread: CPU %.3f s = %.2f %% of one core\n",
                frontEnd.threadCpu, 100 * frontEnd.threadCpu / wall);
    return 0;
}
