#include "FetchCommand.hpp"

#include <algorithm>
#include <array>
#include <sstream>

#include "ElementsCommand.hpp"
#include "FetchCache.hpp"
#include "ToolError.hpp"
#include "TransmittersCommand.hpp"
#include "base/Cp437.hpp"
#include "datafiles/ElementRecord.hpp"
#include "orbit/Satellite.hpp"

namespace tool {

namespace fs = std::filesystem;

namespace {

// The whole sets written beside an element file; none where it has none or it
// cannot be read, as the sets then come anew.
datafiles::FullElementSlots oldFullSets(const fs::path& elementFile) {
    const fs::path p = datafiles::fullElementPath(elementFile);
    if (!fs::exists(p)) return {};
    try {
        return datafiles::decodeFullElementFile(readTextFile(p.string())).slots;
    } catch (const InputError&) {
        return {};
    }
}

// The public catalogues by name; a name's argument fills the {} of its URL.
struct NamedSource {
    const char* name;
    const char* url;
    const char* argument;  // the characters the argument may have; nullptr: none
};
constexpr std::array<NamedSource, 3> namedSources{{
    {"celestrak", "https://celestrak.org/NORAD/elements/gp.php?GROUP={}&FORMAT=csv",
     "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_"},
    {"celestrak-catnr", "https://celestrak.org/NORAD/elements/gp.php?CATNR={}&FORMAT=csv",
     "0123456789"},
    {"satnogs", "https://db.satnogs.org/api/tle/?format=json", nullptr},
}};
// Not element sets: the frequency entries of the station's satellites.
constexpr std::string_view transmittersSource = "satnogs-transmitters";

std::string sourceUrl(const std::optional<std::string>& source,
                      const std::optional<std::string>& url) {
    if (url && source) throw UsageError("give a source or --url, not both");
    if (url) return *url;
    if (!source)
        throw UsageError(
            "give a source (celestrak:GROUP, celestrak-catnr:NUMBER, "
            "satnogs) or --url");
    const auto colon = source->find(':');
    const std::string name = source->substr(0, colon);
    const std::string argument = colon == std::string::npos ? "" : source->substr(colon + 1);
    for (const NamedSource& n : namedSources) {
        if (name != n.name) continue;
        std::string u = n.url;
        if (!n.argument) {
            if (colon != std::string::npos) throw UsageError(name + " takes no ':' argument");
            return u;
        }
        if (argument.empty() || argument.find_first_not_of(n.argument) != std::string::npos)
            throw UsageError("source " + *source + ": " + name + ":" +
                             (name == "celestrak" ? "GROUP wants letters, digits, - and _"
                                                  : "NUMBER wants digits"));
        return u.replace(u.find("{}"), 2, argument);
    }
    throw UsageError("unknown source '" + *source +
                     "': celestrak:GROUP, celestrak-catnr:NUMBER, satnogs or satnogs-transmitters");
}

// The set that names a stored satellite best (see nameMatch), the first of equals,
// with a warning when others name it as well; nullptr when none does.
const ElementSet* bestSet(std::string_view stored, const std::vector<ElementSet>& sets,
                          const std::string& input, std::ostream& warnings) {
    const ElementSet* best = nullptr;
    int bestMatch = 0;
    std::size_t ties = 0;
    for (const auto& s : sets) {
        const int m = nameMatch(stored, s.name);
        if (m > bestMatch) {
            best = &s;
            bestMatch = m;
            ties = 0;
        } else if (m == bestMatch && m > 0) {
            ++ties;
        }
    }
    if (best && ties > 0)
        warnings << placeOf(*best, input) << ": warning: '" << base::cp437ToUtf8(stored)
                 << "' is also named by " << ties << (ties == 1 ? " later set" : " later sets")
                 << "; the first, '" << best->name << "', is taken\n";
    return best;
}

// The record of a set under the name the station knows the satellite by.
datafiles::ElementRecord namedRecord(const ElementSet& set, const datafiles::PString<15>& name,
                                     const std::string& input, std::ostream& warnings) {
    auto r = toElementRecord(set);
    r.name = name;
    orbit::Satellite check;
    if (check.prepareElements(r) != orbit::Preparation::Ready)
        warnings << placeOf(set, input) << ": warning: '" << base::cp437ToUtf8(name.view())
                 << "' has its perigee inside the Earth: the tracker refuses it as an orbit it "
                    "cannot follow\n";
    return r;
}

// The satellites a description names that RADAT.SAT does not hold yet, each put
// into a free record under the description's name; a name no set gives, or one
// for which no record is free, is a warning naming it. The number added.
std::size_t addDescribed(std::vector<std::uint8_t>& bytes, datafiles::FullElementSlots& full,
                         const std::vector<std::string>& names, const std::vector<ElementSet>& sets,
                         const std::string& input, std::ostream& err) {
    constexpr std::size_t size = datafiles::ElementRecord::size;
    auto recordAt = [&](std::size_t k) {
        return datafiles::ElementRecord::decode(
            std::span<const std::uint8_t, size>(bytes.data() + k * size, size));
    };
    std::size_t added = 0;
    for (const std::string& name : names) {
        std::optional<std::size_t> free;
        bool held = false;
        for (std::size_t k = 0; k < datafiles::ElementRecord::fileRecords && !held; ++k) {
            const auto record = recordAt(k);
            const auto stored = record.name.view();
            held = stored.substr(0, trackedNameLength) == name;
            if (stored.size() < 2 && !free) free = k;
        }
        if (held) continue;
        const ElementSet* best = bestSet(name, sets, input, err);
        if (!best) {
            warnNotGiven(input, name, err);
            continue;
        }
        if (!free) {
            err << input << ": warning: '" << base::cp437ToUtf8(name)
                << "', named in the description, has no free record left in RADAT.SAT\n";
            continue;
        }
        datafiles::PString<15> stored;
        stored.assign(name);
        std::vector<std::uint8_t> record;
        append(record, namedRecord(*best, stored, input, err));
        std::copy(record.begin(), record.end(), bytes.begin() + static_cast<long>(*free * size));
        full[*free] = toFullElementSet(*best, stored);
        ++added;
    }
    return added;
}

// RADAT.SAT with each stored satellite's set renewed in its own record, under its
// own name, so that the pairs, frequencies and mode schedules go on matching. A
// satellite the download lacks keeps its old set, or is left out when not
// keepMissing.
std::vector<std::uint8_t> renewedElementFile(const std::vector<std::uint8_t>& old,
                                             const std::vector<ElementSet>& sets,
                                             const std::string& input, bool keepMissing,
                                             std::size_t& renewed, std::ostream& err,
                                             datafiles::FullElementSlots& full) {
    const datafiles::FullElementSlots oldFull = full;
    full = {};
    std::vector<std::uint8_t> bytes;
    std::size_t named = 0;
    renewed = 0;
    // Said only when the file is written: a download of none of them is refused alone.
    std::ostringstream warnings;
    for (std::size_t k = 0; k < datafiles::ElementRecord::fileRecords; ++k) {
        std::span<const std::uint8_t, datafiles::ElementRecord::size> recordBytes(
            old.data() + k * datafiles::ElementRecord::size, datafiles::ElementRecord::size);
        auto r = datafiles::ElementRecord::decode(recordBytes);
        if (r.name.size() < 2) {
            bytes.insert(bytes.end(), recordBytes.begin(), recordBytes.end());
            continue;
        }
        ++named;
        const std::string shown = base::cp437ToUtf8(r.name.view());
        const ElementSet* best = bestSet(r.name.view(), sets, input, warnings);
        if (!best) {
            warnings << "RADAT.SAT record " << k << ": warning: '" << shown << "' is not in "
                     << input
                     << (keepMissing ? "; its old element set is kept\n" : "; it is left out\n");
            append(bytes, keepMissing ? r : datafiles::ElementRecord{});
            // The kept set's whole set is kept only where it is that of the record.
            if (keepMissing && oldFull[k] && oldFull[k]->name == shown) full[k] = oldFull[k];
            continue;
        }
        append(bytes, namedRecord(*best, r.name, input, warnings));
        full[k] = toFullElementSet(*best, r.name);
        ++renewed;
    }
    if (named > 0 && renewed == 0)
        throw InputError(input, 0,
                         "none of the " + std::to_string(named) +
                             (keepMissing ? " satellites of RADAT.SAT" : " satellites named") +
                             " is in it: choose with --select");
    err << warnings.str();
    return bytes;
}

// The sets of a source's answer. A source asked for a group it does not have
// answers with one line of text ("No GP data found"), not with an error.
std::vector<ElementSet> setsOfAnswer(const Options& o, const std::string& body,
                                     const std::string& url, std::ostream& err) {
    try {
        return readSets(o, body, url, err);
    } catch (const InputError&) {
        auto text = body.substr(0, body.find_last_not_of(" \t\r\n") + 1);
        if (text.empty() || text.find('\n') != std::string::npos || text.size() > 200 ||
            text.find_first_of("<{[") == 0)
            throw;
        // A peer's bytes never move the terminal's cursor.
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                c = '?';
        const std::string source = o.inputs.empty() ? "" : o.inputs[0];
        const auto colon = source.find(':');
        throw InputError(url, 0,
                         "the source has no element sets for " +
                             (colon == std::string::npos ? url : source.substr(colon + 1)) +
                             " (it answered '" + text + "')");
    }
}

}  // namespace

int fetchCommand(const Options& o, std::ostream& out, std::ostream& err) {
    if (!o.inputs.empty() && o.inputs[0] == transmittersSource)
        return transmittersCommand(o, out, err);
    const std::string url =
        sourceUrl(o.inputs.empty() ? std::nullopt : std::optional<std::string>(o.inputs[0]), o.url);
    const fs::path p = target(o, datafiles::ElementRecord::fileName);
    const fs::path cachePath = cacheOf(p);
    auto fetched = cachedDownload(o, url, p, out);
    if (!fetched) return 0;
    const bool notModified = fetched->notModified;
    const FetchCache& next = fetched->next;
    auto sets = setsOfAnswer(o, next.body, url, err);

    std::vector<std::uint8_t> old;
    if (fs::exists(p)) old = readBinaryFile(p.string());
    std::vector<std::uint8_t> bytes;
    std::string what;
    datafiles::FullElementSlots full = oldFullSets(p);
    const std::size_t fileBytes =
        datafiles::ElementRecord::fileRecords * datafiles::ElementRecord::size;
    if (o.selections.empty() && old.size() == fileBytes) {
        std::size_t renewed = 0;
        bytes = renewedElementFile(old, sets, url, true, renewed, err, full);
        what = setCount(renewed) + " renewed";
        // A satellite added to the description since is fetched as well.
        if (const auto added = addDescribed(bytes, full, o.describedNames, sets, url, err);
            added > 0)
            what += ", " + std::to_string(added) + " added from the description";
    } else if (o.selections.empty() && old.empty() && !o.describedNames.empty()) {
        // A new station's satellites are those its description names, under those names.
        std::vector<std::uint8_t> named;
        for (std::size_t k = 0; k < datafiles::ElementRecord::fileRecords; ++k) {
            datafiles::ElementRecord r;
            if (k < o.describedNames.size()) r.name.assign(o.describedNames[k]);
            append(named, r);
        }
        std::size_t found = 0;
        bytes = renewedElementFile(named, sets, url, false, found, err, full);
        what = setCount(found) + " of the satellites the description names";
    } else {
        if (o.selections.empty() && !old.empty())
            throw InputError(p.string(), 0,
                             "is not 49 records of 78 bytes, so its satellites cannot be "
                             "renewed: choose with --select");
        auto chosen = selectSets(sets, o.selections, url);
        bytes = elementFile(chosen, url, !o.selections.empty(), err, full);
        what = setCount(chosen.size());
    }
    Writes files(o);
    const bool same = bytes == old;
    if (!same) files.stage(p, bytes);
    const fs::path fullPath = datafiles::fullElementPath(p);
    const std::string fullText = datafiles::encodeFullElementFile(full);
    if (!fs::exists(fullPath) || readTextFile(fullPath.string()) != fullText)
        stageText(files, fullPath, fullText);
    // Written on every answer: its time is that of the last download --max-age counts from.
    stageText(files, cachePath, cacheText(next));
    files.commit();
    if (o.writtenFull) *o.writtenFull = full;
    if (notModified) out << url << ": not modified since the last download\n";
    if (same)
        out << p.string() << ": unchanged, " << what << "\n";
    else
        wrote(out, p, datafiles::ElementRecord::fileRecords, what + " from " + url);
    return 0;
}

}  // namespace tool
