// Where --demo finds the demo station: under share/orbikon/ of an installed
// program, else in its build tree, and nowhere else.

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

}  // namespace
