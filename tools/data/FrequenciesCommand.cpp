/*
 * Turns the frequency entries of a station description into a file of fixed length.
 * frequenciesCommand parses the description, stops when it has no such table, has the long
 * catch-ups warned of, then writes the entries in their given order and fills the rest with empty
 * records. The warnings only go to err: they change neither the bytes nor the exit code.
 */
#include "FrequenciesCommand.hpp"

#include <cmath>
#include <cstdlib>
#include <system_error>

#include "base/Cp437.hpp"
#include "base/Numbers.hpp"
#include "tuning/Tuning.hpp"

namespace tool {

namespace fs = std::filesystem;

namespace {

// "2 h 5 min", "3 min 20 s", "40 s".
std::string duration(double seconds) {
    // Rounding comes before the choice of unit, so 59.6 s gives "1 min 0 s" and not "60 s"; 3725 s
    // gives "1 h 2 min".
    const long s = std::lround(seconds);
    if (s >= 3600) return std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) + " min";
    if (s >= 60) return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
    return std::to_string(s) + " s";
}

// The receiver model starts at 435.150 MHz: an entry tuned by pulses from far away
// spends its first passes catching up, one burst of at most a second per tuning
// step of 0.0015 h.
void warnOfLongCatchUps(const StationDescription& d, const std::string& input,
                        const fs::path& stationDir, std::ostream& err) {
    // A description without a config table is judged by the values an empty [config] table yields.
    const datafiles::TrackerConfig c =
        d.config ? *d.config : *readStationDescription("[config]\n", input).config;
    const double stepMHz = c.tuningStepKHz / 1000;
    const double startMHz = 435.150;
    const long pulseMs = static_cast<long>(c.pulseLengthMs) + c.pulsePauseMs;
    for (const auto& f : d.frequencies) {
        // The negated comparisons also skip a start frequency that is not a number.
        if (!(f.rxStartMHz > 10) || !(std::fabs(f.rxStartMHz - startMHz) > 1)) continue;
        // A rig script sets the radio and the model before the pass.
        const std::string script = base::cp437ToUtf8(f.satName.view()) + "com.dta";
        // With an error code, a folder that cannot be examined counts as having no script instead
        // of throwing.
        std::error_code ec;
        if (fs::exists(stationDir / script, ec) ||
            fs::exists(fs::path(input).parent_path() / script, ec))
            continue;
        err << input << ": warning: '" << base::cp437ToUtf8(f.satName.view())
            << "' starts pulse tuning at " << base::formatReal(f.rxStartMHz, 1, 3) << " MHz, "
            << base::formatReal(std::fabs(f.rxStartMHz - startMHz), 1, 3)
            << " MHz from the receiver's 435.150 MHz";
        // The sign of the count is dropped, as only the number of pulses matters here.
        const long pulses = std::labs(tuning::pulseCount(startMHz, f.rxStartMHz, stepMHz));
        if (pulses == 0) {
            err << "\n";
            continue;
        }
        const long burst = tuning::burstLimit(pulseMs);
        // Division rounded up: 101 pulses at 10 a burst make 11 bursts, shown as 59 s (11 * 5.4 =
        // 59.4).
        const long bursts = (pulses + burst - 1) / burst;
        err << ": the first catch-up is " << pulses << " pulses, " << bursts
            << (bursts == 1 ? " burst" : " bursts") << " of at most " << burst
            << " pulses, one per 5.4 s tuning step: about "
            << duration(static_cast<double>(bursts) * 5.4)
            << " of tracking; tune the receiver to the start frequency and start it "
               "there, or give the satellite a rig script\n";
    }
}

}  // namespace

int frequenciesCommand(const Options& o, std::ostream& out, std::ostream& err) {
    auto d = description(o, err);
    if (!d.hasFrequencies) missing(o, "[[frequency]] table");
    fs::path p = target(o, datafiles::FrequencyRecord::fileName);
    // The folder of the output file is taken as the station's when rig scripts are looked for.
    warnOfLongCatchUps(d, o.inputs[0], p.parent_path(), err);
    std::vector<std::uint8_t> bytes;
    for (const auto& r : d.frequencies) append(bytes, r);
    for (std::size_t i = d.frequencies.size(); i < datafiles::FrequencyRecord::fileRecords; ++i)
        append(bytes, datafiles::FrequencyRecord{});
    write(o, p, bytes);
    wrote(
        out, p, datafiles::FrequencyRecord::fileRecords,
        std::to_string(d.frequencies.size()) + (d.frequencies.size() == 1 ? " entry" : " entries"));
    return 0;
}

}  // namespace tool
