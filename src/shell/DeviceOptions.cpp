/*
 * Maps the device options of the command line to the functions that open the devices, all from one
 * table. parseDeviceOption checks an option's value against that option's rows and yields a
 * DeviceChoice; openDevice later finds the row again by option and scheme name and calls its
 * opener. The wording of the error for a wrong word or path is built from the same rows, so a new
 * row reaches parsing, message and opening together.
 */
#include "shell/DeviceOptions.hpp"

#include <array>

#include "devices/hamlib/RigctldReceiver.hpp"
#include "devices/hamlib/RotctldUnit.hpp"
#include "shell/ParallelDevice.hpp"
#include "shell/RadioDevices.hpp"

namespace shell {

namespace {

enum class Form { Word, Path, Address };

// The form decides how a value is matched: a Word must be equal to name, a Path needs name, a
// colon and some text, and an Address is the whole value without any prefix.
struct Scheme {
    const char* option;
    const char* name;  // the word, or the prefix before ':' of a path
    Form form;
    const char* shown;  // the path's or address's placeholder in the help and errors
    int defaultPort;    // Address
    DeviceOpener open;
};

constexpr int rotctldPort = devices::hamlib::RotctldUnit::defaultPort;
constexpr int rigctldPort = devices::hamlib::RigctldReceiver::defaultPort;

// Names repeat between options ("none", "rigctld"), so a row is identified by option and name
// together. The array size must equal the number of rows: a spare element would have a null
// option, which cannot be compared with a string_view.
constexpr std::array<Scheme, 9> schemes{{
    {"--parallel", "sim", Form::Word, "", 0, openSimStation},
    {"--parallel", "none", Form::Word, "", 0, openUnconnected},
    {"--parallel", "ppdev", Form::Path, "PATH", 0, openPpdev},
    {"--rotctld", "rotctld", Form::Address, "", rotctldPort, openRotctld},
    {"--serial", "tty", Form::Path, "PATH", 0, openTtySerial},
    {"--serial", "capture", Form::Path, "FILE", 0, openCaptureSerial},
    {"--serial", "none", Form::Word, "", 0, openNoSerial},
    {"--rigctld", "rigctld", Form::Address, "", rigctldPort, openRigctld},
    {"--rigctld-tx", "rigctld", Form::Address, "", rigctldPort, openRigctldTx},
}};

// "sim, none or ppdev:PATH", from the rows of one option.
std::string wanted(std::string_view option) {
    std::string forms;
    std::size_t count = 0, done = 0;
    for (const auto& s : schemes) count += s.option == option;
    for (const auto& s : schemes) {
        if (s.option != option) continue;
        // done counts the rows already begun, this one included after the increment. For
        // --parallel count is 3: "none" makes done 2 and gets a comma, "ppdev" makes it 3 and gets
        // " or ".
        if (done++ > 0) forms += done == count ? " or " : ", ";
        forms += s.name;
        if (s.form == Form::Path) forms += std::string(":") + s.shown;
    }
    return forms;
}

}  // namespace

std::optional<DeviceChoice> parseDeviceOption(std::string_view option, std::string_view value,
                                              std::string& error) {
    // An address without a port gets the row's default port. The scheme name comes from the table,
    // as the value does not contain it.
    const auto address = [&](const Scheme& s) -> std::optional<DeviceChoice> {
        auto a = devices::hamlib::parseDaemonAddress(value, s.defaultPort);
        if (!a) {
            error = "wants HOST:PORT, [IPv6]:PORT or HOST, not \"" + std::string(value) + "\"";
            return std::nullopt;
        }
        return DeviceChoice{s.name, "", *a};
    };
    for (const auto& s : schemes) {
        if (s.option != option) continue;
        // This settles the option at its first row, whether the address parses or not, so an
        // Address row cannot share its option with other forms.
        if (s.form == Form::Address) return address(s);
        if (s.form == Form::Word && value == s.name) return DeviceChoice{s.name, "", {}};
        const std::string prefix = std::string(s.name) + ":";
        // The size test refuses a bare "ppdev:", while "ppdev:/dev/parport0" leaves
        // "/dev/parport0" as the path.
        if (s.form == Form::Path && value.size() > prefix.size() && value.starts_with(prefix))
            return DeviceChoice{s.name, std::string(value.substr(prefix.size())), {}};
    }
    error = "wants " + wanted(option) + ", not \"" + std::string(value) + "\"";
    return std::nullopt;
}

bool openDevice(std::string_view option, const DeviceChoice& choice, DeviceContext& context,
                std::string& error) {
    // Comparing the option too keeps "none" for --serial from opening the parallel port's row of
    // that name.
    for (const auto& s : schemes)
        if (s.option == option && choice.scheme == s.name) return s.open(choice, context, error);
    error = std::string(option) + ": no device " + choice.scheme;
    return false;
}

}  // namespace shell
