/*
 * Adds the choice of orbit model to a command and finds the full element set that SGP4 needs for
 * one satellite. The set is looked up by name in the file beside the element file and accepted
 * only when its epoch agrees with the record at hand.
 */
#include "OrbitChoice.hpp"

#include <CLI/CLI.hpp>
#include <fstream>
#include <sstream>

#include "ToolError.hpp"
#include "base/Cp437.hpp"
#include "orbit/Satellite.hpp"

namespace tool {

void addOrbitOption(CLI::App& app, std::string& orbit) {
    // The type name already shows the two words, so the check's own description is emptied to keep
    // them from appearing twice in the help.
    app.add_option("--orbit", orbit,
                   "orbit model: spec (the tracker's own, default) or sgp4 (SGP4/SDP4 from the "
                   "whole element sets of RADAT.OMM)")
        ->type_name("spec|sgp4")
        ->check(CLI::IsMember({"spec", "sgp4"}).description(""));
}

datafiles::FullElementSet wholeSet(const std::string& elementsPath,
                                   const datafiles::ElementRecord& record) {
    const std::string name = base::cp437ToUtf8(record.name.view());
    const std::string path = datafiles::fullElementPath(elementsPath).string();
    const std::string remedy =
        ": --orbit sgp4 needs its whole element set, which orbikon-data fetch (or elements) "
        "writes beside " +
        elementsPath;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError(path, 0, "cannot be read, so it has no set of " + name + remedy);
    std::ostringstream text;
    text << in.rdbuf();
    const auto read = datafiles::decodeFullElementFile(text.str());
    if (!read.error.empty()) throw InputError(path, 0, read.error);
    auto found = datafiles::findFullSet(read.slots, name);
    if (!found) throw InputError(path, 0, "has no set of " + name + remedy);
    // A satellite keeps its name from one element set to the next, so a match by name alone could
    // pair the record with an older or newer set.
    if (!orbit::sameEpoch(*found, record))
        throw InputError(path, 0,
                         "the set of " + name + " has another epoch than in " + elementsPath +
                             ": orbikon-data fetch (or elements) writes both anew");
    return *found;
}

}  // namespace tool
