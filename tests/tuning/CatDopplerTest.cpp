// Doppler through a CAT rig: the two frequencies a range rate gives, the set-up
// of the mode, the posts of a FO-29 pass on the clock's exact time (no step
// larger than the Doppler rate allows, across a new revolution too), and the
// same pass followed by Debian's real rigctld (its dummy rig).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "TuningFixture.hpp"
#include "base/Numbers.hpp"
#include "datafiles/DialOffsets.hpp"
#include "devices/hamlib/RigctldCat.hpp"
#include "orbit/OrbitFixture.hpp"
#include "support/Poll.hpp"
#include "support/RigctldCatFixture.hpp"
#include "tuning/CatDoppler.hpp"

namespace {

using namespace std::chrono_literals;
using testing_tuning::TuningTest;
using testsupport::within;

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

// FO-29 on 21 January 2018 over Helsinki: AOS 18:21:10, TCA 18:28:45 at 46
// degrees, a new revolution at 18:31:38, LOS 18:36:10 (seconds past 18:20 below).
constexpr double aos = 70, tca = 525, newRevolution = 698, los = 970;

// What a rig is posted, kept.
struct RecordingRig final : devices::CatRig {
    void tune(const devices::CatTarget& t) override { posts.push_back(t); }
    std::int64_t dialOffsetHz(std::uint32_t) const override { return 0; }
    std::vector<devices::CatTarget> posts;
};

// The tuning in front of FO-29's pass, on the fixture's virtual clock.
class Fo29Tuning : public TuningTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(satellite.prepareElements(orbit_test::record("FO-29", orbit_test::fo29())),
                  orbit::Preparation::Ready);
        time = orbit_test::timeAt("2018-01-21 18:20:00", satellite.elements);
        orbit_test::computeAt(satellite, time, orbit_test::helsinki());
        start = time.currentTime;
        auto fo29 = testing_tuning::entry("FO-29", 435.85, 0, 0, false, 145.95);
        fo29.spareWord = datafiles::FrequencyRecord::InvertingLinear;
        writeList({fo29, testing_tuning::entry("AO-7", 145.95, 0, 0, false, 432.125)});
        writeText("FO-29com.dta", "");  // a rig script is not used in this mode
    }
    void TearDown() override {
        if (tuning) tuning->cat.rig = nullptr;
    }
    // A tracking pass at ms past 18:20 on the real clock: the clock read then (its
    // whole second for the orbit, its hundredths kept), the tuning a moment later.
    void passAtMs(std::int64_t ms, std::int64_t tuningDelayMs = 0) {
        const std::int64_t whole = ms / 1000;
        time.currentTime = start + static_cast<double>(whole) / 86400;
        time.clockDayNumber = time.currentTime;
        time.clockFractionS = static_cast<double>(ms % 1000 / 10) / 100;
        time.clockReadMs = clock.elapsedMs();
        clock.sleep(static_cast<int>(tuningDelayMs));
        satellite.propagate(time);
        satellite.lookAngles();
        if (const auto lines = tuning->tuningCadence(true)) panel = *lines;
    }
    orbit::DopplerLines panel;  // the Doppler lines of the last step that had new ones
    // The program's own figures for the moment ms past 18:20.
    devices::CatTarget doppler(double ms) const {
        const auto rate = orbit::rangeRateAt(satellite, time, start + ms / 86400000);
        return tuning::catTarget(435.85, 0, 145.95, rate, tuning->cat.pass);
    }
    double start = 0;
};

TEST_F(Fo29Tuning, EveryPostIsTheDopplerOfItsExactMomentAndNoneStepsBeyondTheRate) {
    RecordingRig rig;
    tuning->cat.rig = &rig;
    currentSat.assign("FO-29");
    tuning->setUpFrequencyControl(currentSat);
    // 25 passes a second from before AOS to after LOS, each tuning 7 ms after
    // its clock reading.
    std::vector<double> at;
    for (std::int64_t ms = 60'000; ms <= 980'000; ms += 40) {
        passAtMs(ms, 7);
        at.push_back(static_cast<double>(ms + 7));
        ASSERT_EQ(rig.posts.size(), at.size());
        if (ms % 10'000 != 0) continue;
        const auto want = doppler(at.back());
        EXPECT_EQ(rig.posts.back().rxHz, want.rxHz) << ms;
        EXPECT_EQ(rig.posts.back().txHz, want.txHz) << ms;
    }
    double worst = -1e9;
    for (std::size_t i = 1; i < rig.posts.size(); ++i) {
        const auto& p = rig.posts[i];
        const auto& q = rig.posts[i - 1];
        const double dt = (at[i] - at[i - 1]) / 1000;
        const double rxAllowed = std::max(std::fabs(p.rxHzPerS), std::fabs(q.rxHzPerS)) * dt + 1.5;
        const double txAllowed = std::max(std::fabs(p.txHzPerS), std::fabs(q.txHzPerS)) * dt + 1.5;
        worst = std::max({worst, std::fabs(static_cast<double>(p.rxHz - q.rxHz)) - rxAllowed,
                          std::fabs(static_cast<double>(p.txHz - q.txHz)) - txAllowed});
    }
    EXPECT_LE(worst, 0);
    // The rate the posts carry is the Doppler's own: 68 Hz/s at TCA on 435.85 MHz.
    const auto atTca = doppler(tca * 1000);
    EXPECT_NEAR(atTca.rxHzPerS, -68, 3);
    EXPECT_NEAR(atTca.txHzPerS, -atTca.rxHzPerS * 145.95 / 435.85, 0.01);
}

class Fo29OnRigctld : public testsupport::RigctldCatFixture<Fo29Tuning> {
  protected:
    void SetUp() override {
        RigctldCatFixture::SetUp();
        if (HasFatalFailure()) return;
        tuning->cat.rig = rig.get();
    }
    // Whole-second passes up to s past 18:20.
    void passesUpTo(double s) {
        for (double t = s - 3; t <= s; ++t) passAtMs(static_cast<std::int64_t>(t * 1000));
    }
};

TEST_F(Fo29OnRigctld, EverySatelliteWithALinkIsTunedAndSaysCatOhjaus) {
    currentSat.assign("FO-29");
    tuning->setUpFrequencyControl(currentSat);
    EXPECT_FALSE(tuning->rigScriptMode);
    EXPECT_FALSE(tuning->pulseTuningOn);
    EXPECT_TRUE(tuning->cat.tuningOn());
    EXPECT_EQ(at(3, 3, 52), "Taajuusohjaus, alkutaajuus  435.8500 MHz  CAT-ohjaus");
    currentSat.assign("ISS");  // no entry: the pulse tuning's range-rate line
    tuning->setUpFrequencyControl(currentSat);
    EXPECT_FALSE(tuning->cat.tuningOn());
    testStep = 20;
    tuning->testModeLabel(currentSat);
    EXPECT_EQ(at(18, 23, 12), " CAT-ohjaus ");
    EXPECT_EQ(at(14, 24, 13), "CAT       ISS");
}

TEST_F(Fo29OnRigctld, ThePassOnTheRigIsWithinTenHertzOfItsOwnDopplerAtAosTcaAndLos) {
    currentSat.assign("FO-29");
    tuning->setUpFrequencyControl(currentSat);
    for (double s : {aos, tca, newRevolution, los - 5}) {
        passesUpTo(s);
        // The clock stands still here: the rig carries the post on by at most
        // maxAheadMs, and the step lets it lag by up to 10 Hz more.
        const auto want = doppler(s * 1000);
        const double ahead = devices::hamlib::RigctldCat::maxAheadMs / 1000.0;
        const double rxSlack = 10 + std::fabs(want.rxHzPerS) * ahead;
        const double txSlack = 10 + std::fabs(want.txHzPerS) * ahead;
        const auto near = [](std::int64_t got, std::int64_t hz, double slack) {
            return std::fabs(static_cast<double>(got - hz)) <= slack;
        };
        const auto followed = [&] {
            return near(rig->acknowledgedRxHz(), want.rxHz, rxSlack) &&
                   near(rig->acknowledgedTxHz(), want.txHz, txSlack);
        };
        ASSERT_TRUE(within(5s, followed)) << "at " << s << " s";
        const std::string f = daemon.ask("f\n");
        const std::string i = daemon.ask("i\n");
        ASSERT_FALSE(f.empty() || i.empty()) << s;
        EXPECT_TRUE(near(std::stoll(f), want.rxHz, rxSlack)) << s << ": " << f;
        EXPECT_TRUE(near(std::stoll(i), want.txHz, txSlack)) << s << ": " << i;
        // The panel shows what the rig gets.
        EXPECT_TRUE(panel.downlink);
        EXPECT_EQ(base::formatReal(panel.rxTargetFrequency, 8, 4),
                  base::formatReal(static_cast<double>(want.rxHz) / 1e6, 8, 4));
    }
    EXPECT_TRUE(rig->notices().take().empty());
}

TEST_F(Fo29OnRigctld, ADialTurnedDuringThePassIsShownAndKeptUntilLos) {
    currentSat.assign("FO-29");
    tuning->setUpFrequencyControl(currentSat);
    passesUpTo(aos + 30);
    ASSERT_TRUE(within(5s, [&] { return rig->acknowledgedTxHz() > 0; }));
    const std::int64_t dial = rig->acknowledgedRxHz() + 5000;
    EXPECT_EQ(daemon.ask("F " + std::to_string(dial) + "\n"), "RPRT 0");
    ASSERT_TRUE(within(5s, [&] { return rig->dialOffsetHz(tuning->cat.pass) > 4900; }));
    const std::int64_t turn = rig->dialOffsetHz(tuning->cat.pass);
    passesUpTo(tca);
    ASSERT_TRUE(within(5s, [&] {
        return std::abs(rig->acknowledgedRxHz() - (tuning->cat.last.rxHz + turn)) <= 20;
    }));
    EXPECT_NEAR(tuning->rxTargetFrequency * 1e6, static_cast<double>(tuning->cat.last.rxHz + turn),
                1);
    // After LOS the next pass starts from the computed frequency.
    passesUpTo(los + 40);  // the rounded elevation below 0
    ASSERT_TRUE(within(
        5s, [&] { return std::abs(rig->acknowledgedRxHz() - tuning->cat.last.rxHz) <= 20; }));
    EXPECT_EQ(rig->dialOffsetHz(tuning->cat.pass), 0);
}

}  // namespace

namespace {

// A rig whose operator turns the receive dial.
struct TurnedRig final : devices::CatRig {
    void tune(const devices::CatTarget& t) override { last = t; }
    std::int64_t dialOffsetHz(std::uint32_t pass) const override {
        return pass == turnPass ? turnHz : 0;
    }
    devices::CatTarget last;
    std::uint32_t turnPass = 0;
    std::int64_t turnHz = 0;
};

TEST_F(Fo29Tuning, ADialOffsetIsKeptPerSatelliteForTheNextPassAndStartTillCleared) {
    TurnedRig rig;
    tuning->cat.rig = &rig;
    currentSat.assign("FO-29");
    tuning->setUpFrequencyControl(currentSat);
    const auto offsetNow = [&] {
        return rig.last.rxHz -
               doppler(static_cast<double>(std::llround((time.currentTime - start) * 86400) * 1000))
                   .rxHz;
    };
    passAtMs(300'000);
    EXPECT_EQ(offsetNow(), 0);
    EXPECT_EQ(at(54, 19, 22), std::string(22, ' '));
    // The operator turns the dial by -1.2 kHz in mid-pass: kept at once.
    rig.turnPass = tuning->cat.pass;
    rig.turnHz = -1200;
    passAtMs(301'000);
    EXPECT_EQ(at(54, 19, 16), "Kalibr. -1200 Hz");
    std::string error;
    auto stored = datafiles::readDialOffsets(dir, error);
    ASSERT_TRUE(stored && stored->find("FO-29", 435850000)) << error;
    EXPECT_EQ(stored->find("FO-29", 435850000)->offsetHz, -1200);
    // After LOS the rig forgets the turn; the next pass starts on the offset.
    passAtMs(1'000'000);
    EXPECT_EQ(offsetNow(), -1200);
    // A new start of the program, on a rig of its own, takes it up too.
    rig = TurnedRig{};
    auto fresh = std::make_unique<tuning::Tuning>(links(*machine));
    fresh->startUp();
    fresh->cat.rig = &rig;
    tuning.swap(fresh);
    fresh.reset();
    tuning->setUpFrequencyControl(currentSat);
    passAtMs(300'000);
    EXPECT_EQ(offsetNow(), -1200);
    EXPECT_EQ(at(54, 19, 16), "Kalibr. -1200 Hz");
    // The key forgets it, in the file too.
    tuning->cat.clearCalibration();
    passAtMs(301'000);
    EXPECT_EQ(offsetNow(), 0);
    EXPECT_EQ(at(54, 19, 22), std::string(22, ' '));
    stored = datafiles::readDialOffsets(dir, error);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->find("FO-29", 435850000));
    // Another satellite's offset, set by orbikon-data offsets, is its own.
    stored->set("AO-7", 145950000, 700);
    ASSERT_TRUE(datafiles::writeDialOffsets(dir, *stored, error));
    tuning->setUpFrequencyControl(currentSat);
    passAtMs(302'000);
    EXPECT_EQ(offsetNow(), 0);
    currentSat.assign("AO-7");
    tuning->setUpFrequencyControl(currentSat);
    EXPECT_EQ(tuning->cat.calibrationHz(), 700);
}

}  // namespace

namespace {

TEST_F(Fo29Tuning, TwoRigsGetEachOnlyItsOwnSideAndTheUplinkFollowsTheReceiveDial) {
    TurnedRig receiver, transmitter;
    tuning->cat.rig = &receiver;
    tuning->cat.txRig = &transmitter;
    currentSat.assign("FO-29");
    tuning->setUpFrequencyControl(currentSat);
    passAtMs(300'000);
    const auto want = doppler(300'000);
    EXPECT_EQ(receiver.last.rxHz, want.rxHz);
    EXPECT_EQ(receiver.last.txHz, 0);             // no split on the receiver
    EXPECT_EQ(transmitter.last.rxHz, want.txHz);  // the up-link on the transmitter's VFO
    EXPECT_EQ(transmitter.last.txHz, 0);
    EXPECT_NEAR(transmitter.last.rxHzPerS, want.txHzPerS, 1e-6);
    // FO-29 inverts: +800 Hz on the receive dial is -800 Hz on the transmitter.
    receiver.turnPass = tuning->cat.pass;
    receiver.turnHz = 800;
    passAtMs(301'000);
    passAtMs(301'040);
    EXPECT_EQ(transmitter.last.rxHz, doppler(301'040).txHz - 800);
    tuning->cat.txRig = nullptr;
}

}  // namespace
