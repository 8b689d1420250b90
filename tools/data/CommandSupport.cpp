/*
 * Holds the steps the file-writing commands share: read a description or element sets, choose a
 * path with target, stage the bytes through Writes, commit, and report with wrote. An unreadable
 * file or a missing table leaves as InputError, a wrong number of inputs as UsageError. Warnings
 * go to err and do not stop the command.
 */
#include "CommandSupport.hpp"

#include <fstream>
#include <sstream>

#include "ToolError.hpp"

namespace tool {

namespace fs = std::filesystem;

std::string readTextFile(const std::string& path) {
    // Binary mode leaves line ends untouched, which lets readBinaryFile build on this function.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError(path, 0, "cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) throw InputError(path, 0, "cannot be read");
    return s.str();
}

std::vector<std::uint8_t> readBinaryFile(const std::string& path) {
    std::string s = readTextFile(path);
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

void write(const Options& o, const fs::path& p, std::span<const std::uint8_t> bytes) {
    Writes w(o);
    w.stage(p, bytes);
    w.commit();
}

fs::path target(const Options& o, std::string_view fileName) {
    // An output path wins over dir and ignores fileName; with neither set, TRCFG.DTA becomes
    // ./TRCFG.DTA.
    if (o.output) return *o.output;
    return fs::path(o.dir.value_or(".")) / fileName;
}

const std::string& onlyInput(const Options& o) {
    if (o.inputs.size() != 1) throw UsageError("give exactly one input file");
    return o.inputs[0];
}

void wrote(std::ostream& out, const fs::path& p, std::size_t records, const std::string& what) {
    out << "wrote " << p.string() << ": " << records << (records == 1 ? " record" : " records")
        << (what.empty() ? "" : ", " + what) << "\n";
}

std::vector<ElementSet> readSets(const Options& o, std::string_view text, const std::string& input,
                                 std::ostream& err) {
    std::vector<std::string> skipped;
    // Without skipBad the parser gets no list, so skipped stays empty and nothing is printed
    // below.
    auto sets = parseElementSets(text, input, o.skipBad ? &skipped : nullptr);
    for (const auto& w : skipped) err << w << "\n";
    return sets;
}

void stageText(Writes& files, const fs::path& p, const std::string& text) {
    files.stage(p, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                 text.size()));
}

StationDescription description(const Options& o, std::ostream& err) {
    // A description already parsed is returned as it is, without printing its warnings again.
    if (o.parsed) return *o.parsed;
    const std::string& input = onlyInput(o);
    auto d = readStationDescription(readTextFile(input), input);
    for (const auto& w : d.warnings) err << w << "\n";
    return d;
}

[[noreturn]] void missing(const Options& o, const std::string& what) {
    // Needs an entry in inputs, which description has checked unless o.parsed is set.
    throw InputError(o.inputs[0], 0, "no " + what + " in the description");
}

}  // namespace tool
