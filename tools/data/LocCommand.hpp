#pragma once
// orbikon-data loc: a tracking table (.LOC text) of one or more satellites over one
// station, day by day, predicted with the tracker's own orbit code for the F9
// viewer. The tool's command line adds its options to the "loc" subcommand.

#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tool {

struct LocOptions {
    std::string elements;
    std::vector<std::string> satellites;
    std::string station;  // LAT,LON,HEIGHT_M
    std::string zoz;      // instead of station: a ZOZ.DTA
    std::string stationNumber;
    std::string start;  // YYYY-MM-DD
    std::string days;
    std::string dir;
    std::string output;
    std::string orbit = "spec";  // or sgp4
};

void addLocOptions(CLI::App& app, LocOptions& o);

// The table of a parsed command line; returns the process exit code.
int runLocParsed(const LocOptions& o, std::ostream& out, std::ostream& err);

// args are the words after "loc"; returns the process exit code.
int runLocCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tool
