// One raw element record through the pass table of the passes command, from a
// station and start the input chooses: a table or a refusal, in bounded time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "datafiles/ElementRecord.hpp"
#include "datafiles/StationFile.hpp"
#include "orbit/PassTable.hpp"
#include "platform/Clock.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, datafiles::ElementRecord::size> bytes{};
    for (std::size_t i = 0; i < size && i < bytes.size(); ++i) bytes[i] = data[i];
    const auto record = datafiles::ElementRecord::decode(bytes);
    const std::size_t extra = datafiles::ElementRecord::size;
    auto at = [&](std::size_t k) { return extra + k < size ? data[extra + k] : std::uint8_t{0}; };

    datafiles::Station station;
    station.setLocation("", at(0) / 255.0 * 180 - 90, at(1) / 255.0 * 360 - 180, at(2) * 10.0);
    platform::DateTime start;
    start.year = 2018;
    start.month = 1 + at(3) % 12;
    start.day = 1 + at(4) % 28;
    start.hour = at(5) % 24;
    orbit::PassTable table;
    if (table.setUp(record, station, start) != orbit::PassTableStatus::Ready) return 0;
    std::vector<orbit::PassPrediction> passes;
    (void)table.predict(0.25, passes);
    for (const auto& p : passes) {
        (void)table.csvLine(p);
        (void)table.textLine(p);
    }
    return 0;
}
