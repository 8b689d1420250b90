// A rig script's lines on any bytes, cut as the reader cuts them: the port line
// gives only a UART's base, a divisor of the speeds it knows and a line control
// of the 8250's five bits; a marked line's value is a finite frequency within
// the limit, and its rest lies within the line.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tuning/FrequencyList.hpp"
#include "tuning/RigScript.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr std::array<std::uint16_t, 5> bases = {0, 0x3F8, 0x2F8, 0x3E8, 0x2E8};
    static constexpr std::array<std::uint16_t, 6> divisors = {0, 384, 96, 48, 24, 12};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    while (at <= text.size()) {
        auto nl = text.find('\n', at);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(at, nl - at);
        at = nl + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = line.substr(0, tuning::maxScriptLine);

        const tuning::PortLine p = tuning::parsePortLine(line);
        if (std::find(bases.begin(), bases.end(), p.base) == bases.end()) __builtin_trap();
        if (std::find(divisors.begin(), divisors.end(), p.divisor) == divisors.end())
            __builtin_trap();
        if (p.lineControl && *p.lineControl > 0x1F) __builtin_trap();

        const tuning::ScriptLine s = tuning::classifyLine(line);
        if (s.rest.size() > line.size() ||
            (!s.rest.empty() && (s.rest.data() < line.data() ||
                                 s.rest.data() + s.rest.size() > line.data() + line.size())))
            __builtin_trap();
        if (s.valueMHz && (!std::isfinite(*s.valueMHz) || !tuning::usableFrequency(*s.valueMHz)))
            __builtin_trap();
        if (s.valueMHz &&
            (s.kind == tuning::LineKind::Comment || s.kind == tuning::LineKind::Command))
            __builtin_trap();
    }
    return 0;
}
