/*
 * Turns one TopoJSON file of land into the run records of the tracker's map, refuses a map that
 * could outgrow the record limit, and writes the records and the optional picture as one group.
 */
#include "MapCommand.hpp"

#include "ToolError.hpp"
#include "WorldMap.hpp"
#include "datafiles/MapRecord.hpp"

namespace tool {

namespace fs = std::filesystem;

int mapCommand(const Options& o, std::ostream& out, std::ostream&) {
    const std::string& input = onlyInput(o);
    auto runs = rasteriseLand(readTopoJsonLand(readTextFile(input), input));
    // The limit is tested against the worst case before anything is staged: 1500 runs with 101
    // possible splits make 1601 and are refused.
    std::size_t splits = worstCaseSplits(runs);
    if (runs.size() + splits > datafiles::MapRun::maxRuns)
        throw InputError(
            input, 0,
            std::to_string(runs.size()) + " runs of land (" + std::to_string(splits) +
                " more after the shift of some station), the tracker's map holds 1600");
    std::vector<std::uint8_t> bytes;
    for (const auto& r : runs) append(bytes, r);
    fs::path p = target(o, datafiles::MapRun::fileName);
    Writes files(o);
    files.stage(p, bytes);
    if (o.png) files.stage(*o.png, mapPicture(runs, *o.png));
    files.commit();
    wrote(out, p, runs.size(),
          "at most " + std::to_string(runs.size() + splits) + " after a station's shift");
    if (o.png) out << "wrote " << *o.png << "\n";
    return 0;
}

}  // namespace tool
