#pragma once
// The device options (--parallel, --rotctld, --serial, --rigctld) read into one
// small value each through one table of schemes, so that the command line
// refuses a malformed value (exit 2) and the openers in ParallelDevice.cpp and
// RadioDevices.cpp never parse a device string. A new device is one row here.

#include <optional>
#include <string>
#include <string_view>

#include "platform/hamlib/LineClient.hpp"

namespace shell {

struct DeviceChoice {
    std::string scheme;  // "sim", "none", "ppdev", "rotctld", "tty", "capture", "rigctld"
    std::string path;    // ppdev, tty, capture
    platform::hamlib::DaemonAddress address;  // rotctld, rigctld
};

// The value of option as a device; empty with what the option wants in error
// ("wants sim, none or ppdev:PATH, not \"x\"").
std::optional<DeviceChoice> parseDeviceOption(std::string_view option, std::string_view value,
                                              std::string& error);

}  // namespace shell
