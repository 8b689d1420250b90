// One raw element record through the pass table of the passes command, from a
// station and start the input chooses: a table or a refusal, in bounded time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PassTableInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto record = fuzzinput::elementRecord(data, size);

    orbit::PassTable table;
    if (fuzzinput::setUpPassTable(table, record, data, size) != orbit::PassTableStatus::Ready)
        return 0;
    std::vector<orbit::PassPrediction> passes;
    (void)table.predict(0.25, passes);
    for (const auto& p : passes) {
        (void)table.csvLine(p);
        (void)table.textLine(p);
    }
    return 0;
}
