/*
 * Turns the bytes of one station data file into text, choosing the layout from the file name
 * alone. The bytes are first cut into typed records, a step that warns about odd lengths and short
 * files but still hands back what is whole. Three kinds of file are listed directly; the rest go
 * through the describe functions, after trailing unused slots are trimmed where the layout has
 * many. Text goes to out and warnings to err, so the dump stays free of them. InputError ends the
 * dump for an unknown name or a single-record file without a whole record.
 */
#include "DataDump.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "StationDescription.hpp"
#include "ToolError.hpp"
#include "datafiles/AzCalibrationRecord.hpp"
#include "datafiles/ElCalibrationRecord.hpp"
#include "datafiles/ElementRecord.hpp"
#include "datafiles/FrequencyRecord.hpp"
#include "datafiles/LocSatsRecord.hpp"
#include "datafiles/MapRecord.hpp"
#include "datafiles/ModeScheduleRecord.hpp"
#include "datafiles/PairRecord.hpp"
#include "datafiles/RecordBytes.hpp"
#include "datafiles/StationRecord.hpp"
#include "datafiles/TrackerConfig.hpp"

namespace tool {

namespace {

using namespace datafiles;

// Decodes the whole records and only warns about the rest, so a damaged file can still be
// inspected. The result may be empty or shorter than expected; callers must check before indexing.
// With a record size of 10, for example, 25 bytes give a warning about 5 left over.
template <typename Record>
std::vector<Record> records(std::span<const std::uint8_t> bytes, const std::string& path,
                            std::size_t expected, std::ostream& err) {
    std::size_t n = wholeRecords<Record>(bytes);
    if (bytes.size() % Record::size != 0)
        err << path << ": warning: " << bytes.size() % Record::size
            << " bytes after the last whole record of " << Record::size << " bytes\n";
    if (n < expected)
        err << path << ": warning: " << n << " records, the tracker reads " << expected
            << " and stops with a read error\n";
    std::vector<Record> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(*recordAt<Record>(bytes, i));
    return out;
}

// Judged on the encoded bytes, so a record is blank only if everything encode() writes is zero.
template <typename Record>
bool blank(const Record& r) {
    auto b = r.encode();
    return std::all_of(b.begin(), b.end(), [](std::uint8_t v) { return v == 0; });
}

// The records up to the last one in use; empty slots after it are implied.
template <typename Record, typename Used>
std::vector<Record> upToLastUsed(std::vector<Record> rs, std::size_t limit, Used used) {
    // The cut comes first, so a used record beyond the limit cannot keep the list long. Empty
    // slots between used ones stay, because position identifies a record: with slots 0 and 3 in
    // use, four records come back.
    if (rs.size() > limit) rs.resize(limit);
    while (!rs.empty() && !used(rs.back())) rs.pop_back();
    return rs;
}

// Changes ASCII letters only, so the file name match does not depend on the locale.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

void dumpElements(std::span<const std::uint8_t> bytes, const std::string& path, std::ostream& out,
                  std::ostream& err) {
    auto rs = records<ElementRecord>(bytes, path, 49, err);
    out << "# RADAT.SAT: " << rs.size() << " records of " << ElementRecord::size << " bytes\n";
    for (std::size_t i = 0; i < rs.size(); ++i) {
        const auto& r = rs[i];
        // A name shorter than two characters marks the slot as empty, but its fields are printed
        // all the same.
        out << "\nrecord " << i << (r.name.size() < 2 ? " (empty slot)" : "") << "\n";
        out << "  name          " << quoted(r.name.view()) << "\n";
        out << "  epochYear     " << r.epochYear << "\n";
        out << "  epochDay      " << formatReal48(r.epochDay) << "\n";
        out << "  inclination   " << formatReal48(r.inclination) << "\n";
        out << "  raan          " << formatReal48(r.raan) << "\n";
        out << "  eccentricity  " << formatReal48(r.eccentricity) << "\n";
        out << "  argPerigee    " << formatReal48(r.argPerigee) << "\n";
        out << "  meanAnomaly   " << formatReal48(r.meanAnomaly) << "\n";
        out << "  meanMotion    " << formatReal48(r.meanMotion) << "\n";
        out << "  decayRate     " << formatReal48(r.decayRate) << "\n";
        out << "  epochOrbit    " << formatReal48(r.epochOrbit) << "\n";
        out << "  semiMajorAxis " << formatReal48(r.semiMajorAxis) << "\n";
    }
}

void dumpMap(std::span<const std::uint8_t> bytes, const std::string& path, std::ostream& out,
             std::ostream& err) {
    // Zero expected records means that a short map never brings the read error warning.
    auto rs = records<MapRun>(bytes, path, 0, err);
    out << "# KARPISTE.DTA: " << rs.size() << " runs of land (row xStart xEnd)\n";
    for (const auto& r : rs) {
        out << r.row << " " << r.xStart << " " << r.xEnd;
        if (r.spareWord != 0) out << "  # word 0 = " << r.spareWord;
        out << "\n";
    }
    // Runs past the limit have already been printed; the warning only tells that they are too
    // many.
    if (rs.size() > MapRun::maxRuns)
        err << path << ": warning: more runs than the tracker's 1600\n";
}

void dumpLocSats(std::span<const std::uint8_t> bytes, const std::string& path, std::ostream& out,
                 std::ostream& err) {
    // The record at index pageRecord must exist, hence one more than the index.
    auto rs = records<LocSatsRecord>(bytes, path, LocSatsRecord::pageRecord + 1, err);
    out << "# LOCSATS.DTA: " << rs.size()
        << " records; the table viewer reads pageLineCount of record 1\n";
    for (std::size_t i = 0; i < rs.size(); ++i) {
        auto b = rs[i].encode();
        out << "record " << i << ": pageLineCount " << rs[i].pageLineCount << ", bytes";
        for (auto v : b) {
            // Room for a space, two hex digits and the terminator; the value 10 prints as " 0A".
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", v);
            out << hex;
        }
        out << "\n";
    }
}

}  // namespace

void dumpDataFile(const std::string& fileName, std::span<const std::uint8_t> bytes,
                  const std::string& path, std::ostream& out, std::ostream& err) {
    std::string name = upper(fileName);
    // These three kinds write their own heading and return before the description heading below.
    if (name == datafiles::ElementRecord::fileName) return dumpElements(bytes, path, out, err);
    if (name == datafiles::MapRun::fileName) return dumpMap(bytes, path, out, err);
    if (name == datafiles::LocSatsRecord::fileName) return dumpLocSats(bytes, path, out, err);
    out << "# " << name << " in the station description format\n";
    if (name == datafiles::TrackerConfig::fileName) {
        auto rs = records<TrackerConfig>(bytes, path, 1, err);
        // A file shorter than one record only brought warnings so far, so the empty case must stop
        // here, before rs[0] is read.
        if (rs.empty()) throw InputError(path, 0, "holds no whole record");
        out << describeConfig(rs[0]);
    } else if (name == datafiles::StationRecord::fileName) {
        auto rs = upToLastUsed(records<StationRecord>(bytes, path, stationRecords, err),
                               stationRecords, [](const StationRecord& r) { return !blank(r); });
        out << describeStations(rs);
    } else if (name == datafiles::PairRecord::fileName) {
        auto all = records<PairRecord>(bytes, path, pairRecords, err);
        std::vector<PairRecord> used;
        // Starts at 1, so slot 0 is never listed. Unlike the station list, this one drops gaps in
        // the middle too.
        for (std::size_t n = 1; n < all.size() && n < pairRecords; ++n) {
            if (!all[n].pairName1.empty()) {
                used.push_back(all[n]);
                // With gaps dropped, the position in the list no longer tells the slot, so the
                // slot index replaces whatever number the record held. Slots 1 and 3 in use give
                // two entries numbered 1 and 3.
                used.back().pairNo = static_cast<std::int16_t>(n);
            } else if (!blank(all[n])) {
                err << path << ": warning: record " << n
                    << " names no satellite 1 and is left out\n";
            }
        }
        out << describePairs(used);
    } else if (name == datafiles::FrequencyRecord::fileName) {
        // The same count serves twice: as the number of records the tracker expects and as the
        // limit beyond which records are ignored.
        auto rs = upToLastUsed(
            records<FrequencyRecord>(bytes, path, FrequencyRecord::fileRecords, err),
            FrequencyRecord::fileRecords, [](const FrequencyRecord& r) { return !blank(r); });
        out << describeFrequencies(rs);
    } else if (name == datafiles::ModeScheduleRecord::fileName) {
        auto rs = upToLastUsed(
            records<ModeScheduleRecord>(bytes, path, ModeScheduleRecord::fileRecords, err),
            ModeScheduleRecord::fileRecords, [](ModeScheduleRecord r) {
                // The parameter is a copy, so clearing these fields leaves the list untouched. A
                // record holding nothing but a number or the autoStation setting thus counts as
                // unused and can be trimmed.
                r.recordNumber = 0;
                r.autoStation = 0;
                return !blank(r);
            });
        // Trimming can remove the record that carried the autoStation setting. When no record is
        // left, byte 2 of the raw file is consulted, and a nonzero value writes the setting out by
        // hand so that it is not lost from the text.
        if (rs.empty() && !bytes.empty() && bytes.size() > 2 && bytes[2] != 0) {
            out << "[modes]\nautoStation = true\n";
        } else {
            out << describeModes(rs);
        }
    } else if (name == datafiles::AzCalibrationRecord::fileName) {
        auto rs = records<AzCalibrationRecord>(bytes, path, 1, err);
        if (rs.empty()) throw InputError(path, 0, "holds no whole record");
        out << describeAzCalibration(rs[0]);
    } else if (name == datafiles::ElCalibrationRecord::fileName) {
        auto rs = records<ElCalibrationRecord>(bytes, path, 1, err);
        if (rs.empty()) throw InputError(path, 0, "holds no whole record");
        out << describeElCalibration(rs[0]);
    } else {
        throw InputError(path, 0,
                         "not a data file of the tracker (the name tells which file it is)");
    }
}

}  // namespace tool
