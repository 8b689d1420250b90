// A device option's value on any text: a device, or what the option wants; an
// address it takes is written back as text that gives the same address.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/DeviceOptions.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const options[] = {"--parallel", "--rotctld", "--serial", "--rigctld"};
    const std::string option = options[data[0] % 4];
    const std::string_view value(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    const auto d = shell::parseDeviceOption(option, value, error);
    if (!d) {
        if (error.rfind("wants ", 0) != 0) __builtin_trap();
        return 0;
    }
    if (d->scheme == "rotctld" || d->scheme == "rigctld") {
        const auto again = shell::parseDeviceOption(option, d->address.text(), error);
        if (!again || again->address.host != d->address.host ||
            again->address.port != d->address.port)
            __builtin_trap();
    } else if ((d->scheme == "ppdev" || d->scheme == "tty" || d->scheme == "capture") &&
               d->path.empty()) {
        __builtin_trap();
    }
    return 0;
}
