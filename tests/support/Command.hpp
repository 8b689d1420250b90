#pragma once
// A shell command line run by the tests, its standard output kept.

#include <cstdio>
#include <string>

namespace testsupport {

// Everything the command line writes on its standard output; empty when it
// cannot be started.
inline std::string commandOutput(const std::string& line) {
    std::string out;
    FILE* p = ::popen(line.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
    return out;
}

}  // namespace testsupport
