/*
 * Turns the stations of a description into a station file of fixed length. Each station becomes a
 * record in the order given, and default records fill the rest. The checks come before the write,
 * so a description refused here leaves the file untouched.
 */
#include "StationsCommand.hpp"

#include <algorithm>

#include "ToolError.hpp"

namespace tool {

namespace fs = std::filesystem;

int stationsCommand(const Options& o, std::ostream& out, std::ostream& err) {
    auto d = description(o, err);
    if (d.stations.empty()) missing(o, "[[station]] table");
    // One name of 2 characters or more is enough; shorter ones may stand beside it as empty slots.
    if (std::none_of(d.stations.begin(), d.stations.end(),
                     [](const auto& s) { return s.name.size() >= 2; }))
        throw InputError(o.inputs[0], 0,
                         "every station is an empty slot (a name of fewer than 2 characters)");
    std::vector<std::uint8_t> bytes;
    for (const auto& s : d.stations) append(bytes, s);
    for (std::size_t i = d.stations.size(); i < datafiles::StationRecord::fileRecords; ++i)
        append(bytes, datafiles::StationRecord{});
    fs::path p = target(o, datafiles::StationRecord::fileName);
    write(o, p, bytes);
    wrote(out, p, datafiles::StationRecord::fileRecords,
          std::to_string(d.stations.size()) + (d.stations.size() == 1 ? " station" : " stations"));
    return 0;
}

}  // namespace tool
