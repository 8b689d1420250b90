/*
 * Each call opens the element file, decodes its records in file order and closes it again. The
 * start-up check builds the name table and the list window; the loader later finds a record by a
 * name cut to the same 13 characters. The record index is kept between loads, so one search can
 * fall back on the result of an earlier one.
 */
#include "datafiles/ElementFile.hpp"

#include <algorithm>

#include "base/Cp437.hpp"
#include "datafiles/Messages.hpp"

namespace datafiles {

using namespace base::literals;

namespace {
constexpr std::string_view fileName = ElementRecord::fileName;

ElementRecord readRecord(pc::RecordFile& file, std::size_t n) {
    std::array<std::uint8_t, ElementRecord::size> bytes{};
    if (int code = file.read(n, bytes); code != pc::io::ok) pc::ioStop(fileName, code);
    return ElementRecord::decode(bytes);
}
}  // namespace

bool elementNameMatches(const PString<15>& stored, const PString<13>& name) {
    // Names of 14 or 15 characters are listed cut to 13, so they are found by those.
    return PString<13>(stored.view()) == name;
}

void ElementFile::checkElementFile(pc::Machine& machine, const texts::Catalogue& text) {
    pc::RecordFile file;
    if (file.open(machine.files, fileName, ElementRecord::size) != pc::io::ok)
        fatalFileError(machine, fileName, "RATAPAI.COM", text);
    satCount = 0;
    for (std::size_t n = 0; n < recordCount; ++n) {
        ElementRecord r = readRecord(file, n);
        // A one-character name counts as empty. The count rises before the entry is stored, so
        // entry 0 of both tables stays unused.
        if (r.name.size() > 1) {
            ++satCount;
            satNameTable[static_cast<std::size_t>(satCount)] = PString<13>(r.name.view());
            satListPosition[static_cast<std::size_t>(satCount)] =
                static_cast<std::int16_t>(satCount);
        }
    }
    auto stamp = machine.files.modificationTime(fileName);
    if (!stamp) pc::ioStop(fileName, pc::io::fileNotFound);
    radatDate = FileDate{stamp->day, stamp->month, stamp->year};
    file.close();
    listFirst = 1;
    // With 3 names the window is 1..3, with 20 it is 1..8; with none listLast is 0, below
    // listFirst.
    listLast = std::min(satCount, 8);
}

ElementRecord ElementFile::loadElementRecord(pc::Machine& machine, const PString<13>& chosenName) {
    pc::RecordFile file;
    if (int code = file.open(machine.files, fileName, ElementRecord::size); code != pc::io::ok)
        pc::ioStop(fileName, code);
    // The scan runs on after a match: if records 4 and 9 share the name, the index ends at 9.
    // Without any match it keeps its value, at first 0.
    for (std::size_t n = 0; n < recordCount; ++n)
        if (elementNameMatches(readRecord(file, n).name, chosenName))
            elementRecordIndex = static_cast<int>(n);
    ElementRecord r = readRecord(file, static_cast<std::size_t>(elementRecordIndex));
    file.close();
    return r;
}

std::vector<ElementRecord> ElementFile::loadNamedRecords(pc::Machine& machine) const {
    pc::RecordFile file;
    if (int code = file.open(machine.files, fileName, ElementRecord::size); code != pc::io::ok)
        pc::ioStop(fileName, code);
    std::vector<ElementRecord> out;
    for (std::size_t n = 0; n < recordCount; ++n)
        if (ElementRecord r = readRecord(file, n); r.name.size() > 1) out.push_back(r);
    file.close();
    return out;
}

}  // namespace datafiles
