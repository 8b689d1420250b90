#pragma once
// The device options (--parallel, --rotctld, --serial, --rigctld) read into one
// small value each through one table from scheme to form and opener, so that
// the command line refuses a malformed value (exit 2) and the openers in
// ParallelDevice.cpp and RadioDevices.cpp never parse a device string. A new
// device is its opener and one row of the table.

#include <optional>
#include <string>
#include <string_view>

#include "devices/hamlib/LineClient.hpp"
#include "pc/Clock.hpp"

namespace shell {

struct DeviceChoice {
    std::string scheme;  // "sim", "none", "ppdev", "rotctld", "tty", "capture", "rigctld"
    std::string path;    // ppdev, tty, capture
    devices::hamlib::DaemonAddress address;  // rotctld, rigctld
};

struct Options;
struct StationSettings;
struct ParallelDevice;
struct RadioDevices;

// What an opener needs, and where it puts the device it opens.
struct DeviceContext {
    const Options& options;
    const StationSettings& settings;
    pc::Clock& clock;
    ParallelDevice* parallel;  // the parallel port's devices
    RadioDevices* radio;       // the serial port's and the receiver's
};
using DeviceOpener = bool (*)(const DeviceChoice& choice, DeviceContext& context,
                              std::string& error);

// Opens the choice made for option; false with one line for the operator in error.
bool openDevice(std::string_view option, const DeviceChoice& choice, DeviceContext& context,
                std::string& error);

// The value of option as a device; empty with what the option wants in error
// ("wants sim, none or ppdev:PATH, not \"x\"").
std::optional<DeviceChoice> parseDeviceOption(std::string_view option, std::string_view value,
                                              std::string& error);

}  // namespace shell
