#pragma once
// orbikon-data offsets: the CAT rig's receive dial offsets the tracker keeps per
// satellite and down-link in orbikon-offsets.txt, listed, set and cleared. The
// tool's command line adds its options to the "offsets" subcommand.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace tool {

struct OffsetsOptions {
    std::string dir = ".";
    std::string action;  // list, set or clear
    std::string name;    // UTF-8, as typed
    std::int64_t hz = 0;
    std::optional<double> downlinkMHz;  // set: instead of the FREQSAT.DTA entry's
};

void addOffsetsOptions(CLI::App& app, OffsetsOptions& o);

// Returns the process exit code: 0, 1 for a file or satellite that does not do.
int runOffsets(const OffsetsOptions& o, std::ostream& out, std::ostream& err);

}  // namespace tool
