/*
 * The path is worked out once, at construction, from the process, a running number and the current
 * test; the directory is then emptied and created. Reads and writes by name go through that path,
 * and the destructor deletes the whole tree.
 */
#pragma once
// A fresh temporary station directory for one test, named after the running
// test and removed with it, written with the file functions of RecordFiles.hpp.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/RecordFiles.hpp"

namespace testsupport {

inline std::filesystem::path sourcePath(const std::string& relative) {
    return std::filesystem::path(ORBIKON_SOURCE_DIR) / relative;
}

class StationDir {
  public:
    // label tells apart several directories of one test.
    explicit StationDir(std::string_view label = "") : dir(freshPath(label)) {
        // A directory left by an earlier process with the same number would otherwise bring its
        // files into this test.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~StationDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the process.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    StationDir(const StationDir&) = delete;
    StationDir& operator=(const StationDir&) = delete;

    const std::filesystem::path& path() const { return dir; }
    // Lets the object be passed where a path is expected; the reference lasts only as long as the
    // object.
    operator const std::filesystem::path&() const { return dir; }
    std::filesystem::path operator/(const std::string& name) const { return dir / name; }

    void write(const std::string& name, std::string_view bytes) const {
        writeFile(dir / name, bytes);
    }
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    template <typename Record>
    void writeRecords(const std::string& name, const std::vector<Record>& records) const {
        write(name, recordBytes(records));
    }
    std::string read(const std::string& name) const { return readFile(dir / name); }

  private:
    static std::filesystem::path freshPath(std::string_view label) {
        static int serial = 0;
        // In process 4711 the second directory, made in test Suite.Case with label b, becomes
        // orbikon-test-4711-2-Suite.Case-b.
        std::string name =
            "orbikon-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
        // Null outside a running test; the name then goes without the test's part.
        if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
            name += std::string("-") + info->test_suite_name() + "." + info->name();
        if (!label.empty()) name += "-" + std::string(label);
        // Parameterised tests have slashes in their names, which would otherwise nest directories
        // and leave the outer ones behind.
        for (char& c : name)
            if (c == '/') c = '_';
        return std::filesystem::temp_directory_path() / name;
    }

    std::filesystem::path dir;
};

}  // namespace testsupport
