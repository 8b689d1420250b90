/*
 * Writes the satellite pair file from a station description, taking every slot of its pair list in
 * order, the unfilled ones included.
 */
#include "PairsCommand.hpp"

namespace tool {

namespace fs = std::filesystem;

int pairsCommand(const Options& o, std::ostream& out, std::ostream& err) {
    auto d = description(o, err);
    if (!d.hasPairs) missing(o, "[[pair]] table");
    std::vector<std::uint8_t> bytes;
    for (const auto& r : d.pairs) append(bytes, r);
    fs::path p = target(o, datafiles::PairRecord::fileName);
    write(o, p, bytes);
    wrote(out, p, datafiles::PairRecord::fileRecords, "");
    return 0;
}

}  // namespace tool
