#pragma once
// Counts every allocation of a benchmark program through replaced global
// operator new and delete, so a benchmark can show that its loop allocates
// nothing. Include it from the one source file of a benchmark program only: the
// replacements may not be inline and must be defined once per program.

// The replaced delete frees with free(), which GCC's mismatch check cannot tell
// from a real mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {

inline std::atomic<long> allocations{0};

}  // namespace bench

void* operator new(std::size_t n) {
    bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
