#include "datafiles/Real48.hpp"

#include <cmath>
#include <limits>

namespace datafiles {

double decodeReal48(std::span<const std::uint8_t, 6> b) {
    if (b[0] == 0) return 0.0;
    std::uint64_t fraction = 0;
    for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | b[static_cast<std::size_t>(i)];
    bool negative = (fraction >> 39) & 1;
    fraction &= (std::uint64_t{1} << 39) - 1;
    double mantissa = 1.0 + std::ldexp(static_cast<double>(fraction), -39);
    double v = std::ldexp(mantissa, static_cast<int>(b[0]) - 129);
    return negative ? -v : v;
}

Real48Bytes encodeReal48(double value) {
    Real48Bytes out{};
    if (value == 0.0 || std::isnan(value)) return out;
    bool negative = value < 0;
    double mag = std::fabs(value);
    if (!std::isfinite(mag)) mag = std::numeric_limits<double>::max();  // clamped below
    int exp2 = 0;
    double m = std::frexp(mag, &exp2);  // mag = m * 2^exp2, m in [0.5, 1)
    // Normalise to 1.f * 2^(exp2-1).
    int e = exp2 - 1;
    double scaled = std::ldexp(m * 2.0 - 1.0, 39);
    auto fraction = static_cast<std::uint64_t>(std::llround(scaled));
    if (fraction >> 39) {  // rounded up to the next power of two
        fraction = 0;
        ++e;
    }
    int biased = e + 129;
    // Below the smallest magnitude 2^-128: from its half up the nearest value is it.
    if (biased == 0) {
        biased = 1;
        fraction = 0;
    }
    if (biased < 1) return out;  // underflow: 0
    if (biased > 255) {
        biased = 255;
        fraction = (std::uint64_t{1} << 39) - 1;
    }
    out[0] = static_cast<std::uint8_t>(biased);
    if (negative) fraction |= std::uint64_t{1} << 39;
    for (std::size_t i = 1; i <= 5; ++i) {
        out[i] = static_cast<std::uint8_t>(fraction & 0xFF);
        fraction >>= 8;
    }
    return out;
}

}  // namespace datafiles
