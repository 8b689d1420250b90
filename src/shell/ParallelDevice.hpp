#pragma once
// The device behind the parallel port, chosen by --parallel and --rotctld: the
// simulated station, Linux ppdev, the unit emulated in front of rotctld, or
// nothing. Program.cpp opens it before the front-end starts and owns it for the
// whole run; the tracker reaches it only through the port bus.

#include <memory>
#include <string>

#include "platform/Clock.hpp"
#include "platform/Files.hpp"
#include "platform/ParallelPort.hpp"
#include "platform/sim/SimStation.hpp"
#include "rotator/Calibration.hpp"
#include "shell/Options.hpp"

namespace shell {

struct ParallelDevice {
    std::unique_ptr<rotator::CalibrationScale> scale;
    std::unique_ptr<platform::ParallelLines> lines;
    platform::sim::SimStation* station = nullptr;  // set for sim
    std::unique_ptr<platform::ParallelPort> port;
};

// The device at the configured port address, or false with one line in error.
bool openParallelDevice(const Options& options, const platform::FileSystem& files,
                        const platform::Clock& clock, ParallelDevice& out, std::string& error);

}  // namespace shell
