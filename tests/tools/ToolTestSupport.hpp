#pragma once
// Forwards to the shared test support for the data tool's tests: a scratch
// directory per test and the tool run with its output kept.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.hpp"
#include "support/StationDir.hpp"

namespace tooltest {

namespace fs = std::filesystem;

inline std::string readText(const fs::path& p) {
    return testsupport::readFile(p);
}
inline void writeText(const fs::path& p, const std::string& text) {
    testsupport::writeFile(p, text);
}
inline fs::path sourcePath(const std::string& relative) {
    return testsupport::sourcePath(relative);
}

class ScratchDir : public ::testing::Test {
  protected:
    // Runs the tool; its output and errors are kept in out and err.
    int run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return tool::runCommand(args, out, err);
    }

    testsupport::StationDir scratch;
    fs::path dir = scratch.path();
    std::ostringstream out;
    std::ostringstream err;
};

}  // namespace tooltest
