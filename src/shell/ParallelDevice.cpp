#include "shell/ParallelDevice.hpp"

#include <array>

#include "platform/hamlib/RotctldUnit.hpp"
#include "platform/linux/PpdevLines.hpp"

namespace shell {

StationSettings StationSettings::read(const platform::FileSystem& files) {
    StationSettings s;
    platform::RecordFile f;
    std::array<std::uint8_t, datafiles::TrackerConfig::size> bytes{};
    if (f.open(files, "TRCFG.DTA", bytes.size()) == platform::io::ok &&
        f.read(0, bytes) == platform::io::ok) {
        s.config = datafiles::TrackerConfig::decode(bytes);
        s.configRead = true;
    }
    s.calibration = rotator::readCalibration(files);
    return s;
}

bool openParallelDevice(const Options& options, const StationSettings& settings,
                        const platform::Clock& clock, ParallelDevice& out, std::string& error) {
    const datafiles::TrackerConfig& config = settings.config;
    const std::uint16_t base = config.lptNumber == 1 ? platform::lpt::base1 : platform::lpt::base2;
    const rotator::CalibrationRead& cal = settings.calibration;
    if (cal.calibration) out.scale = std::make_unique<rotator::CalibrationScale>(*cal.calibration);

    if (options.rotctld) {
        if (!out.scale) {
            error = "--rotctld converts counts to degrees with " + std::string(cal.failedFile) +
                    ", which is missing or unusable in the station directory";
            return false;
        }
        auto unit =
            platform::hamlib::RotctldUnit::open(options.rotctld->address, *out.scale, error);
        if (!unit) return false;
        out.notices = &unit->notices();
        out.lines = std::move(unit);
    } else if (options.parallel.scheme == "sim") {
        platform::sim::SimSettings s;
        // The simulated rotators take half the supervised time, so a sound
        // move never raises the alarm.
        if (config.azTurnSeconds > 0) s.azTurnSeconds = config.azTurnSeconds / 2;
        if (config.elTurnSeconds > 0) s.elTurnSeconds = config.elTurnSeconds / 2;
        if (options.simTurnSeconds) {
            s.azTurnSeconds = options.simTurnSeconds->first;
            s.elTurnSeconds = options.simTurnSeconds->second;
        }
        s.scale = out.scale.get();
        if (cal.calibration) {
            s.azParkCount = cal.calibration->azCountLow;
            s.elParkCount = cal.calibration->elCountZero;
        } else {
            // A station without calibration files has no rotators to simulate:
            // the check finds the unit off and F2 goes on without them.
            s.unitOn = false;
        }
        auto station = std::make_unique<platform::sim::SimStation>(clock, s);
        out.station = station.get();
        out.lines = std::move(station);
    } else if (options.parallel.scheme == "none") {
        out.lines = std::make_unique<platform::UnconnectedLines>();
    } else {
        auto lines = platform::linux_ports::PpdevLines::open(options.parallel.path, error);
        if (!lines) return false;
        out.lines = std::move(lines);
    }
    out.port = std::make_unique<platform::ParallelPort>(base, *out.lines);
    return true;
}

}  // namespace shell
