#pragma once
// The input of the pass-table fuzz targets: a raw element record, then the bytes
// that choose a station and a start.

#include <array>
#include <cstddef>
#include <cstdint>

#include "datafiles/ElementRecord.hpp"
#include "datafiles/StationFile.hpp"
#include "orbit/PassTable.hpp"
#include "pc/Clock.hpp"

namespace fuzzinput {

inline datafiles::ElementRecord elementRecord(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, datafiles::ElementRecord::size> bytes{};
    for (std::size_t i = 0; i < size && i < bytes.size(); ++i) bytes[i] = data[i];
    return datafiles::ElementRecord::decode(bytes);
}

// The table set up for the record from the station and start the bytes after it
// choose (zero where the input ends).
inline orbit::PassTableStatus setUpPassTable(orbit::PassTable& table,
                                             const datafiles::ElementRecord& record,
                                             const std::uint8_t* data, std::size_t size) {
    const std::size_t extra = datafiles::ElementRecord::size;
    auto at = [&](std::size_t k) { return extra + k < size ? data[extra + k] : std::uint8_t{0}; };
    datafiles::Station station;
    station.setLocation("", at(0) / 255.0 * 180 - 90, at(1) / 255.0 * 360 - 180, at(2) * 10.0);
    pc::DateTime start;
    start.year = 2018;
    start.month = 1 + at(3) % 12;
    start.day = 1 + at(4) % 28;
    start.hour = at(5) % 24;
    return table.setUp(record, station, start);
}

}  // namespace fuzzinput
