// One SGP4 near-Earth step for the ISS over Helsinki as the tracker takes it
// (propagate from the whole set, lookAngles, subSatellitePoint) beside the step of
// the program's own model, and 30 days of ISS passes with each model. Prints the
// times and their ratios in one run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchSupport.hpp"
#include "datafiles/StationFile.hpp"
#include "orbit/PassTable.hpp"
#include "orbit/Satellite.hpp"
#include "orbit/Sgp4.hpp"
#include "orbit/TimeKeeper.hpp"
#include "orbit/reference/ReferenceElements.hpp"
#include "pc/Clock.hpp"

namespace {

// The single steps and the 30-day pass tables both begin at this instant, so the two models are
// compared over the same stretch of time.
const pc::DateTime start = *pc::parseDateTime("2018-01-21 00:00:00");

datafiles::Station helsinki() {
    datafiles::Station station;
    station.setLocation("HELSINKI", 60.17, 24.94, 0);
    return station;
}

// A satellite and its clock, made ready for stepping with one model. The order of the constructor
// matters: the elements come first because setClockTime reads them, and prepareSatellite needs the
// current time that the clock calls have set.
struct Setup {
    orbit::Satellite sat;
    orbit::TimeKeeper time;
    double step = 0;

    explicit Setup(orbit::OrbitModel model) {
        sat.prepareElements(orbit_test::referenceRecord("ISS"));
        if (model == orbit::OrbitModel::Sgp4) sat.useSgp4(orbit_test::referenceFullSet("ISS"));
        time.setClockDate(start);
        time.computeSiderealRef();
        time.setClockTime(0, 0, 0, sat.elements, 0, true);
        time.startShownDate();
        sat.prepareSatellite(time.currentTime, helsinki());
        sat.resetOrbit();
        // A step is 0.002 of a revolution, so 500 steps make one orbit. At the ISS's roughly 15.5
        // revolutions a day that is about 0.00013 day, or 11 s.
        step = 0.002 / sat.elements.meanMotion;
    }
    // Time carries over from call to call, so successive steps move along the orbit instead of
    // repeating one point. The two results are handed to DoNotOptimize so that the compiler can't
    // drop the work that produces them.
    void advance() {
        time.currentTime += step;
        sat.propagate(time);
        sat.lookAngles();
        sat.subSatellitePoint();
        benchmark::DoNotOptimize(sat.look.elevationExact);
        benchmark::DoNotOptimize(sat.orbit.subLon);
    }
};

void stepBenchmark(benchmark::State& state, orbit::OrbitModel model) {
    Setup s(model);
    // Read after the set-up, so that only allocations made while stepping are counted.
    const long before = bench::allocations.load();
    for (auto _ : state) s.advance();
    state.counters["allocations_per_step"] =
        static_cast<double>(bench::allocations.load() - before) /
        static_cast<double>(state.iterations());
}
void BM_Sgp4Step(benchmark::State& state) {
    stepBenchmark(state, orbit::OrbitModel::Sgp4);
}
void BM_SpecStep(benchmark::State& state) {
    stepBenchmark(state, orbit::OrbitModel::KeplerJ2);
}
BENCHMARK(BM_Sgp4Step);
BENCHMARK(BM_SpecStep);

// SGP4 alone, the TEME state without the frame and the look angles.
void BM_Sgp4PropagateOnly(benchmark::State& state) {
    // Initialised once outside the loop, which leaves only the propagation in the measured time.
    const orbit::sgp4::Sgp4Model model =
        orbit::sgp4::initialise(orbit::meanElements(orbit_test::referenceFullSet("ISS")));
    double t = 0;
    for (auto _ : state) {
        // SGP4 counts time in minutes from the epoch of the elements; 11 s is 11/60 minute, about
        // the step that Setup takes.
        t += 11.0 / 60;
        benchmark::DoNotOptimize(orbit::sgp4::propagate(model, t));
    }
}
BENCHMARK(BM_Sgp4PropagateOnly);

// The table is built anew in each call, so its set-up is part of the measured time. Clearing the
// vector keeps its capacity for the next call.
std::size_t thirtyDays(orbit::OrbitModel model, std::vector<orbit::PassPrediction>& out) {
    orbit::PassTable table;
    const auto full = orbit_test::referenceFullSet("ISS");
    // The full element set selects SGP4; a null pointer leaves the table on the program's own
    // model.
    table.setUp(orbit_test::referenceRecord("ISS"), helsinki(), start,
                model == orbit::OrbitModel::Sgp4 ? &full : nullptr);
    out.clear();
    table.predict(30, out);
    return out.size();
}

void passesBenchmark(benchmark::State& state, orbit::OrbitModel model) {
    std::vector<orbit::PassPrediction> passes;
    passes.reserve(400);
    for (auto _ : state) benchmark::DoNotOptimize(thirtyDays(model, passes));
    state.counters["passes"] = static_cast<double>(passes.size());
}
void BM_Passes30DaysSgp4(benchmark::State& state) {
    passesBenchmark(state, orbit::OrbitModel::Sgp4);
}
void BM_Passes30DaysKeplerJ2(benchmark::State& state) {
    passesBenchmark(state, orbit::OrbitModel::KeplerJ2);
}
BENCHMARK(BM_Passes30DaysSgp4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Passes30DaysKeplerJ2)->Unit(benchmark::kMillisecond);

// Mean wall time of one run in nanoseconds, loop overhead included; times must be above zero.
template <typename Run>
double nanoseconds(int times, Run&& run) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) run();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
           times;
}

void printFigures() {
    constexpr int steps = 1'000'000;
    Setup sgp4(orbit::OrbitModel::Sgp4);
    Setup keplerJ2(orbit::OrbitModel::KeplerJ2);
    const double sgp4Ns = nanoseconds(steps, [&] { sgp4.advance(); });
    const double keplerJ2Ns = nanoseconds(steps, [&] { keplerJ2.advance(); });
    std::printf(
        "SGP4 near-Earth step (ISS, propagate + lookAngles + subSatellitePoint): %.1f ns "
        "(target 300 ns); the program's own model: %.1f ns; ratio %.2f\n",
        sgp4Ns, keplerJ2Ns, sgp4Ns / keplerJ2Ns);
    std::vector<orbit::PassPrediction> passes;
    passes.reserve(400);
    // Five runs are averaged, and dividing by 1e6 turns nanoseconds into milliseconds.
    const double sgp4Ms =
        nanoseconds(5, [&] { thirtyDays(orbit::OrbitModel::Sgp4, passes); }) / 1e6;
    // Saved now because the next measurement refills the same vector; passes.size() in the
    // printout below is then the other model's count.
    const std::size_t sgp4Passes = passes.size();
    const double keplerJ2Ms =
        nanoseconds(5, [&] { thirtyDays(orbit::OrbitModel::KeplerJ2, passes); }) / 1e6;
    std::printf(
        "30 days of ISS passes: sgp4 %.1f ms (%zu passes), the program's own model %.1f ms "
        "(%zu passes); "
        "ratio %.2f (target 2)\n",
        sgp4Ms, sgp4Passes, keplerJ2Ms, passes.size(), sgp4Ms / keplerJ2Ms);
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runThenPrint(argc, argv, printFigures);
}
