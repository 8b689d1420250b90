#pragma once
// Number helpers shared by every subsystem: the run-time's Int, Frac and Round,
// pixel rounding, and "width and decimals" number writing.

#include <cmath>
#include <string>

namespace base {

// Drops the fraction towards zero.
inline double Int(double x) {
    return std::trunc(x);
}
// x - Int(x): keeps the sign of x.
inline double Frac(double x) {
    return x - std::trunc(x);
}
// Rounds halves away from zero.
inline long Round(double x) {
    return std::lround(x);
}
// Pixel positions: Round.
inline int nearest(double x) {
    return static_cast<int>(std::lround(x));
}

// A real written with width w and d decimals: rounded to d decimals, right-aligned
// in w characters (wider when it does not fit), leading minus, no separators.
std::string formatReal(double value, int width, int decimals);
// An integer right-aligned in width w (wider when needed).
std::string formatInt(long value, int width = 0);

// The run-time's Val for an integer: the whole text must be a number.
bool parseInt(const std::string& text, long& value);
// Val for a real: leading and trailing blanks allowed, decimal point, exponent.
bool parseReal(const std::string& text, double& value);

}  // namespace base
