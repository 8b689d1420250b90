// The pulse arithmetic on any three doubles (tuned, target, step), infinities and
// NaNs included: a count within maxPulseCount, zero without three finite values,
// a positive step and a whole step of difference, the rounded quotient
// otherwise, and a burst of at least one pulse for any pulse time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tuning/Tuning.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    double v[3] = {435.150, 0, 0.0005};
    for (std::size_t k = 0; k < 3 && (k + 1) * sizeof(double) <= size; ++k)
        std::memcpy(&v[k], data + k * sizeof(double), sizeof(double));
    const long n = tuning::pulseCount(v[0], v[1], v[2]);
    if (n > tuning::maxPulseCount || n < -tuning::maxPulseCount) __builtin_trap();
    const double d = v[0] - v[1];
    const bool finite = std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
    if (!finite || !(v[2] > 0) || !(std::fabs(d) >= v[2])) {
        if (n != 0) __builtin_trap();
    } else {
        const double q = d / v[2];
        if (n == 0 || (n > 0) != (q > 0)) __builtin_trap();
        if (std::fabs(q) < static_cast<double>(tuning::maxPulseCount) &&
            std::fabs(static_cast<double>(n) - q) > 0.5 + 1e-9 * std::fabs(q))
            __builtin_trap();
    }
    long pulseMs = 0;
    if (size >= 3 * sizeof(double) + sizeof pulseMs)
        std::memcpy(&pulseMs, data + 3 * sizeof(double), sizeof pulseMs);
    const long burst = tuning::burstLimit(pulseMs);
    if (burst < 1 || burst > tuning::burstBudgetMs) __builtin_trap();
    return 0;
}
