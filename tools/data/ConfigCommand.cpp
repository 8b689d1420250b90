/*
 * Encodes the [config] table of a station description into one data file and reports its clock
 * offset; the table is checked before it is dereferenced.
 */
#include "ConfigCommand.hpp"

namespace tool {

namespace fs = std::filesystem;

int configCommand(const Options& o, std::ostream& out, std::ostream& err) {
    auto d = description(o, err);
    if (!d.config) missing(o, "[config] table");
    std::vector<std::uint8_t> bytes;
    append(bytes, *d.config);
    fs::path p = target(o, datafiles::TrackerConfig::fileName);
    write(o, p, bytes);
    wrote(out, p, 1, "clock offset " + std::to_string(d.config->clockOffsetHours) + " h");
    return 0;
}

}  // namespace tool
