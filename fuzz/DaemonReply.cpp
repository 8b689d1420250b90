// A daemon's reply on any bytes, line by line as the line client reads it: the
// reader ends at the first RPRT line and never before, and a field it reads as a
// number is a finite one that reads back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "devices/hamlib/LineClient.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const headers[] = {"get_pos:", "set_pos:", "get_freq:", "set_freq:"};
    devices::hamlib::ReplyReader reader(headers[data[0] % 4]);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t at = 0;
    while (at < text.size()) {
        auto nl = text.find('\n', at);
        if (nl == std::string_view::npos) nl = text.size();
        const std::string_view line = text.substr(at, nl - at);
        at = nl + 1;
        const bool done = reader.line(line);
        const bool isRprt = line.find_first_not_of(" \t") != std::string_view::npos &&
                            line.substr(line.find_first_not_of(" \t")).substr(0, 4) == "RPRT";
        if (done != isRprt) __builtin_trap();
        if (done) break;
    }
    for (const auto& v : reader.values()) {
        if (const auto n = devices::hamlib::wholeNumber(v)) {
            if (!std::isfinite(*n)) __builtin_trap();
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.17g", *n);
            const auto again = devices::hamlib::wholeNumber(buf);
            if (!again || *again != *n) __builtin_trap();
        }
    }
    return 0;
}
