#pragma once
// A scratch directory per test and small file functions for the data tool's tests.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.hpp"

namespace tooltest {

namespace fs = std::filesystem;

inline std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

inline fs::path sourcePath(const std::string& relative) { return fs::path(ORBIKON_SOURCE_DIR) / relative; }

class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("orbikon-tool-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the tool; its output and errors are kept in out and err.
    int run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return tool::runCommand(args, out, err);
    }

    fs::path dir;
    std::ostringstream out;
    std::ostringstream err;
};

}  // namespace tooltest
