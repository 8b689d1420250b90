// The tuning step: one without pulses (a step of every tracking pass that has
// nothing to correct), and in real time the burst of a step 289 350 pulses
// away, which gives only what fits in a second, at its configured time and
// without keeping the CPU busy.

#include "tuning/Tuning.hpp"

#include <time.h>

#include <chrono>
#include <cstdio>

#include "BenchSupport.hpp"
#include "datafiles/Messages.hpp"
#include "orbit/Doppler.hpp"
#include "orbit/PassSearch.hpp"
#include "orbit/Satellite.hpp"
#include "orbit/TimeKeeper.hpp"
#include "pc/Machine.hpp"
#include "support/NullFrontEnd.hpp"
#include "support/TrackerConfigs.hpp"

namespace {

// A PC with the tuning attached to it, on the given clock.
struct Station {
    explicit Station(pc::Clock& c, int pulseLengthMs = 30, int pulsePauseMs = 20)
        : clock(c), machine(clock, frontEnd) {
        config = datafiles::LoadedConfig::from(
            testsupport::pulseTuningConfig(pulseLengthMs, pulsePauseMs));
        sat1.assign("AO-7");
        time.utHours = 12;
        time.currentTime = 21.5;
        tuning.startUp();
        tuning.pulseTuningOn = true;
        tuning.prevRange = 2000;
        tuning.prevRangeTime = 11.998;
    }
    pc::Clock& clock;
    testsupport::NullFrontEnd frontEnd;
    pc::Machine machine;
    datafiles::LoadedConfig config;
    datafiles::MessageLines messages{1, 2, 3};
    orbit::Satellite satellite;
    orbit::TimeKeeper time;
    orbit::PassSearch passSearch;
    orbit::Doppler doppler;
    int testStep = 0;
    bool antennaControl = false;
    std::uint8_t rotatorImage = 0x0C;
    double minElevation = 0;
    datafiles::PString<13> sat1, sat2;
    tuning::Tuning tuning{tuning::TuningLinks{machine, config, messages, satellite, time,
                                              passSearch, doppler, testStep, antennaControl,
                                              rotatorImage, minElevation, sat1, sat1, sat2}};
};

// Results outlive the stations here, because printFigures runs after the benchmarks. The library
// may run a benchmark several times while it settles the iteration count; the last run's values
// stay.
long stepAllocations = 0;
double burstMs = 0;
double burstExpectedMs = 0;
double burstCpuMs = 0;

void BM_TuningStepWithoutPulses(benchmark::State& state) {
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00"), 0};
    Station s(clock);
    s.tuning.downlinkFrequency = 435.1495;  // half a step away: no pulse
    const long before = bench::allocations.load();
    for (auto _ : state) {
        s.tuning.tuningStep(2000.0, 1.0, s.sat1);
    }
    stepAllocations = bench::allocations.load() - before;
    state.counters["allocations"] = static_cast<double>(stepAllocations);
    state.counters["writes"] = static_cast<double>(s.machine.display.changes());
}
BENCHMARK(BM_TuningStepWithoutPulses);

// CPU time of the whole process, all threads together, in milliseconds: 1 s and 500 000 000 ns
// give 1500. Time spent asleep does not count.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

long burstPulses = 0;

void BM_PulseBurstRealTime(benchmark::State& state) {
    pc::RealClock clock;
    const int lengthMs = 12, pauseMs = 8;
    Station s(clock, lengthMs, pauseMs);
    for (auto _ : state) {
        s.tuning.rxTunedFrequency = tuning::real48(435.150);
        s.tuning.pulseSum = 0;
        s.tuning.downlinkFrequency = 145.800;
        const double cpu0 = cpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        s.tuning.tuningStep(2000.0, 1.0, s.sat1);
        const auto t1 = std::chrono::steady_clock::now();
        burstCpuMs = cpuMs() - cpu0;
        burstMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
        burstPulses = -s.tuning.pulseSum;
    }
    burstExpectedMs = static_cast<double>(burstPulses * (lengthMs + pauseMs));
    state.counters["pulses"] = static_cast<double>(burstPulses);
    state.counters["burst_ms"] = burstMs;
    state.counters["expected_ms"] = burstExpectedMs;
    state.counters["cpu_ms"] = burstCpuMs;
}
BENCHMARK(BM_PulseBurstRealTime)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void printFigures() {
    std::printf("\nTarget: a tuning step without pulses under 1 us, allocating nothing:\n");
    std::printf("  see BM_TuningStepWithoutPulses above (allocations: %ld)\n", stepAllocations);
    // Still zero if the burst was filtered out or gave no pulses; the division below needs it
    // positive.
    if (burstExpectedMs > 0) {
        const double deviation = 100.0 * (burstMs - burstExpectedMs) / burstExpectedMs;
        std::printf(
            "Target: a burst at most about a second, within 5 %% of its pulses' time, "
            "the CPU idle:\n");
        std::printf(
            "  %ld of 289350 pulses: %.1f ms for %.0f ms (%+.2f %%), CPU %.1f ms (%.2f "
            "%% of the burst)\n",
            burstPulses, burstMs, burstExpectedMs, deviation, burstCpuMs,
            100.0 * burstCpuMs / burstMs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runThenPrint(argc, argv, printFigures);
}
