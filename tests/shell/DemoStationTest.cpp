// Where --demo finds the demo station: under share/orbikon/ of an installed
// program, else in its build tree, and nowhere else; and its private copy.

#include <gtest/gtest.h>

#include "shell/DemoStation.hpp"
#include "support/StationDir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(DemoStation, FoundBesideTheInstalledOrBuiltProgram) {
    testsupport::StationDir root;
    const fs::path exe = root.path() / "bin" / "orbikon";
    fs::create_directories(exe.parent_path());
    EXPECT_TRUE(shell::findDemoStation(exe).empty());
    // A directory without the element file is no station.
    fs::create_directories(root.path() / "demo-station");
    EXPECT_TRUE(shell::findDemoStation(exe).empty());
    testsupport::writeFile(root.path() / "demo-station" / "RADAT.SAT", "x");
    EXPECT_EQ(shell::findDemoStation(exe), root.path() / "demo-station");
    const fs::path installed = root.path() / "share" / "orbikon" / "demo-station";
    fs::create_directories(installed);
    testsupport::writeFile(installed / "RADAT.SAT", "x");
    EXPECT_EQ(shell::findDemoStation(exe), installed);
}

// The private copy keeps the files' times: the start-up dates the element sets
// by RADAT.SAT's.
TEST(DemoStation, TheCopyKeepsTheTimesOfTheFiles) {
    std::string error;
    const auto demo = shell::DemoStation::open(error);
    ASSERT_NE(demo, nullptr) << error;
    std::error_code ec;
    const fs::path from = shell::findDemoStation(fs::read_symlink("/proc/self/exe", ec));
    ASSERT_FALSE(from.empty());
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(from)) {
        EXPECT_EQ(fs::last_write_time(demo->path() / entry.path().filename()),
                  fs::last_write_time(entry.path()))
            << entry.path();
        ++files;
    }
    EXPECT_GT(files, 1u);
}

}  // namespace
