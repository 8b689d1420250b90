/*
 * Runs the single-file commands for whichever tables a station description has, so that one call
 * writes a whole station. The description is read once and handed on through a copy of the
 * options, which also carries the common transaction and one slot for the full element sets; the
 * element and transmitter commands both get that slot, elements first. The commands' reports are
 * gathered and printed only after the commit, so a run that fails reports no file as written.
 */
#include "StationCommand.hpp"

#include <algorithm>
#include <sstream>

#include "CalibrationCommand.hpp"
#include "ConfigCommand.hpp"
#include "ElementsCommand.hpp"
#include "FetchCommand.hpp"
#include "FrequenciesCommand.hpp"
#include "LocsatsCommand.hpp"
#include "MapCommand.hpp"
#include "ModesCommand.hpp"
#include "PairsCommand.hpp"
#include "StationsCommand.hpp"
#include "TransmittersCommand.hpp"
#include "datafiles/ElementRecord.hpp"

namespace tool {

namespace fs = std::filesystem;

namespace {

// The satellites a description names in its pairs, frequencies and mode
// schedules, each once, in the order they first come.
std::vector<std::string> describedSatellites(const StationDescription& d) {
    std::vector<std::string> names;
    auto add = [&](std::string_view n) {
        // Names under two characters are empty slots. The list is searched, not sorted, because
        // its order decides which names survive the cut to the element file's size.
        if (n.size() >= 2 && std::find(names.begin(), names.end(), n) == names.end())
            names.emplace_back(n);
    };
    for (const auto& p : d.pairs) {
        add(p.pairName1.view());
        add(p.pairName2.view());
    }
    for (const auto& f : d.frequencies) add(f.satName.view());
    for (const auto& m : d.modes) add(m.satellite.view());
    return names;
}

}  // namespace

// Every file the description's tables give, and RADAT.SAT from --tle or --fetch,
// in one transaction: nothing is renamed into place before all are written.
int stationCommand(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.tle && (o.fetch || o.url)) throw UsageError("give --tle or --fetch, not both");
    const StationDescription d = description(o, err);
    OutputFiles files;
    std::optional<datafiles::FullElementSlots> full;
    // The copy holds pointers to d, files and full, so these three must outlive every command that
    // is given it.
    Options sub = o;
    sub.parsed = &d;
    sub.transaction = &files;
    sub.writtenFull = &full;
    std::ostringstream report;
    if (d.config) configCommand(sub, report, err);
    if (!d.stations.empty()) stationsCommand(sub, report, err);
    if (d.hasPairs) pairsCommand(sub, report, err);
    if (d.hasFrequencies) frequenciesCommand(sub, report, err);
    if (d.hasModes) modesCommand(sub, report, err);
    if (d.azCalibration || d.elCalibration) calibrationCommand(sub, report, err);
    if (d.tablePageLineCount) locsatsCommand(sub, report, err);
    // The old files have no room for these: the tracker's own small files beside them.
    const auto writeWord = [&](const std::optional<std::string>& word, const char* file,
                               const char* what) {
        // A word the description leaves out writes nothing, and a file from an earlier run keeps
        // its content.
        if (!word) return;
        const std::string text = *word + "\n";
        const fs::path p = target(sub, file);
        write(sub, p, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        report << "wrote " << p.string() << ": " << what << " " << *word << "\n";
    };
    writeWord(d.language, "LANGUAGE.TXT", "the screens' language");
    writeWord(d.orbit, "ORBIT.TXT", "the orbit model");
    if (d.mapLand) {
        // A copy of its own, so that the land file and the picture do not reach the commands that
        // follow.
        Options map = sub;
        map.inputs = {*d.mapLand};
        map.png = d.mapPicture;
        mapCommand(map, report, err);
    }
    if (o.tle || o.fetch || o.url) {
        Options elements = sub;
        elements.describedNames = describedSatellites(d);
        // The element file has a fixed number of records. Names past it are dropped from the end,
        // so pairs go before frequencies and frequencies before mode schedules.
        if (elements.describedNames.size() > datafiles::ElementRecord::fileRecords)
            elements.describedNames.resize(datafiles::ElementRecord::fileRecords);
        // Emptied so that the station command's own input is not taken for an element file. With
        // --url alone the list stays empty.
        elements.inputs.clear();
        if (o.tle) elements.inputs = {*o.tle};
        if (o.fetch) elements.inputs = {*o.fetch};
        (o.tle ? elementsCommand : fetchCommand)(elements, report, err);
    }
    if (o.transmitters || o.transmittersUrl) {
        std::vector<datafiles::FrequencyRecord> given = d.frequencies;
        // Padded with default records to the size of the whole file. The reader refuses longer
        // lists, so nothing is cut here.
        given.resize(datafiles::FrequencyRecord::fileRecords);
        Options t = sub;
        t.url = o.transmittersUrl;
        t.selections.clear();
        t.writtenFull = &full;
        // A null pointer tells a description without frequencies from one whose list is empty.
        t.stagedFrequencies = d.hasFrequencies ? &given : nullptr;
        transmittersCommand(t, report, err);
    }
    files.commit();
    out << report.str();
    return 0;
}

}  // namespace tool
