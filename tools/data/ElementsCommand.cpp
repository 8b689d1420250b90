/*
 * Turns chosen element sets into the bytes of RADAT.SAT and a parallel array of whole sets, then
 * writes both. elementsCommand reads and selects the sets, and elementFile passes them one by one
 * through checkedRecord, which prints warnings to err but throws on a name too short to use. Slot
 * k of the whole sets belongs to record k of the file, so both are filled in the same loop.
 * Writing starts only after all sets have been converted, so a refused set leaves nothing staged.
 */
#include "ElementsCommand.hpp"

#include <algorithm>
#include <map>

#include "ToolError.hpp"
#include "base/Cp437.hpp"
#include "datafiles/ElementRecord.hpp"
#include "orbit/Satellite.hpp"

namespace tool {

namespace fs = std::filesystem;

namespace {

// The record of one set, with the warnings its name and orbit deserve; seen holds
// the names the tracker's list shows so far and the places of their sets.
datafiles::ElementRecord checkedRecord(const ElementSet& s, const std::string& input,
                                       std::map<std::string, std::string>& seen,
                                       std::ostream& err) {
    auto r = toElementRecord(s);
    bool lossy = false;
    std::string full = cp437Name(s.name, &lossy);
    const std::string place = placeOf(s, input);
    std::string where = place + ": warning: ";
    // Unlike the checks below, this one throws and so ends the whole conversion. The line argument
    // is 0 because place already carries the line or entry.
    if (r.name.size() < 2)
        throw InputError(place, 0, "name '" + s.name + "' is shorter than 2 characters");
    if (lossy)
        err << where << "name '" << base::cp437ToUtf8(full)
            << "': characters the PC character set lacks are stored as '?'\n";
    orbit::Satellite check;
    // A failed preparation only warns; the record is still returned and stored.
    if (check.prepareElements(r) != orbit::Preparation::Ready)
        err << where << "'" << base::cp437ToUtf8(r.name.view())
            << "' has its perigee inside the Earth: the tracker refuses it as an orbit it "
               "cannot follow\n";
    // full is CP437, one byte a character, so size() counts characters: 13 pass silently, 14 bring
    // this message.
    if (full.size() > trackedNameLength)
        err << place << ": name '" << s.name << "' is longer than the " << trackedNameLength
            << " characters the tracker finds a satellite by; stored as '"
            << base::cp437ToUtf8(r.name.view())
            << "', the name its pairs, frequencies and modes use\n";
    std::string shown(r.name.view().substr(0, trackedNameLength));
    if (auto it = seen.find(shown); it != seen.end())
        err << where << "'" << base::cp437ToUtf8(shown) << "' also starts the name at "
            << it->second << "; the tracker finds only one of them\n";
    // The latest set replaces the earlier place, so a third set of the same name is reported
    // against the second.
    seen[shown] = place;
    return r;
}

}  // namespace

std::vector<std::uint8_t> elementFile(const std::vector<ElementSet>& chosen,
                                      const std::string& input, bool selected, std::ostream& err,
                                      datafiles::FullElementSlots& full) {
    // This limit also keeps full[k] below within its slots. The hint about --select appears only
    // when no selection was made.
    if (chosen.size() > datafiles::ElementRecord::fileRecords)
        throw InputError(input, 0,
                         std::to_string(chosen.size()) + " element sets, the element file holds " +
                             std::to_string(datafiles::ElementRecord::fileRecords) +
                             (selected ? "" : ": choose with --select"));
    std::vector<std::uint8_t> bytes;
    std::map<std::string, std::string> seen;
    full = {};
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        const auto record = checkedRecord(chosen[k], input, seen, err);
        // Taking the name from the finished record keeps the two files in agreement on it.
        full[k] = toFullElementSet(chosen[k], record.name);
        append(bytes, record);
    }
    // The file has a fixed number of records, so empty ones fill the rest: 3 sets in a file of 49
    // leave 46.
    datafiles::ElementRecord empty;
    for (std::size_t i = chosen.size(); i < datafiles::ElementRecord::fileRecords; ++i)
        append(bytes, empty);
    return bytes;
}

std::string setCount(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " element set" : " element sets");
}

void warnNotGiven(const std::string& input, const std::string& name, std::ostream& err) {
    err << input << ": warning: '" << base::cp437ToUtf8(name)
        << "', named in the description, is not in it: RADAT.SAT has no elements for it\n";
}

int elementsCommand(const Options& o, std::ostream& out, std::ostream& err) {
    const std::string& input = onlyInput(o);
    auto chosen = selectSets(readSets(o, readTextFile(input), input, err), o.selections, input);
    datafiles::FullElementSlots full;
    auto bytes = elementFile(chosen, input, !o.selections.empty(), err, full);
    // Under station: the pairs, frequencies and modes find their satellites by name.
    for (const std::string& name : o.describedNames)
        if (std::none_of(chosen.begin(), chosen.end(), [&](const ElementSet& s) {
                // Published names go through the same shortening as stored ones before the exact
                // comparison, so a described name must already be in that CP437 form.
                return storedName(cp437Name(s.name)).substr(0, trackedNameLength) == name;
            }))
            warnNotGiven(input, name, err);
    fs::path p = target(o, datafiles::ElementRecord::fileName);
    // Both files are staged before the one commit, so an exception while encoding the second
    // leaves commit uncalled.
    Writes files(o);
    files.stage(p, bytes);
    stageText(files, datafiles::fullElementPath(p), datafiles::encodeFullElementFile(full));
    files.commit();
    if (o.writtenFull) *o.writtenFull = full;
    wrote(out, p, datafiles::ElementRecord::fileRecords,
          setCount(chosen.size()) + ", their whole sets in " +
              datafiles::fullElementPath(p).filename().string());
    return 0;
}

}  // namespace tool
