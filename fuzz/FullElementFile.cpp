// RADAT.OMM on any bytes: a file read is written back as one that reads the
// same, so renewing RADAT.SAT never changes a whole set it keeps; and the SGP4
// model of every set read initialises and propagates without fault.
#include "datafiles/FullElementFile.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "orbit/Satellite.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read =
        datafiles::decodeFullElementFile(std::string(reinterpret_cast<const char*>(data), size));
    if (!read.error.empty()) return 0;
    const std::string text = datafiles::encodeFullElementFile(read.slots);
    const auto again = datafiles::decodeFullElementFile(text);
    if (!again.error.empty() || datafiles::encodeFullElementFile(again.slots) != text)
        __builtin_trap();
    for (const auto& set : read.slots) {
        if (!set) continue;
        const auto model = orbit::sgp4::initialise(orbit::meanElements(*set));
        const auto state = orbit::sgp4::propagate(model, 1440.0);
        if (state.error == orbit::sgp4::Sgp4Error::None && !std::isfinite(state.position[0]))
            __builtin_trap();
    }
    return 0;
}
