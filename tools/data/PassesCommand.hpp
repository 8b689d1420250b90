#pragma once
// orbikon-data passes: a pass table predicted with the tracker's own orbit code.
// The tool's command line adds its options to the "passes" subcommand.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tool {

struct PassesOptions {
    std::string elements;
    std::string satellite;
    std::string station;            // LAT,LON,HEIGHT_M
    std::optional<int> zozStation;  // instead of station: this station of ZOZ.DTA, from 1
    std::string start;              // empty: now
    std::string days;
    bool csv = false;
    std::string orbit = "spec";  // or sgp4
};

void addPassesOptions(CLI::App& app, PassesOptions& o);

// The table of a parsed command line; returns the process exit code.
int runPasses(const PassesOptions& o, std::ostream& out, std::ostream& err);

// args are the words after "passes"; returns the process exit code.
int runPassesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tool
