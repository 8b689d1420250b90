// Counts to degrees and back, and the loading of the two calibration files.

#include "RotatorFixture.hpp"

namespace rotatortest {
namespace {

// One azimuth in degrees and the rotator count it must convert to; the name labels the case in the
// test output.
struct AzCase {
    const char* name;
    double azimuth;
    double count;
};

class AzimuthToCount : public ::testing::TestWithParam<AzCase> {};

TEST_P(AzimuthToCount, MatchesTheWorkedExamples) {
    const auto c = rotator::Calibration::from(exampleAz(), exampleEl());
    EXPECT_NEAR(c.azimuthToCount(GetParam().azimuth), GetParam().count, 1e-9);
}

// The counts follow a scale of 10 at 180 degrees rising by 0.6 a degree, with the azimuth first
// brought to within one turn past 180. North is 180 degrees on: 10 + 180 x 0.6 = 118; 179 is 359
// degrees on: 10 + 359 x 0.6 = 225.4. At 180 and 181 the sums are 10 and 10.6, but both come out
// as 14, the lowest count given out. The huge negative case is ten thousand whole turns and -90,
// so it must equal -90.
INSTANTIATE_TEST_SUITE_P(Table, AzimuthToCount,
                         ::testing::Values(AzCase{"reference_inLowBand", 180, 14},
                                           AzCase{"north", 0, 118},
                                           AzCase{"justBelowReference", 179, 225.4},
                                           AzCase{"negative", -90, 64},
                                           AzCase{"beyondOneTurn", 540, 14},
                                           AzCase{"justAboveReference_inLowBand", 181, 14},
                                           AzCase{"hugeNegative", -3600 * 1000 - 90, 64}),
                         [](const auto& p) { return std::string(p.param.name); });

// Elevation is 20 counts at the horizon and 2 a degree, so 45 degrees gives 110. Azimuth count 130
// reads as 180 + 120 / 0.6 = 380, which wraps to 20.
TEST(CalibrationConversions, ElevationAndReadOutsFollowTheExamples) {
    const auto c = rotator::Calibration::from(exampleAz(), exampleEl());
    EXPECT_DOUBLE_EQ(c.elevationToCount(45), 110);
    EXPECT_DOUBLE_EQ(c.countToElevation(200), 90);
    EXPECT_NEAR(c.countToAzimuth(118), 360, 1e-9);  // only above 360 wraps
    EXPECT_NEAR(c.countToAzimuth(130), 20, 1e-9);
    EXPECT_DOUBLE_EQ(c.azCountSpan, 240);
}

// A pointing correction is added before the conversion, so the sum may pass 360; 365 must give the
// same 121 counts as 5.
TEST(CalibrationConversions, CorrectionPast360GivesTheCountOf5Degrees) {
    const auto c = rotator::Calibration::from(exampleAz(), exampleEl());
    EXPECT_DOUBLE_EQ(c.azimuthToCount(355 + 10), c.azimuthToCount(5));
}

TEST_F(RotatorTest, LoadFillsTheCalibrationAndBothMinimumElevations) {
    writeRecord("ANTACTRL.DTA", exampleAz());
    writeRecord("ANTECTRL.DTA", exampleEl());
    auto& rot = rig();
    // Emptied so that the span and the counts per degree checked below can come only from the
    // files.
    rot.calibration = {};
    rot.loadRotatorCalibration();
    EXPECT_DOUBLE_EQ(rot.calibration.azCountSpan, 240);
    EXPECT_DOUBLE_EQ(rot.calibration.elCountsPerDeg, 2);
    // The first is the working limit, which pointing lowers to 0 while it follows a satellite and
    // later raises again, so both must start from the file's value.
    EXPECT_DOUBLE_EQ(rot.controlMinElevation, 5);
    EXPECT_DOUBLE_EQ(rot.controlMinElevationBase, 5);
}

// The flags spoil one file at a time; shownFile and hint are what the screen must then name.
struct BadFileCase {
    const char* name;
    bool azMissing;
    bool azZeroPerDeg;
    bool elMissing;
    bool elZeroPerDeg;
    const char* shownFile;
    const char* hint;
};

class CalibrationRefused : public RotatorTest, public ::testing::WithParamInterface<BadFileCase> {};

// A zero count per degree is refused just like a missing file, as the conversions back to degrees
// divide by it. The program ends with code 0 after showing the screen.
TEST_P(CalibrationRefused, ShowsTheFileScreenWithItsToolHint) {
    const auto& c = GetParam();
    auto az = exampleAz();
    auto el = exampleEl();
    if (c.azZeroPerDeg) az.azCountsPerDeg = 0;
    if (c.elZeroPerDeg) el.elCountsPerDeg = 0;
    if (!c.azMissing) writeRecord("ANTACTRL.DTA", az);
    if (!c.elMissing) writeRecord("ANTECTRL.DTA", el);
    auto& rot = rig();
    try {
        rot.loadRotatorCalibration();
        FAIL() << "the program went on";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
    }
    const std::string line =
        "Tiedosto " + std::string(c.shownFile) + " puuttuu tai on virheellinen";
    EXPECT_EQ(pc->display.rowText(12).substr(9, line.size()), line);
    EXPECT_TRUE(pc->display.screenContains(std::string("Käytä ohjelmaa "_cp) + c.hint));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CalibrationRefused,
    ::testing::Values(BadFileCase{"azimuthMissing", true, false, false, false, "ANTACTRL.DTA",
                                  "KIERTOH.COM/SUUNTA"},
                      BadFileCase{"azimuthZeroCounts", false, true, false, false, "ANTACTRL.DTA",
                                  "KIERTOH.COM/SUUNTA"},
                      BadFileCase{"elevationMissing", false, false, true, false, "ANTECTRL.DTA",
                                  "KIERTOH.COM/KORKEUS"},
                      BadFileCase{"elevationZeroCounts", false, false, false, true, "ANTECTRL.DTA",
                                  "KIERTOH.COM/KORKEUS"}),
    [](const auto& p) { return std::string(p.param.name); });

// A file cut to 20 bytes does exist, so it ends in the read error's own exit code, not in the file
// screen's 0.
TEST_F(RotatorTest, ShortFileStopsWithTheReadError) {
    writeRecord("ANTACTRL.DTA", exampleAz(), 20);
    auto& rot = rig();
    try {
        rot.loadRotatorCalibration();
        FAIL() << "the program went on";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, pc::io::readPastEnd);
    }
}

}  // namespace
}  // namespace rotatortest
