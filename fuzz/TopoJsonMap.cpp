// The map import on any text: runs of land, or a clean error naming the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ToolError.hpp"
#include "WorldMap.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto runs = tool::rasteriseLand(tool::readTopoJsonLand(text, "fuzz.json"));
        (void)tool::worstCaseSplits(runs);
    } catch (const tool::InputError&) {
    }
    return 0;
}
