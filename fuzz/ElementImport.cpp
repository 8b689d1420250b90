// The element importer (three-line TLE with Alpha-5 numbers, OMM in CSV, JSON and
// XML, TLE lists in JSON) on any text, strict and skipping bad sets: sets and
// their records, or a clean error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ElementSets.hpp"
#include "ToolError.hpp"
#include "orbit/Satellite.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto sets = tool::parseElementSets(text, "fuzz.tle");
        for (const auto& s : tool::selectSets(sets, {}, "fuzz.tle")) {
            datafiles::ElementRecord r = tool::toElementRecord(s);
            orbit::Satellite sat;
            (void)sat.prepareElements(r);
        }
        if (!sets.empty()) (void)tool::selectSets(sets, {sets.front().name}, "fuzz.tle");
    } catch (const tool::InputError&) {
    }
    try {
        std::vector<std::string> skipped;
        (void)tool::parseElementSets(text, "fuzz.tle", &skipped);
    } catch (const tool::InputError&) {
    }
    (void)tool::parseCatalogueNumber(text.substr(0, 5));
    return 0;
}
