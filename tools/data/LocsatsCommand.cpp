#include "LocsatsCommand.hpp"

#include "datafiles/LocSatsRecord.hpp"

namespace tool {

namespace fs = std::filesystem;

int locsatsCommand(const Options& o, std::ostream& out, std::ostream& err) {
    auto d = description(o, err);
    if (!d.tablePageLineCount) missing(o, "[tables] table");
    // Record 0 and the bytes beside the page length belong to the table tools; the
    // viewer reads only record 1.
    datafiles::LocSatsRecord r;
    r.pageLineCount = *d.tablePageLineCount;
    std::vector<std::uint8_t> bytes;
    append(bytes, datafiles::LocSatsRecord{});
    append(bytes, r);
    fs::path p = target(o, datafiles::LocSatsRecord::fileName);
    write(o, p, bytes);
    wrote(out, p, 2, "viewer page length " + std::to_string(r.pageLineCount + 3));
    return 0;
}

}  // namespace tool
