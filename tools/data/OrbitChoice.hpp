#pragma once
// --orbit spec|sgp4 of the predicting commands (passes, loc), and the whole
// element set SGP4 takes from RADAT.OMM beside the element file.

#include <string>
#include <string_view>

#include "datafiles/ElementRecord.hpp"
#include "datafiles/FullElementFile.hpp"

namespace CLI {
class App;
}

namespace tool {

void addOrbitOption(CLI::App& app, std::string& orbit);

// The whole set of the RADAT.SAT record in the RADAT.OMM beside elementsPath.
// Throws InputError naming the satellite and the command that writes the file
// when there is none, or when it is not the record's set.
datafiles::FullElementSet wholeSet(const std::string& elementsPath,
                                   const datafiles::ElementRecord& record);

}  // namespace tool
