// The start-up check against the simulated station: both channels, one, none,
// and the operator's F1 and F2.

#include <sstream>

#include "RotatorFixture.hpp"
#include "devices/sim/SimStation.hpp"

namespace rotatortest {
namespace {

// Runs the check against a SimStation instead of the scripted unit, and the station shares the
// fixture's virtual clock. Call withStation() before pressLater(): rig() creates the machine whose
// keyboard the keys go into, and pc is null until then.
class StartupCheck : public RotatorTest {
  public:
    StartupCheck() {
        // settings holds a pointer to the member scale, which is declared ahead of station and so
        // outlives it.
        settings.scale = &scale;
        settings.azParkCount = 10;
        settings.elParkCount = 20;
    }
    rotator::Rotator& withStation() {
        station = std::make_unique<devices::sim::SimStation>(clock, settings);
        auto& rot = rig(station.get());
        messages.setRows(19, 20, 21);
        return rot;
    }
    // The key is queued at once, before the check starts, and waits there until the check reads
    // the keyboard.
    void pressLater(std::uint8_t scanCode) { pc->keyboard.pushExtended(scanCode); }

    rotator::CalibrationScale scale{rotator::Calibration::from(exampleAz(), exampleEl())};
    devices::sim::SimSettings settings;
    std::unique_ptr<devices::sim::SimStation> station;
};

TEST_F(StartupCheck, BothChannelsTurnAntennaControlOn) {
    auto& rot = withStation();
    rot.startupRotatorCheck();
    EXPECT_TRUE(rot.antennaControl);
    EXPECT_FALSE(rot.startupPhase);
    EXPECT_EQ(rot.rotatorCheckResult.view(), "AZEL");
    // Each latch is left at the count where its rotator stands, the park counts 10 and 20 set in
    // the constructor.
    EXPECT_EQ(station->target(0), 10);
    EXPECT_EQ(station->target(1), 20);
    EXPECT_TRUE(tones().empty());
    EXPECT_EQ(at(15, 20, 26), "Ei antennien ohjausta <F2>");
}

TEST_F(StartupCheck, OnlyAzimuthBlinksTheElevationWarningWithItsTone) {
    auto& rot = withStation();
    station->turnTo(1, 300);  // beyond every latch value: the channel never answers
    // delaysLeft is 0 here, so the front end would not cut short a check that goes on polling; the
    // queued F2 lets it end.
    pressLater(pc::scan::F2);
    rot.startupRotatorCheck();
    EXPECT_FALSE(rot.antennaControl);
    // The _cp literal holds one byte per letter, as at() returns one per cell, so the text is 43
    // long although ä and ö take two bytes in UTF-8.
    EXPECT_EQ(at(19, 19, 43), std::string(" Automaattinen korkeuden ohjaus EI käytössä"_cp));
    // Column 19 holds the leading blank, so column 20 is the first letter. The mask keeps the
    // blink bit and the foreground and ignores the background: 0x1F would give 0x0F and fail.
    EXPECT_EQ(pc->display.cell(20, 19).attr & 0x8F, 0x8F);  // blinking white
    ASSERT_EQ(pc->speaker.log().size(), 1u);
    EXPECT_EQ(pc->speaker.log()[0].frequencyHz, 800);
    EXPECT_EQ(pc->speaker.log()[0].durationMs, 2000);
}

TEST_F(StartupCheck, OnlyElevationSoundsThreeHundredHertz) {
    auto& rot = withStation();
    // No latch value is negative, so the azimuth channel never reports its target reached.
    station->turnTo(0, -40);
    pressLater(pc::scan::F2);
    rot.startupRotatorCheck();
    EXPECT_EQ(at(19, 19, 43), std::string(" Automaattinen suunnan ohjaus EI käytössä  "_cp));
    EXPECT_EQ(tones(), std::vector<int>{300});
}

TEST_F(StartupCheck, UnitOffIsOutOfUseUntilF2) {
    auto& rot = withStation();
    station->setUnitOn(false);
    pressLater(pc::scan::F2);
    rot.startupRotatorCheck();
    EXPECT_FALSE(rot.antennaControl);
    EXPECT_EQ(at(19, 19, 43), std::string(" Suunta- ja korkeusohjaus POISSA käytöstä  "_cp));
    EXPECT_EQ(pc->display.cell(20, 19).attr & 0x8F, 0x0F);  // white, steady
    EXPECT_TRUE(tones().empty());
    EXPECT_EQ(at(15, 21, 49), std::string("kytke VASTA NYT sekä Az- että El-automaattiohjaus"_cp));
    EXPECT_EQ(pc->display.cell(21, 21).attr & 0x0F, 12);
}

TEST_F(StartupCheck, F1IsRememberedSoOnlyF2EndsTheCheck) {
    auto& rot = withStation();
    pressLater(pc::scan::F1);
    frontEnd.delaysLeft = 2000;  // both channels answer in some 30 delays a round
    try {
        rot.startupRotatorCheck();
        FAIL() << "the check ended without F2";
    } catch (const pc::ProgramExit& e) {
        // 125 means the delays ran out while the check was still polling; a blocking wait for a
        // key would have ended with 124.
        EXPECT_EQ(e.code, 125);
    }
    EXPECT_FALSE(rot.antennaControl);
}

TEST_F(StartupCheck, F2GoesOnWithoutControlThoughBothAnswer) {
    auto& rot = withStation();
    pressLater(pc::scan::F2);
    rot.startupRotatorCheck();
    EXPECT_FALSE(rot.antennaControl);
}

TEST_F(StartupCheck, F1ThenF2RunsWithoutAntennaControl) {
    auto& rot = withStation();
    pressLater(pc::scan::F1);
    pressLater(pc::scan::F2);
    rot.startupRotatorCheck();
    EXPECT_FALSE(rot.antennaControl);
    // An empty queue shows that F2 was read too, and that F1 alone did not end the check.
    EXPECT_TRUE(pc->keyboard.empty());
}

}  // namespace
}  // namespace rotatortest
