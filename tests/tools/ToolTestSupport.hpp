#pragma once
// Forwards to the shared test support for the data tool's tests: a scratch
// directory per test and the tool run with its output kept.

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.hpp"
#include "datafiles/RecordBytes.hpp"
#include "support/StationDir.hpp"

namespace tooltest {

namespace fs = std::filesystem;

inline std::string readText(const fs::path& p) {
    return testsupport::readFile(p);
}
inline void writeText(const fs::path& p, const std::string& text) {
    testsupport::writeFile(p, text);
}
// The whole records of a data file's bytes.
template <typename Record>
std::vector<Record> recordsOf(const std::string& bytes) {
    std::span<const std::uint8_t> b(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    bytes.size());
    std::vector<Record> records;
    for (std::size_t i = 0; i < datafiles::wholeRecords<Record>(b); ++i)
        records.push_back(*datafiles::recordAt<Record>(b, i));
    return records;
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
