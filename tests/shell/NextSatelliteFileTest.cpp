// The next-satellite marker: its name, the sweep of old markers, the test-mode line
// and the stops.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "pc/ProgramExit.hpp"
#include "shell/NextSatelliteFile.hpp"
#include "support/StationTest.hpp"

namespace {

namespace fs = std::filesystem;

// Helpers around the station directory of the base fixture: tests lay out files with write, call
// writeMarker as the tracker's own code would be called, and compare the directory with entries.
// The names come back as a sorted set, so the order in which the system lists them does not
// matter, and subdirectories are listed but not entered.
class NextSatelliteFileTest : public testsupport::StationTest {
  protected:
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> entries() {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.insert(e.path().filename().string());
        return names;
    }
    // A testStep of 0 stands for real time, where nothing is drawn; the test-mode case passes 30
    // and gets the name on the screen.
    void writeMarker(std::string_view name, int testStep) {
        shell::writeNextSatelliteFile(machine().files, machine().display,
                                      datafiles::PString<13>(name), testStep);
    }
};

TEST(NextSatelliteFileName, SlashesBecomeUnderscoresAndTheRestStays) {
    EXPECT_EQ(shell::nextSatelliteFileName(datafiles::PString<13>("RS-10/11")), "RS-10_11.NXT");
    EXPECT_EQ(shell::nextSatelliteFileName(datafiles::PString<13>("a/b/c")), "a_b_c.NXT");
    EXPECT_EQ(shell::nextSatelliteFileName(datafiles::PString<13>("NOAA 15")), "NOAA 15.NXT");
}

TEST_F(NextSatelliteFileTest, OnlyFilesAndLinksMatchingAnyCaseAreSwept) {
    write("A.NXT", "old");
    write("B.NXT", "");
    write("c.nxt", "old");
    fs::create_directory(dir / "D.NXT");
    write("D.NXT/inside", "kept");
    write("target.txt", "not ours");
    fs::create_symlink("target.txt", dir / "E.NXT");
    fs::create_directory(dir / "G");
    fs::create_symlink("G", dir / "F.NXT");
    fs::create_symlink("missing", dir / "H.NXT");
    write("X.NXTA", "kept");
    write("RADAT.SAT", "kept");

    writeMarker("RS-10/11", 0);

    EXPECT_EQ(entries(), (std::set<std::string>{"D.NXT", "G", "RADAT.SAT", "RS-10_11.NXT", "X.NXTA",
                                                "target.txt"}));
    EXPECT_EQ(fs::file_size(dir / "RS-10_11.NXT"), 0u);
    EXPECT_EQ(read(dir / "target.txt"), "not ours");
    EXPECT_EQ(read(dir / "D.NXT" / "inside"), "kept");
    // Real time: nothing about the file on the screen.
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), "") << r;
}

TEST_F(NextSatelliteFileTest, TheSameSatelliteAgainGetsAnEmptyFileAgain) {
    // The stale file differs from the new marker in case, so on a case-sensitive disk it would
    // remain beside ISS.NXT if the sweep missed it.
    write("iss.nxt", "stale");
    writeMarker("ISS", 0);
    EXPECT_EQ(entries(), std::set<std::string>{"ISS.NXT"});
    writeMarker("ISS", 0);
    EXPECT_EQ(entries(), std::set<std::string>{"ISS.NXT"});
    EXPECT_EQ(fs::file_size(dir / "ISS.NXT"), 0u);
}

TEST_F(NextSatelliteFileTest, TestModeWritesTheNameOverTwelveBlanksAtRow25) {
    pc::Display& d = machine().display;
    d.gotoXY(1, 25);
    // Eighteen X's show how far the blanking reaches. The name takes 8 columns, 4 blanks make up
    // the 12, and the last 6 X's must survive.
    d.write("XXXXXXXXXXXXXXXXXX");
    writeMarker("AO-7", 30);
    EXPECT_EQ(row(25), "AO-7.NXT    XXXXXX");
}

TEST_F(NextSatelliteFileTest, AMarkerThatCannotBeCreatedStopsWithItsCode) {
    // The sweep leaves directories alone, so this one still holds the name when the marker is to
    // be created.
    fs::create_directory(dir / "ISS.NXT");
    try {
        writeMarker("ISS", 0);
        FAIL() << "no stop";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, pc::io::accessDenied);
    }
    EXPECT_TRUE(fs::is_directory(dir / "ISS.NXT"));
}

TEST_F(NextSatelliteFileTest, CreationNeverFollowsALink) {
    write("target.txt", "not ours");
    fs::create_symlink("target.txt", dir / "ISS.NXT");
    // createEmpty is called directly because writeMarker would sweep the link away first and never
    // meet it.
    EXPECT_NE(machine().files.createEmpty("ISS.NXT"), pc::io::ok);
    EXPECT_EQ(read(dir / "target.txt"), "not ours");
}

}  // namespace
