#pragma once
// The device behind the parallel port, chosen by --parallel and --rotctld: the
// simulated station, Linux ppdev, the unit emulated in front of rotctld, or
// nothing. Program.cpp opens it before the front-end starts and owns it for the
// whole run; the tracker reaches it only through the port bus.

#include <memory>
#include <string>

#include "datafiles/TrackerConfig.hpp"
#include "devices/hamlib/RotctldUnit.hpp"
#include "devices/sim/SimStation.hpp"
#include "pc/Clock.hpp"
#include "pc/DeviceNotices.hpp"
#include "pc/Files.hpp"
#include "pc/ParallelPort.hpp"
#include "rotator/Calibration.hpp"
#include "shell/Options.hpp"

namespace shell {

// TRCFG.DTA and the calibration files as the devices need them, read once and
// quietly: the tracker itself reports a missing or short file when it starts.
struct StationSettings {
    datafiles::TrackerConfig config;
    bool configRead = false;
    rotator::CalibrationRead calibration;
    static StationSettings read(const pc::FileSystem& files);
};

struct ParallelDevice {
    std::unique_ptr<rotator::CalibrationScale> scale;
    std::unique_ptr<pc::ParallelLines> lines;
    devices::sim::SimStation* station = nullptr;      // set for sim
    pc::DeviceNotices* notices = nullptr;             // set for a device that has any
    devices::hamlib::RotctldUnit* rotctld = nullptr;  // set for rotctld
    std::unique_ptr<pc::ParallelPort> port;
};

// The openers of the device table for the parallel port.
bool openSimStation(const DeviceChoice& choice, DeviceContext& context, std::string& error);
bool openUnconnected(const DeviceChoice& choice, DeviceContext& context, std::string& error);
bool openPpdev(const DeviceChoice& choice, DeviceContext& context, std::string& error);
bool openRotctld(const DeviceChoice& choice, DeviceContext& context, std::string& error);

// The device at the configured port address, or false with one line in error.
bool openParallelDevice(const Options& options, const StationSettings& settings, pc::Clock& clock,
                        ParallelDevice& out, std::string& error);

}  // namespace shell
