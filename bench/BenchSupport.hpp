#pragma once
// What the orbit and pass benchmarks share: an allocation count kept by replaced
// global operator new and delete, so a benchmark can show that its loop allocates
// nothing, and a main that prints the benchmark's own figures after the runs.
// Include it from the one source file of a benchmark program only: the
// replacements may not be inline and must be defined once per program.

// The replaced delete frees with free(), which GCC's mismatch check cannot tell
// from a real mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {

inline std::atomic<long> allocations{0};
// The allocations of the calling thread alone, for a loop with servers beside it.
inline thread_local long threadAllocations = 0;

// The benchmarks the command line selects, then printFigures; the exit code of main.
inline int runThenPrint(int argc, char** argv, void (*printFigures)()) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printFigures();
    return 0;
}

}  // namespace bench

void* operator new(std::size_t n) {
    bench::allocations.fetch_add(1, std::memory_order_relaxed);
    ++bench::threadAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
