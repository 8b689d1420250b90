/*
 * Opens whatever answers on the parallel port. openParallelDevice builds the calibration scale,
 * has openDevice open the chosen device, and then sets the port over the lines that the opener
 * left in the ParallelDevice. The scale must come first because the simulated station and the
 * rotctld unit are given it. station, rotctld and notices own nothing: they point to or into the
 * device that lines owns.
 */
#include "shell/ParallelDevice.hpp"

#include <array>

#include "devices/hamlib/RotctldUnit.hpp"
#include "devices/linux/PpdevLines.hpp"

namespace shell {

StationSettings StationSettings::read(const pc::FileSystem& files) {
    StationSettings s;
    pc::RecordFile f;
    std::array<std::uint8_t, datafiles::TrackerConfig::size> bytes{};
    // Both the open and the read must succeed; otherwise config keeps its defaults and configRead
    // stays false.
    if (f.open(files, "TRCFG.DTA", bytes.size()) == pc::io::ok && f.read(0, bytes) == pc::io::ok) {
        s.config = datafiles::TrackerConfig::decode(bytes);
        s.configRead = true;
    }
    s.calibration = rotator::readCalibration(files);
    return s;
}

bool openSimStation(const DeviceChoice&, DeviceContext& c, std::string&) {
    ParallelDevice& out = *c.parallel;
    const datafiles::TrackerConfig& config = c.settings.config;
    devices::sim::SimSettings s;
    // The simulated rotators take half the supervised time, so a sound move
    // never raises the alarm.
    if (config.azTurnSeconds > 0) s.azTurnSeconds = config.azTurnSeconds / 2;
    // A configured time of 0 or less keeps the SimSettings default; 120 gives 60.
    if (config.elTurnSeconds > 0) s.elTurnSeconds = config.elTurnSeconds / 2;
    // --sim-turn replaces both times as given, without halving them.
    if (c.options.simTurnSeconds) {
        s.azTurnSeconds = c.options.simTurnSeconds->first;
        s.elTurnSeconds = c.options.simTurnSeconds->second;
    }
    s.scale = out.scale.get();
    if (const auto& cal = c.settings.calibration.calibration) {
        s.azParkCount = cal->azCountLow;
        s.elParkCount = cal->elCountZero;
    } else {
        // A station without calibration files has no rotators to simulate:
        // the check finds the unit off and F2 goes on without them.
        s.unitOn = false;
    }
    auto station = std::make_unique<devices::sim::SimStation>(c.clock, s);
    out.station = station.get();
    out.lines = std::move(station);
    return true;
}

bool openUnconnected(const DeviceChoice&, DeviceContext& c, std::string&) {
    // The port is built over *lines, so even an empty connector needs an object here.
    c.parallel->lines = std::make_unique<pc::UnconnectedLines>();
    return true;
}

bool openPpdev(const DeviceChoice& choice, DeviceContext& c, std::string& error) {
    auto lines = devices::linux::PpdevLines::open(choice.path, error);
    if (!lines) return false;
    c.parallel->lines = std::move(lines);
    return true;
}

bool openRotctld(const DeviceChoice& choice, DeviceContext& c, std::string& error) {
    ParallelDevice& out = *c.parallel;
    if (!out.scale) {
        error = "--rotctld converts counts to degrees with " +
                std::string(c.settings.calibration.failedFile) +
                ", which is missing or unusable in the station directory";
        return false;
    }
    auto unit = devices::hamlib::RotctldUnit::open(choice.address, *out.scale, error, {},
                                                   c.options.rotatorRange);
    if (!unit) return false;
    // This check has to wait for the opened unit, which supplies the range. With a range of 0 to
    // 360, a park azimuth of 400 is refused and the unit is destroyed on return. parkDirection has
    // already refused elevations below 0.
    if (const auto& p = c.options.parkAt) {
        const auto& r = unit->range();
        if (p->azimuthDeg < r.azMinDeg || p->azimuthDeg > r.azMaxDeg ||
            p->elevationDeg > r.elMaxDeg) {
            error = "--park " + devices::hamlib::directionText(*p) +
                    " lies outside the rotator's range " + r.text();
            return false;
        }
    }
    // Both pointers are taken before the move, which leaves unit empty.
    out.rotctld = unit.get();
    out.notices = &unit->notices();
    out.lines = std::move(unit);
    return true;
}

bool openParallelDevice(const Options& options, const StationSettings& settings, pc::Clock& clock,
                        ParallelDevice& out, std::string& error) {
    // Any lptNumber other than 1 selects base2.
    const std::uint16_t base = settings.config.lptNumber == 1 ? pc::lpt::base1 : pc::lpt::base2;
    if (const auto& cal = settings.calibration.calibration)
        out.scale = std::make_unique<rotator::CalibrationScale>(*cal);
    DeviceContext context{options, settings, clock, &out, nullptr};
    const bool opened = options.rotctld
                            ? openDevice("--rotctld", *options.rotctld, context, error)
                            : openDevice("--parallel", options.parallel, context, error);
    if (!opened) return false;
    // Each opener in this file fills lines before it returns true.
    out.port = std::make_unique<pc::ParallelPort>(base, *out.lines);
    return true;
}

}  // namespace shell
