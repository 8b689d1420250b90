#pragma once
// Whether the machine gives pseudo-terminals at all: a minimal container without
// /dev/pts has none, and the tests that need one (or a tmux, which needs them)
// skip with the reason instead of failing.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace testsupport {

// Empty when a pseudo-terminal opens end to end; else why not.
inline std::string noPseudoTerminal() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return std::string("no pseudo-terminals here: ") + std::strerror(errno);
    std::string why;
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        why = std::string("no pseudo-terminals here: ") + std::strerror(errno);
    } else if (const char* name = ::ptsname(master); name == nullptr) {
        why = "no pseudo-terminals here: no name for the terminal";
    } else if (const int slave = ::open(name, O_RDWR | O_NOCTTY); slave < 0) {
        why = std::string("no pseudo-terminals here: ") + name + ": " + std::strerror(errno);
    } else {
        ::close(slave);
    }
    ::close(master);
    return why;
}

}  // namespace testsupport
