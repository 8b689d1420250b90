// dump on any bytes under every data file name: a listing or a clean error.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>

#include "DataDump.hpp"
#include "ToolError.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::array<const char*, 11> names = {
        "RADAT.SAT",    "TRCFG.DTA",    "ZOZ.DTA",      "SATSEL.DTA",  "FREQSAT.DTA", "MODESAT.DTA",
        "ANTACTRL.DTA", "ANTECTRL.DTA", "KARPISTE.DTA", "LOCSATS.DTA", "OTHER.DTA"};
    if (size == 0) return 0;
    const char* name = names[data[0] % names.size()];
    std::ostringstream out, err;
    try {
        tool::dumpDataFile(name, std::span<const std::uint8_t>(data + 1, size - 1), name, out, err);
    } catch (const tool::InputError&) {
    }
    return 0;
}
