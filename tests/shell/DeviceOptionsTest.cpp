// The parallel-port device options and the device they open.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datafiles/TrackerConfig.hpp"
#include "pc/Machine.hpp"
#include "shell/Options.hpp"
#include "shell/ParallelDevice.hpp"
#include "shell/Program.hpp"
#include "support/StationDir.hpp"

namespace {

// One row of the parser's table: args goes to parseOptions without a program name, and ok decides
// how the last field is read. For an accepted line it is the parallel device written back as
// scheme or scheme:path; for a refused one it is the whole error text, compared word for word.
struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    bool ok;
    const char* parallel;  // or the error
};

class DeviceOptions : public ::testing::TestWithParam<OptionCase> {};

// Both parses give --rotctld as well, since the table below has the range and the park refused
// without it. The two forms of --park differ in what they leave behind: park is set by both,
// parkAt only when a direction was given with the equals sign.
TEST(RotatorOptions, RangeAndParkAsGiven) {
    shell::Options o;
    std::string error;
    ASSERT_TRUE(shell::parseOptions(
        {"--rotctld", "127.0.0.1", "--rotator-range", "-180:180,180", "--park=0,90"}, o, error))
        << error;
    ASSERT_TRUE(o.rotatorRange);
    EXPECT_EQ(o.rotatorRange->text(), "-180:180,180");
    EXPECT_TRUE(o.park);
    ASSERT_TRUE(o.parkAt);
    EXPECT_EQ(*o.parkAt, (devices::Direction{0, 90}));
    shell::Options k;
    ASSERT_TRUE(shell::parseOptions({"--rotctld", "127.0.0.1", "--park"}, k, error)) << error;
    EXPECT_TRUE(k.park);
    EXPECT_FALSE(k.parkAt);  // the daemon's own park
    EXPECT_FALSE(k.rotatorRange);
}

TEST_P(DeviceOptions, ParseOrNameTheMistake) {
    const auto& c = GetParam();
    shell::Options o;
    std::string error;
    // A mismatch ends the test here, because the last field of the case means something else for
    // the other outcome.
    ASSERT_EQ(shell::parseOptions(c.args, o, error), c.ok) << error;
    // The colon is added only when there is a path, so the default reads "sim" and the port device
    // "ppdev:/dev/parport0".
    if (c.ok)
        EXPECT_EQ(o.parallel.scheme + (o.parallel.path.empty() ? "" : ":" + o.parallel.path),
                  c.parallel);
    else
        EXPECT_EQ(error, c.parallel);
}

// The refusals lie just past a limit or lack a partner option: port 70000 is above 65535, the
// largest TCP port, and 0:300 spans 300 degrees where at least 360 are wanted. The name of a row
// becomes part of the test's name, so it has to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceOptions,
    ::testing::Values(
        OptionCase{"simByDefault", {}, true, "sim"},
        OptionCase{"none", {"--parallel", "none"}, true, "none"},
        OptionCase{"ppdev", {"--parallel", "ppdev:/dev/parport0"}, true, "ppdev:/dev/parport0"},
        OptionCase{"ppdevWithoutPath",
                   {"--parallel", "ppdev:"},
                   false,
                   "--parallel: wants sim, none or ppdev:PATH, not \"ppdev:\""},
        OptionCase{"rotctldWithParallel",
                   {"--parallel", "sim", "--rotctld", "127.0.0.1:4533"},
                   false,
                   "--rotctld is the device on the parallel port; leave out --parallel"},
        OptionCase{"rotctldPortTooBig",
                   {"--rotctld", "h:70000"},
                   false,
                   "--rotctld: wants HOST:PORT, [IPv6]:PORT or HOST, not \"h:70000\""},
        OptionCase{"simTurnNegative",
                   {"--sim-turn", "60,-1"},
                   false,
                   "--sim-turn: wants two positive seconds AZ,EL, not \"60,-1\""},
        OptionCase{"rotatorRangeShortOfATurn",
                   {"--rotctld", "127.0.0.1", "--rotator-range", "0:300"},
                   false,
                   "--rotator-range: wants AZMIN:AZMAX[,ELMAX], 360 to 720 degrees of azimuth and "
                   "an elevation of 1 to 180, such as 0:450 or 0:360,180, not \"0:300\""},
        OptionCase{"rotatorRangeWithoutRotctld",
                   {"--rotator-range", "0:450"},
                   false,
                   "--rotator-range is for the rotator behind --rotctld HOST:PORT; give that too"},
        OptionCase{"parkWithoutRotctld",
                   {"--park"},
                   false,
                   "--park is for the rotator behind --rotctld HOST:PORT; give that too"},
        OptionCase{
            "parkOneNumber",
            {"--rotctld", "127.0.0.1", "--park=180"},
            false,
            "--park: wants AZ,EL in degrees, or nothing for the daemon's park, not \"180\""}),
    [](const auto& p) { return std::string(p.param.name); });

// A malformed value is a wrong command line (exit 2) named by its option; a
// device that cannot be opened is exit 1; neither opens a front-end.
struct ExitCase {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* firstLine;
};

class DeviceExit : public ::testing::TestWithParam<ExitCase> {};

// The whole program runs on a station directory with nothing put in it, so a case fails on its own
// option and, for the rotator, on the missing calibration. Standard error is captured around the
// call alone.
TEST_P(DeviceExit, CodeAndFirstLine) {
    const auto& c = GetParam();
    testsupport::StationDir dir;
    // argv points into these strings, so it is filled after the last insert; adding a word later
    // could move them and leave the pointers dangling.
    std::vector<std::string> words = {"orbikon", "--dir", dir.path().string()};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    bool opened = false;
    // The opener notes that it was called and gives no front-end, so a case that gets too far is
    // caught by the opened check instead of showing a window.
    shell::WindowOpener window = [&](std::string& why) -> std::unique_ptr<pc::FrontEnd> {
        opened = true;
        why = "not in this test";
        return nullptr;
    };
    ::testing::internal::CaptureStderr();
    const int code = shell::runProgram(static_cast<int>(argv.size()), argv.data(), window);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.code);
    // With no newline in the output find gives npos, and substr then takes all of it. Text after
    // the first line is not compared.
    EXPECT_EQ(err.substr(0, err.find('\n')), c.firstLine);
    EXPECT_FALSE(opened);
}

// The rigctld case counts on nothing listening on port 1 of the loopback, and its message shows
// the address without the brackets it was given in. The rotctld case names the same port but
// expects the calibration message, not a refused connection.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceExit,
    ::testing::Values(
        ExitCase{"rotctldNotAnAddress",
                 {"--rotctld", "foo:bar"},
                 2,
                 "orbikon: --rotctld: wants HOST:PORT, [IPv6]:PORT or HOST, not \"foo:bar\" (see "
                 "orbikon --help)"},
        ExitCase{"rigctldNotAnAddress",
                 {"--rigctld", "::1:4532"},
                 2,
                 "orbikon: --rigctld: wants HOST:PORT, [IPv6]:PORT or HOST, not \"::1:4532\" (see "
                 "orbikon --help)"},
        ExitCase{"serialUnknown",
                 {"--serial", "bogus"},
                 2,
                 "orbikon: --serial: wants tty:PATH, capture:FILE or none, not \"bogus\" (see "
                 "orbikon --help)"},
        ExitCase{"serialWithoutPath",
                 {"--serial", "tty:"},
                 2,
                 "orbikon: --serial: wants tty:PATH, capture:FILE or none, not \"tty:\" (see "
                 "orbikon --help)"},
        ExitCase{"parallelUnknown",
                 {"--parallel", "lpt1"},
                 2,
                 "orbikon: --parallel: wants sim, none or ppdev:PATH, not \"lpt1\" (see orbikon "
                 "--help)"},
        ExitCase{"rigctldNotThere",
                 {"--rigctld", "[127.0.0.1]:1"},
                 1,
                 "orbikon: rigctld at 127.0.0.1:1: Connection refused"},
        ExitCase{"rotctldWithoutCalibration",
                 {"--rotctld", "127.0.0.1:1"},
                 1,
                 "orbikon: --rotctld converts counts to degrees with ANTACTRL.DTA, which is "
                 "missing or unusable in the station directory"},
        ExitCase{"ttyNotThere",
                 {"--serial", "tty:/no/such/tty"},
                 1,
                 "orbikon: serial port /no/such/tty: no such device"}),
    [](const auto& p) { return std::string(p.param.name); });

// The settings come from a directory where the test writes TRCFG.DTA and nothing else. That gives
// the simulated station a port but no scale, and the same lack makes the second open, with a
// rotator daemon chosen, fail.
TEST(ParallelDeviceOpen, SimSitsAtTheConfiguredPortAndTakesTheTurnTimes) {
    const auto dir = std::filesystem::temp_directory_path() / "orbikon-device-options";
    std::filesystem::create_directories(dir);
    datafiles::TrackerConfig c;
    c.lptNumber = 2;
    c.azTurnSeconds = 20;
    auto b = c.encode();
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the settings are read from it.
    std::ofstream(dir / "TRCFG.DTA", std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    // The device gets its time from this clock, which the test moves by hand, so the antenna turns
    // without the test having to wait.
    pc::VirtualClock clock(*pc::parseDateTime("2018-01-21 12:00:00"), 0);
    shell::Options o;
    shell::ParallelDevice d;
    std::string error;
    const auto settings = shell::StationSettings::read(pc::FileSystem(dir));
    ASSERT_TRUE(shell::openParallelDevice(o, settings, clock, d, error)) << error;
    // Port number 2 in the configuration stands for base 0x278. The data register is at the base,
    // the status register at 0x279 and the control register at 0x27A, which are the addresses used
    // on the bus below.
    EXPECT_EQ(d.port->base(), 0x278);
    ASSERT_NE(d.station, nullptr);
    EXPECT_FALSE(d.station->hasScale());  // no calibration files here
    pc::PortBus bus;
    d.port->attachTo(bus);
    EXPECT_EQ(bus.in8(0x279) & 0x80, 0);  // so no rotators either: the unit is off
    d.station->setUnitOn(true);
    // Without calibration a turn is the latch's 256 counts: here in 10 s.
    bus.out8(0x27A, 0x0C);
    // The byte has to be on the data lines before the second control write. The two control
    // values, 0x0C and 0x0D, differ in bit 0 alone, the strobe of a PC parallel port.
    bus.out8(0x278, 128);
    bus.out8(0x27A, 0x0D);
    clock.advanceMicros(5'000'000);
    EXPECT_NEAR(d.station->position(0), 128, 1e-9);

    // The settings are the same as before, so the choice of the daemon alone turns success into
    // failure. The text lacks the "orbikon: " that stands before it in the exit table above.
    o.rotctld = shell::DeviceChoice{"rotctld", "", {"127.0.0.1", "1"}};
    shell::ParallelDevice r;
    EXPECT_FALSE(shell::openParallelDevice(o, settings, clock, r, error));
    EXPECT_EQ(error,
              "--rotctld converts counts to degrees with ANTACTRL.DTA, which is missing "
              "or unusable in the station directory");
    std::filesystem::remove_all(dir);
}

}  // namespace
