/*
 * Lists, sets and clears the receive dial offsets kept in a station directory. The option parser's
 * callbacks note the chosen action in the options; the run then reads the whole offsets file,
 * changes it in memory and writes it back. Names are looked up in CP437, while messages show them
 * in UTF-8. An offset belongs to a name and a down-link together, so setting one without a given
 * down-link takes it from the frequency list.
 */
#include "OffsetsCommand.hpp"

#include <CLI/CLI.hpp>
#include <cmath>
#include <ostream>

#include "base/Cp437.hpp"
#include "base/Numbers.hpp"
#include "datafiles/DialOffsets.hpp"
#include "datafiles/PString.hpp"
#include "pc/ProgramExit.hpp"
#include "tuning/FrequencyList.hpp"

namespace tool {

namespace {

std::string mhzText(std::int64_t hz) {
    return base::formatReal(static_cast<double>(hz) / 1e6, 0, 6) + " MHz";
}

// The down-link the tracker keys the offset by: the first FREQSAT.DTA entry of
// the satellite, as its set-up takes it.
std::optional<std::int64_t> listedDownlink(const std::string& dir, const std::string& cp437Name,
                                           std::string& error) {
    tuning::FrequencyList list;
    try {
        if (!list.read(pc::FileSystem(dir))) {
            error = "FREQSAT.DTA in " + dir + " cannot be read: give --downlink MHZ";
            return std::nullopt;
        }
    } catch (const pc::ProgramExit& e) {
        error = e.reason;
        return std::nullopt;
    }
    const auto* e = list.firstMatch(datafiles::PString<13>(cp437Name));
    // Written as a negation, the test turns away a NaN as well as zero and below.
    if (!e || !(e->downlinkMHz > 0)) {
        error =
            base::cp437ToUtf8(cp437Name) + " has no down-link in FREQSAT.DTA: give --downlink MHZ";
        return std::nullopt;
    }
    // Rounded, not cut: the product may land just below the whole hertz, and a cut would then give
    // another key.
    return std::llround(e->downlinkMHz * 1e6);
}

}  // namespace

// The callbacks hold a reference to o, so it must outlive the parse.
void addOffsetsOptions(CLI::App& app, OffsetsOptions& o) {
    app.require_subcommand(1);
    app.add_option("--dir", o.dir, "the station directory (default .)")->type_name("DIRECTORY");
    app.add_subcommand("list", "prints the offsets")->callback([&o] { o.action = "list"; });
    auto* set = app.add_subcommand("set", "sets a satellite's offset");
    set->callback([&o] { o.action = "set"; });
    set->add_option("NAME", o.name, "the satellite as RADAT.SAT names it")->required();
    set->add_option("HZ", o.hz, "the receive dial's offset from the Doppler, Hz")
        ->required()
        ->check(CLI::Range(-datafiles::DialOffsets::limitHz, datafiles::DialOffsets::limitHz));
    set->add_option_function<double>(
           "--downlink", [&o](double v) { o.downlinkMHz = v; },
           "the transponder's down-link (default: the satellite's FREQSAT.DTA entry)")
        ->type_name("MHZ")
        ->check(CLI::PositiveNumber);
    auto* clear = app.add_subcommand("clear", "forgets a satellite's offsets");
    clear->callback([&o] { o.action = "clear"; });
    clear->add_option("NAME", o.name, "the satellite as RADAT.SAT names it")->required();
}

int runOffsets(const OffsetsOptions& o, std::ostream& out, std::ostream& err) {
    const std::string command = "orbikon-data offsets " + o.action;
    std::string error;
    auto offsets = datafiles::readDialOffsets(o.dir, error);
    if (!offsets) {
        err << command << ": " << error << "\n";
        return 1;
    }
    // Listing ends here because it takes no name, and everything below needs one.
    if (o.action == "list") {
        if (offsets->entries.empty()) out << "no offsets\n";
        for (const auto& e : offsets->entries)
            out << base::cp437ToUtf8(e.name) << "  " << mhzText(e.downlinkHz) << "  "
                << (e.offsetHz > 0 ? "+" : "") << e.offsetHz << " Hz\n";
        return 0;
    }
    const std::string name = base::utf8ToCp437(o.name);
    // The length is tested after the conversion, since CP437 takes one byte for a letter where
    // UTF-8 may take more: an Ä is two bytes as typed and one here.
    if (name.empty() || name.size() > 13 || name.find_first_of("\t\r\n") != std::string::npos) {
        err << command << ": \"" << o.name << "\" is no satellite name of RADAT.SAT\n";
        return 1;
    }
    if (o.action == "clear") {
        // When nothing was cleared the command ends with code 1 before the write, so the file
        // stays untouched.
        if (offsets->clear(name) == 0) {
            err << command << ": " << o.name << " has no offset\n";
            return 1;
        }
    } else {
        std::optional<std::int64_t> down;
        if (o.downlinkMHz)
            down = std::llround(*o.downlinkMHz * 1e6);
        else
            down = listedDownlink(o.dir, name, error);
        if (!down) {
            err << command << ": " << error << "\n";
            return 1;
        }
        offsets->set(name, *down, o.hz);
        out << o.name << "  " << mhzText(*down) << "  " << (o.hz > 0 ? "+" : "") << o.hz << " Hz\n";
    }
    if (!datafiles::writeDialOffsets(o.dir, *offsets, error)) {
        err << command << ": " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace tool
