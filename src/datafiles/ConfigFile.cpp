#include "datafiles/ConfigFile.hpp"

#include <cmath>

#include "base/Cp437.hpp"
#include "datafiles/Messages.hpp"

namespace datafiles {

namespace {
constexpr std::string_view configName = TrackerConfig::fileName;

[[noreturn]] void missingConfigScreen(pc::Machine& machine, const texts::Catalogue& text) {
    fileHelpScreen(machine.display, text, texts::TextId::configMissingTitle,
                   texts::TextId::configMissingHelp);
    machine.stop("TRCFG.DTA is missing: write it with orbikon-data config (docs/data-tool.md)");
}
}  // namespace

bool plausibleTuningStep(double kHz) {
    // 0 gives no pulses; below 1 Hz or above 1 GHz no receiver steps, and a tiny
    // step would turn any difference into a burst without end.
    const double size = std::fabs(kHz);
    // The sign is dropped first, so -5 passes as 5, while 0.0005 and 2000000 are refused.
    return size == 0 || (size >= 0.001 && size <= 1e6);  // false for NaN
}

LoadedConfig loadTrackerConfig(pc::Machine& machine, const texts::Catalogue& text) {
    pc::RecordFile file;
    if (file.open(machine.files, configName, TrackerConfig::size) != pc::io::ok)
        missingConfigScreen(machine, text);
    std::array<std::uint8_t, TrackerConfig::size> bytes{};
    if (int code = file.read(0, bytes); code != pc::io::ok) pc::ioStop(configName, code);
    file.close();
    const TrackerConfig c = TrackerConfig::decode(bytes);
    if (!plausibleTuningStep(c.tuningStepKHz)) missingConfigScreen(machine, text);
    return LoadedConfig::from(c);
}

}  // namespace datafiles
