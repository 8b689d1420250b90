// The SatNOGS transmitter list on any text, strict and skipping bad transmitters:
// the entry each catalogued satellite takes holds frequencies from 1 MHz to
// 300 GHz, or the list is refused cleanly.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ToolError.hpp"
#include "Transmitters.hpp"

namespace {

bool absurd(double mhz) {
    return mhz != 0 && !(mhz >= 1 && mhz <= 300e3);
}

void entries(const std::vector<tool::Transmitter>& all) {
    for (const auto& t : all) {
        const tool::Transmitter* chosen = tool::chooseTransmitter(all, t.catalogueNumber, {t.mode});
        if (!chosen) continue;
        const auto r = tool::frequencyEntry(*chosen, "FUZZ-1");
        if (absurd(r.uplinkMHz) || absurd(r.downlinkMHz) || r.downlinkMHz == 0) __builtin_trap();
        (void)r.encode();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        entries(tool::parseTransmitters(text, "fuzz.json", nullptr));
    } catch (const tool::InputError&) {
    }
    try {
        std::vector<std::string> skipped;
        entries(tool::parseTransmitters(text, "fuzz.json", &skipped));
    } catch (const tool::InputError&) {
    }
    return 0;
}
