// The pass search chained over 30 days of ISS passes over Helsinki (60.17 N,
// 24.94 E), and "orbikon-data passes --days 30" as a whole process. Prints the
// figures (time, passes, steps, allocations) so they can be compared run to run.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.hpp"
#include "datafiles/StationFile.hpp"
#include "orbit/PassTable.hpp"
#include "orbit/reference/ReferenceElements.hpp"

// Measures the same 30-day search twice over: inside this process through PassTable, and as a run
// of the command-line tool on an element file written for it. Each has a benchmark, and
// printFigures then repeats both for averages over a fixed number of runs. The tool is looked up
// relative to this program, and where it isn't built its part is left out with a message.
extern char** environ;

namespace {

// runTool passes the same date, station and span as text, so a change here must be made there too,
// or the two measures no longer cover the same search.
const pc::DateTime start = *pc::parseDateTime("2018-01-21 00:00:00");

struct Chain {
    std::size_t passes = 0;
    long steps = 0;
};

// Station and table are built anew on each call, so every run does the same work from the same
// start, and that set-up is part of the time. Clearing out keeps its capacity for the next call.
Chain searchThirtyDays(std::vector<orbit::PassPrediction>& out) {
    datafiles::Station station;
    station.setLocation("HELSINKI", 60.17, 24.94, 0);
    orbit::PassTable table;
    table.setUp(orbit_test::referenceRecord("ISS"), station, start);
    out.clear();
    table.predict(30, out);
    return {out.size(), table.steps};
}

void BM_PassSearch30Days(benchmark::State& state) {
    std::vector<orbit::PassPrediction> passes;
    // Reserved outside the timed loop, so storing up to 400 passes needs no allocation in it.
    passes.reserve(400);
    Chain c;
    for (auto _ : state) {
        c = searchThirtyDays(passes);
        benchmark::DoNotOptimize(passes.data());
    }
    // The counts are those of the last iteration; the input is the same each time.
    state.counters["passes"] = static_cast<double>(c.passes);
    state.counters["steps"] = static_cast<double>(c.steps);
}
BENCHMARK(BM_PassSearch30Days)->Unit(benchmark::kMillisecond);

// The tool sits in tools/ of the same build tree.
std::filesystem::path toolPath() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An empty path makes the callers' exists() test fail, so they take the same way out as for a
    // tool that isn't built.
    if (ec) return {};
    return self.parent_path().parent_path() / "tools" / "orbikon-data";
}

std::filesystem::path writeElementFile() {
    auto dir =
        std::filesystem::temp_directory_path() / ("orbikon-bench-" + std::to_string(::getpid()));
    // The process ID in the name keeps concurrent runs apart. The caller removes the directory.
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / "RADAT.SAT", std::ios::binary);
    // The satellite goes in the first of 49 records and the rest are default ones. The stream
    // closes when the function returns, so the file is complete before the tool opens it.
    for (int n = 0; n < 49; ++n) {
        datafiles::ElementRecord r =
            n == 0 ? orbit_test::referenceRecord("ISS") : datafiles::ElementRecord{};
        auto bytes = r.encode();
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    return dir;
}

// Runs the tool once with its output to /dev/null; false when it failed.
bool runTool(const std::filesystem::path& tool, const std::filesystem::path& elements) {
    std::vector<std::string> args = {
        tool.string(), "passes",    "--elements",    elements.string(), "--satellite",
        "ISS",         "--station", "60.17,24.94,0", "--start",         "2018-01-21 00:00:00",
        "--days",      "30",        "--csv"};
    std::vector<char*> argv;
    // argv points into the strings of args, which must stay alive and unchanged until the spawn;
    // the list must end in a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Replaces standard output in the child alone; its error messages still reach the terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // A tool ended by a signal counts as failed, as does a non-zero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_PassesProcess30Days(benchmark::State& state) {
    auto tool = toolPath();
    if (!std::filesystem::exists(tool)) {
        state.SkipWithError("orbikon-data not built next to the benchmarks");
        return;
    }
    auto dir = writeElementFile();
    for (auto _ : state)
        if (!runTool(tool, dir / "RADAT.SAT")) {
            state.SkipWithError("orbikon-data passes failed");
            // The loop is left after an error, and the directory is still removed below.
            break;
        }
    std::filesystem::remove_all(dir);
}
// The work is done in a child process, which this process's own CPU time would miss, so wall time
// is used.
BENCHMARK(BM_PassesProcess30Days)->Unit(benchmark::kMillisecond)->UseRealTime();

void printFigures() {
    std::vector<orbit::PassPrediction> passes;
    passes.reserve(400);
    constexpr int runs = 20;
    Chain c;
    // Read after the reserve, so the figure covers the searches with their station and table, not
    // the result buffer.
    const long before = bench::allocations.load();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) c = searchThirtyDays(passes);
    auto t1 = std::chrono::steady_clock::now();
    const long allocated = bench::allocations.load() - before;
    double ms = std::chrono::duration<double, std::milli>(t1 - t0).count() / runs;
    std::printf(
        "30 days of ISS passes over Helsinki: %.2f ms for %zu passes in %ld steps "
        "(target 20 ms); allocations per 30 days: %ld\n",
        ms, c.passes, c.steps, allocated / runs);
    auto tool = toolPath();
    if (!std::filesystem::exists(tool)) {
        std::printf("orbikon-data passes --days 30: tool not built\n");
        return;
    }
    // Written before the clock is read, so the timing covers starting the tool, its search and its
    // exit.
    auto dir = writeElementFile();
    auto t2 = std::chrono::steady_clock::now();
    bool ok = true;
    // Stops at the first failure, and then no time is printed, since the average would cover too
    // few runs.
    for (int i = 0; i < runs && ok; ++i) ok = runTool(tool, dir / "RADAT.SAT");
    auto t3 = std::chrono::steady_clock::now();
    std::filesystem::remove_all(dir);
    if (!ok) {
        std::printf("orbikon-data passes --days 30: failed\n");
        return;
    }
    std::printf("orbikon-data passes --days 30 as a process: %.2f ms (target well under 100 ms)\n",
                std::chrono::duration<double, std::milli>(t3 - t2).count() / runs);
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runThenPrint(argc, argv, printFigures);
}
