// TRCFG.DTA through the loader: the conversions the rotator and tuning read, and
// which record counts.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "datafiles/ConfigFile.hpp"
#include "datafiles/TrackerConfig.hpp"
#include "support/StationTest.hpp"

namespace {

class ConfigFileTest : public testsupport::StationTest {
  protected:
    datafiles::LoadedConfig load() { return datafiles::loadTrackerConfig(machine()); }
};

// The first four values after the name go into the file, the last four are what the loader must
// make of them.
struct ConversionCase {
    const char* name;
    std::int16_t lptNumber;
    double tuningStepKHz;
    double azTurnSeconds;
    double elTurnSeconds;
    std::uint16_t dataPort;
    double tuningStepMHz;
    double azTurnHours;
    double elTurnHours;
};

class ConfigConversion : public ConfigFileTest,
                         public ::testing::WithParamInterface<ConversionCase> {};

// Only the data port is in the table; status and control must follow at the next two addresses.
// The raw lptNumber must come through unchanged, even where the port falls back.
TEST_P(ConfigConversion, GivesPortsAndUnitsOfTheHardware) {
    const ConversionCase& c = GetParam();
    datafiles::TrackerConfig file;
    file.lptNumber = c.lptNumber;
    file.tuningStepKHz = c.tuningStepKHz;
    file.azTurnSeconds = c.azTurnSeconds;
    file.elTurnSeconds = c.elTurnSeconds;
    writeConfig(file);
    const datafiles::LoadedConfig l = load();
    EXPECT_EQ(l.lptDataPort, c.dataPort);
    EXPECT_EQ(l.lptStatusPort, c.dataPort + 1);
    EXPECT_EQ(l.lptControlPort, c.dataPort + 2);
    EXPECT_NEAR(l.tuningStepMHz, c.tuningStepMHz, 1e-12);
    EXPECT_NEAR(l.azTurnHours, c.azTurnHours, 1e-12);
    EXPECT_NEAR(l.elTurnHours, c.elTurnHours, 1e-12);
    EXPECT_EQ(l.file.lptNumber, c.lptNumber);
}

// Number 1 alone gives 0x378 here; 0, 2, 3 and -1 all give 0x278. Turn times go from seconds to
// hours, 90 / 3600 = 0.025 and 45 / 3600 = 0.0125, and the step from kHz to MHz.
INSTANTIATE_TEST_SUITE_P(
    PortsAndUnits, ConfigConversion,
    ::testing::Values(ConversionCase{"Lpt1", 1, 1, 0, 0, 0x378, 0.001, 0, 0},
                      ConversionCase{"Lpt0", 0, 1, 0, 0, 0x278, 0.001, 0, 0},
                      ConversionCase{"Lpt2", 2, 1, 0, 0, 0x278, 0.001, 0, 0},
                      ConversionCase{"Lpt3", 3, 1, 0, 0, 0x278, 0.001, 0, 0},
                      ConversionCase{"LptMinus1", -1, 1, 0, 0, 0x278, 0.001, 0, 0},
                      ConversionCase{"HalfKiloHertzStep", 1, 0.5, 0, 0, 0x378, 0.0005, 0, 0},
                      ConversionCase{"AzimuthNinetySeconds", 1, 1, 90, 0, 0x378, 0.001, 0.025, 0},
                      ConversionCase{"ElevationFortyFiveSeconds", 1, 1, 0, 45, 0x378, 0.001, 0,
                                     0.0125}),
    [](const ::testing::TestParamInfo<ConversionCase>& p) { return std::string(p.param.name); });

TEST_F(ConfigFileTest, OnlyTheFirstRecordOfALongerFileIsRead) {
    datafiles::TrackerConfig first;
    first.lptNumber = 1;
    first.mapColour = 3;
    first.tuningStepKHz = 0.5;
    first.azTurnSeconds = 90;
    datafiles::TrackerConfig second;
    second.lptNumber = 2;
    second.mapColour = 9;
    second.tuningStepKHz = 5;
    second.azTurnSeconds = 180;
    // The second record differs in every checked field and also stands last, so reading any record
    // but the first would show as colour 9, port 0x278, step 0.005 and turn 0.05.
    writeRecords("TRCFG.DTA", std::vector<datafiles::TrackerConfig>{first, second, second});
    const datafiles::LoadedConfig l = load();
    EXPECT_EQ(l.file.mapColour, 3);
    EXPECT_EQ(l.lptDataPort, 0x378);
    EXPECT_NEAR(l.tuningStepMHz, 0.0005, 1e-12);
    EXPECT_NEAR(l.azTurnHours, 0.025, 1e-12);
}

TEST_F(ConfigFileTest, AFifoInItsPlaceIsAMissingFile) {
    // Asserted because without the FIFO the file would really be missing and the test would pass
    // for the wrong reason.
    ASSERT_EQ(::mkfifo((dir / "TRCFG.DTA").c_str(), 0600), 0);
    try {
        // Opening a FIFO for reading normally waits for a writer, so the loader has to turn it
        // down without hanging. The stop is the missing-file one, with exit code 0 and its message
        // on the screen.
        load();
        FAIL() << "no stop";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
    }
    using namespace base::literals;
    EXPECT_TRUE(machine().display.screenContains("Tiedosto TRCFG.DTA puuttuu."_cp));
}

// 38 bytes are less than one record. The file exists, so the stop must carry read error 100 and
// not the 0 of a missing file.
TEST_F(ConfigFileTest, AShortFileStopsWithTheReadError) {
    writeFile("TRCFG.DTA", std::vector<std::uint8_t>(38, 0));
    try {
        load();
        FAIL() << "no stop";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, 100);
    }
}

}  // namespace
