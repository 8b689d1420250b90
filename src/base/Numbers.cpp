/*
 * Writes numbers into padded text and reads them back strictly. Both parsers accept a text only if
 * the C library consumes it to the end without a range error, and they leave the caller's value
 * untouched on failure.
 */
#include "base/Numbers.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace base {

std::string formatReal(double value, int width, int decimals) {
    if (decimals < 0) decimals = 0;
    // Round halves away from zero on the decimal value, as the run-time did.
    double scale = std::pow(10.0, decimals);
    // Rounding before printing settles exact halves: 0.125 with two decimals becomes 12.5, then
    // 13, so 0.13, where printf alone may give 0.12.
    double r = std::round(value * scale) / scale;
    if (r == 0.0) r = 0.0;  // no "-0.0"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, r);
    return buf;
}

std::string formatInt(long value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*ld", width, value);
    return buf;
}

bool parseInt(const std::string& text, long& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0') return false;
    // strtol skips leading blanks by itself, so they are refused here.
    if (text[0] == ' ' || text[0] == '\t') return false;
    value = v;
    return true;
}

bool parseReal(const std::string& text, double& value) {
    std::size_t a = text.find_first_not_of(' ');
    std::size_t b = text.find_last_not_of(' ');
    // Empty or all-blank text has no first character to start from.
    if (a == std::string::npos) return false;
    std::string t = text.substr(a, b - a + 1);
    // Decimal numbers only: no hex, inf or nan spellings.
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (errno != 0 || end == t.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    value = v;
    return true;
}

}  // namespace base
