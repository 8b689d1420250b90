// Doppler through a CAT rig: the range rate of the last few seconds, the two
// frequencies it gives, the set-up of the mode, and a simulated pass followed by
// Debian's real rigctld (its dummy rig) against the pass's own Doppler.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "TuningFixture.hpp"
#include "platform/Numbers.hpp"
#include "platform/RigctldDaemon.hpp"
#include "platform/hamlib/RigctldCat.hpp"
#include "tuning/CatDoppler.hpp"

namespace {

using namespace std::chrono_literals;
using testing_tuning::TuningTest;

// A straight pass at constant speed: closest range d km at t = 0, v km/s.
struct StraightPass {
    double d = 600;
    double v = 7.3;
    double range(double seconds) const { return std::hypot(d, v * seconds); }
    // The oracle: the exact approach speed, km/h.
    double approachSpeed(double seconds) const { return -v * v * seconds / range(seconds) * 3600; }
};

struct FrequencyCase {
    const char* name;
    double downlink, offset, uplink, approach;
    std::int64_t rxHz, txHz;
};

class CatFrequencyTable : public ::testing::TestWithParam<FrequencyCase> {};

TEST_P(CatFrequencyTable, DownlinkUpAndUplinkDownWhileApproaching) {
    const auto& c = GetParam();
    const auto f = tuning::catFrequencies(c.downlink, c.offset, c.uplink, c.approach);
    EXPECT_EQ(f.rxHz, c.rxHz);
    EXPECT_EQ(f.txHz, c.txHz);
}

INSTANTIATE_TEST_SUITE_P(
    Links, CatFrequencyTable,
    ::testing::Values(
        // 435 MHz at 5000 km/h: +2014 Hz, as the pulse tuning's target.
        FrequencyCase{"Approaching", 435.0, 0, 145.9, 5000, 435002014, 145899325},
        FrequencyCase{"Receding", 435.0, 0, 145.9, -5000, 434997986, 145900675},
        FrequencyCase{"OffsetOnTheReceiveSideOnly", 145.8, 0.0025, 145.2, 0, 145802500, 145200000},
        FrequencyCase{"NoUplink", 436.795, 0, 0, 10000, 436799044, 0},
        FrequencyCase{"UplinkOnly", 0, 0, 145.85, 10000, 0, 145848650},
        // An inverting transponder: the two move apart, from the entry alone.
        FrequencyCase{"InvertingLinear", 145.95, 0, 432.125, 20000, 145952703, 432116998}),
    testing_tuning::caseName<FrequencyCase>);

TEST(RangeHistory, FollowsTheRangeRateOfAPassToAFewMetresPerSecond) {
    const StraightPass pass;
    tuning::RangeHistory h;
    const double t0 = 21.5 * 24;  // hours
    double worst = 0;
    for (int s = -400; s <= 400; ++s) {
        h.add(t0 + s / 3600.0, pass.range(s));
        h.add(t0 + s / 3600.0, pass.range(s));  // a second pass in the same clock second
        if (s == -400) {
            EXPECT_FALSE(h.approachSpeed());
            continue;
        }
        ASSERT_TRUE(h.approachSpeed());
        if (s > -398)
            worst = std::max(worst, std::fabs(*h.approachSpeed() - pass.approachSpeed(s)));
    }
    // 3.6 km/h is 1 m/s: 1.5 Hz on 435 MHz.
    EXPECT_LT(worst, 3.6);
    EXPECT_EQ(h.size(), tuning::RangeHistory::capacity);
}

TEST(RangeHistory, TimeGoingBackOrAGapStartsAgain) {
    tuning::RangeHistory h;
    h.add(100, 2000);
    h.add(100 + 1 / 3600.0, 1999);
    ASSERT_TRUE(h.approachSpeed());
    EXPECT_NEAR(*h.approachSpeed(), 3600, 1e-6);
    h.add(99, 3000);  // the time put back
    EXPECT_FALSE(h.approachSpeed());
    h.add(99 + 0.5, 2000);  // half an hour later says nothing about now
    EXPECT_FALSE(h.approachSpeed());
}

class CatTuningTest : public TuningTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(daemon.running()) << "rigctld did not start (package libhamlib-utils)";
        std::string error;
        rig = platform::hamlib::RigctldCat::open({"127.0.0.1", std::to_string(daemon.port)}, 10,
                                                 error);
        ASSERT_NE(rig, nullptr) << error;
        tuning->cat.rig = rig.get();
        writeList({testing_tuning::entry("AO-7", 145.95, 0, 0, false, 432.125),
                   testing_tuning::entry("ISS", 145.8, 0, 0, false, 145.2)});
        writeText("AO-7com.dta", "");  // a rig script is not used in this mode
    }
    void TearDown() override {
        if (tuning) tuning->cat.rig = nullptr;
    }
    // The tracking pass s seconds from the closest approach.
    void passAt(int s) {
        time.currentTime = 21.5 + s / 86400.0;
        satellite.look.slantRange = pass.range(s);
        satellite.look.elevation = std::fabs(s) < 300 ? 10 : -10;
        tuning->tuningCadence(true);
    }

    testing_platform::RigctldDaemon daemon{testsupport::freeLoopbackPort()};
    std::unique_ptr<platform::hamlib::RigctldCat> rig;
    StraightPass pass;
};

TEST_F(CatTuningTest, EverySatelliteWithALinkIsTunedAndSaysCatOhjaus) {
    currentSat.assign("AO-7");
    tuning->setUpFrequencyControl(currentSat);
    EXPECT_FALSE(tuning->rigScriptMode);
    EXPECT_FALSE(tuning->pulseTuningOn);
    EXPECT_TRUE(tuning->cat.tuningOn());
    EXPECT_EQ(at(3, 3, 52), "Taajuusohjaus, alkutaajuus  145.9500 MHz  CAT-ohjaus");
    currentSat.assign("FO-29");  // no entry: the pulse tuning's range-rate line
    tuning->setUpFrequencyControl(currentSat);
    EXPECT_FALSE(tuning->cat.tuningOn());
    testStep = 20;
    tuning->testModeLabel(currentSat);
    EXPECT_EQ(at(18, 23, 12), " CAT-ohjaus ");
    EXPECT_EQ(at(14, 24, 15), "CAT       FO-29");
}

TEST_F(CatTuningTest, ASimulatedPassEndsOnTheRigWithinTenHertzOfItsOwnDoppler) {
    currentSat.assign("AO-7");
    tuning->setUpFrequencyControl(currentSat);
    const double c = 1.08e9;
    for (int s = -350; s <= 350; ++s) {
        passAt(s);
        if (s != -200 && s != -30 && s != 0 && s != 45 && s != 280) continue;
        // The checkpoint: the rig is given time to catch up with the latest values.
        const double a = pass.approachSpeed(s);
        const double rx = 145.95e6 * (1 + a / c);
        const double tx = 432.125e6 * (1 - a / c);
        ASSERT_TRUE(testing_platform::eventually([&] {
            return std::fabs(static_cast<double>(rig->acknowledgedTxHz()) - tx) <= 10;
        })) << "at "
            << s << " s";
        const std::string f = daemon.ask("f\n");
        const std::string i = daemon.ask("i\n");
        ASSERT_FALSE(f.empty() || i.empty()) << s;
        EXPECT_NEAR(std::stod(f), rx, 10) << s;
        EXPECT_NEAR(std::stod(i), tx, 10) << s;
        // The panel shows what the rig gets.
        EXPECT_EQ(at(54, 21, 18), "Frx = " + platform::formatReal(rx / 1e6, 8, 4) + " MHz");
    }
    EXPECT_TRUE(rig->notices().take().empty());
}

TEST_F(CatTuningTest, ADialTurnedDuringThePassIsShownAndKeptUntilLos) {
    currentSat.assign("ISS");
    tuning->setUpFrequencyControl(currentSat);
    passAt(-100);
    passAt(-99);
    passAt(-98);
    ASSERT_TRUE(testing_platform::eventually([&] { return rig->acknowledgedTxHz() > 0; }));
    EXPECT_EQ(daemon.ask("F 145805000\n"), "RPRT 0");
    const std::int64_t turn = 145805000 - rig->acknowledgedRxHz();
    ASSERT_TRUE(testing_platform::eventually([&] { return rig->dialOffsetHz() == turn; }));
    for (int s = -97; s <= 0; ++s) passAt(s);
    ASSERT_TRUE(testing_platform::eventually(
        [&] { return rig->acknowledgedRxHz() == tuning->cat.last.rxHz + turn; }));
    EXPECT_NEAR(tuning->rxTargetFrequency * 1e6, static_cast<double>(tuning->cat.last.rxHz + turn),
                1);
    // After LOS the next pass starts from the computed frequency.
    for (int s = 1; s <= 302; ++s) passAt(s);
    ASSERT_TRUE(testing_platform::eventually(
        [&] { return rig->acknowledgedRxHz() == tuning->cat.last.rxHz; }));
    EXPECT_EQ(rig->dialOffsetHz(), 0);
}

}  // namespace
