/*
 * Fills gaps in the station's frequency file from a downloaded transmitter list. The satellites
 * and the present entries come either from sets staged in the options or from the files on disk,
 * and they are read before the download, so unusable local files stop the command first.
 * Satellites whose name has an entry are passed over; the others take a chosen transmitter into
 * the first free slot. The new list and the download's cache text are then staged and committed
 * together.
 */
#include "TransmittersCommand.hpp"

#include <algorithm>

#include "FetchCache.hpp"
#include "ToolError.hpp"
#include "Transmitters.hpp"
#include "base/Cp437.hpp"
#include "datafiles/ElementRecord.hpp"

namespace tool {

namespace fs = std::filesystem;

namespace {

// SatNOGS's own list, where no --url or --transmitters-url names another.
constexpr const char* transmittersUrl = "https://db.satnogs.org/api/transmitters/?format=json";

// The station's satellites and their catalogue numbers: RADAT.OMM beside RADAT.SAT,
// or the sets the station's own element step staged.
datafiles::FullElementSlots stationSatellites(const Options& o) {
    // Staged sets go before the file on disk. Both levels are tested before the double
    // dereference.
    if (o.writtenFull && *o.writtenFull) return **o.writtenFull;
    const fs::path omm = datafiles::fullElementPath(fs::path(o.dir.value_or(".")) /
                                                    datafiles::ElementRecord::fileName);
    if (!fs::exists(omm))
        throw InputError(omm.string(), 0,
                         "not there: the satellites' catalogue numbers are in it; write it with "
                         "orbikon-data fetch (or station --fetch); nothing changed");
    auto read = datafiles::decodeFullElementFile(readTextFile(omm.string()));
    if (!read.error.empty()) throw InputError(omm.string(), 0, read.error);
    return read.slots;
}

std::vector<datafiles::FrequencyRecord> frequencyList(const Options& o, const fs::path& p) {
    if (o.stagedFrequencies) return *o.stagedFrequencies;
    std::vector<datafiles::FrequencyRecord> list(datafiles::FrequencyRecord::fileRecords);
    // With no file yet, the list is all default records, which the command sees as free slots.
    if (!fs::exists(p)) return list;
    const auto bytes = readBinaryFile(p.string());
    // The exact size is required before decoding, because the spans below are cut from the buffer
    // without any further bounds check.
    if (bytes.size() != list.size() * datafiles::FrequencyRecord::size)
        throw InputError(p.string(), 0, "is not 21 records of 41 bytes: nothing changed");
    for (std::size_t k = 0; k < list.size(); ++k)
        list[k] = datafiles::FrequencyRecord::decode(
            std::span<const std::uint8_t, datafiles::FrequencyRecord::size>(
                bytes.data() + k * datafiles::FrequencyRecord::size,
                datafiles::FrequencyRecord::size));
    return list;
}

}  // namespace

// FREQSAT.DTA with an entry from the SatNOGS transmitter list for each satellite of
// the station that has none; the entries it has are kept as they are.
int transmittersCommand(const Options& o, std::ostream& out, std::ostream& err) {
    const std::string url = o.url.value_or(transmittersUrl);
    const fs::path p = target(o, datafiles::FrequencyRecord::fileName);
    const auto satellites = stationSatellites(o);
    auto list = frequencyList(o, p);
    auto fetched = cachedDownload(o, url, p, out);
    // Without a download result the command ends as a success, with nothing staged.
    if (!fetched) return 0;
    std::vector<std::string> skipped;
    const auto all = parseTransmitters(fetched->next.body, url, o.skipBad ? &skipped : nullptr);
    for (const auto& w : skipped) err << w << "\n";
    std::vector<std::string> filled;
    for (const auto& s : satellites) {
        if (!s) continue;
        // The cut name serves both for the lookup and for the new entry, so a later run finds what
        // this one stored. CP437 has one byte per character, so the cut cannot split one.
        const std::string name = cp437Name(s->name).substr(0, 13);
        const std::string shown = base::cp437ToUtf8(name);
        auto has = [&](const datafiles::FrequencyRecord& r) { return r.satName.view() == name; };
        // The list grows during the loop, so two satellites whose names agree in the first 13
        // characters share the entry of the first.
        if (std::any_of(list.begin(), list.end(), has)) continue;
        const Transmitter* t = chooseTransmitter(all, s->catalogueNumber, o.selections);
        if (!t) {
            err << url << ": warning: '" << shown << "' (" << s->catalogueNumber
                << ") has no alive, active transmitter with a down-link there; no entry\n";
            continue;
        }
        // A name shorter than 2 characters marks a free slot, and the first one is taken, so
        // existing entries keep their places.
        auto free = std::find_if(list.begin(), list.end(),
                                 [](const auto& r) { return r.satName.size() < 2; });
        if (free == list.end()) {
            err << p.string() << ": warning: all 21 entries are taken; '" << shown
                << "' gets none\n";
            continue;
        }
        *free = frequencyEntry(*t, name);
        filled.push_back(shown);
    }
    std::vector<std::uint8_t> bytes;
    for (const auto& r : list) append(bytes, r);
    Writes files(o);
    // With nothing filled the file on disk is left alone, unless the list came staged: then it
    // still has to be written, even unchanged. The cache text is staged in either case.
    if (!filled.empty() || o.stagedFrequencies) files.stage(p, bytes);
    stageText(files, cacheOf(p), cacheText(fetched->next));
    files.commit();
    if (fetched->notModified) out << url << ": not modified since the last download\n";
    std::string names;
    // Builds " (A, B)" from two names, and nothing at all when no entry was added.
    for (const auto& n : filled) names += (names.empty() ? " (" : ", ") + n;
    if (!names.empty()) names += ")";
    const std::string what = std::to_string(filled.size()) +
                             (filled.size() == 1 ? " entry" : " entries") + " from " + url + names;
    if (filled.empty() && !o.stagedFrequencies)
        out << p.string() << ": unchanged, every satellite with a transmitter has an entry\n";
    else
        wrote(out, p, datafiles::FrequencyRecord::fileRecords, what);
    return 0;
}

}  // namespace tool
