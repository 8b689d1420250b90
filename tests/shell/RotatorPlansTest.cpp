// The rotator behind rotctld carried through a north-crossing ISS pass by its
// plan, against a fake daemon: nothing moves before a pass is planned, the
// pre-point comes a full turn's time before AOS, the park after LOS only when
// no pass follows within that time.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "CycleFixture.hpp"
#include "orbit/OrbitFixture.hpp"
#include "shell/RotatorPlans.hpp"
#include "support/CountScales.hpp"
#include "support/FakeDaemon.hpp"

namespace {

using namespace std::chrono_literals;

constexpr double second = 1.0 / 86400;

class RotatorPlansTest : public ::testing::Test {
  public:
    RotatorPlansTest() {
        std::string error;
        unit = devices::hamlib::RotctldUnit::open({"127.0.0.1", std::to_string(daemon.port)}, scale,
                                                  error, {},
                                                  devices::hamlib::parseRotatorRange("0:450"));
        EXPECT_TRUE(unit) << error;
        settings.park = true;
        plans.attach(*unit, settings);
        satellite.prepareElements(orbit_test::referenceRecord("ISS"));
        time = orbit_test::timeAt("2018-01-21 23:45:00", satellite.elements);
        orbit_test::computeAt(satellite, time, orbit_test::station(35, 24.94, 20));
        // The pass of 23:54:37 to 00:03:31 UTC, rising at 329 degrees.
        slot.aosTime = 21 + (23 * 3600 + 54 * 60 + 37) * second;
        slot.aosHhmm = 2354;
        slot.losTime = 22 + (3 * 60 + 31) * second;
    }
    // Commands the daemon saw, after the worker has had time to send any.
    int sent(const std::string& prefix) {
        std::this_thread::sleep_for(300ms);
        return daemon.count(prefix);
    }
    void plan(double now) {
        time.currentTime = now;
        plans.planNextPass(satellite, time, slot, datafiles::PString<13>("ISS"), 0);
    }

    testsupport::RotatorReplies replies;
    testsupport::FakeDaemon daemon{[this](const std::string& line) {
        if (line == "+K") return testsupport::FakeAnswer{"park:\nRPRT 0\n"};
        return replies(line);
    }};
    testsupport::DegreeScale scale;
    std::unique_ptr<devices::hamlib::RotctldUnit> unit;
    shell::RotatorPlanSettings settings;
    shell::RotatorPlans plans;
    orbit::Satellite satellite;
    orbit::TimeKeeper time;
    orbit::PassSlot slot;
};

TEST_F(RotatorPlansTest, PrePointedAFullTurnBeforeAosAndParkedAfterLos) {
    const double start = time.currentTime;
    plans.follow(start, 0);  // nothing planned: nothing moves
    EXPECT_EQ(sent("+P"), 0);
    plan(start);
    EXPECT_EQ(static_cast<int>(plans.plan.kind), static_cast<int>(rotator::PlanKind::Overlap));
    EXPECT_EQ(plans.plan.offTargetSeconds, 0);
    EXPECT_NEAR(plans.plan.start.azimuthDeg, 329, 1);
    EXPECT_GT(plans.plan.layout.spanHighDeg, 360);
    const auto shown = plans.notices.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.rfind("Ylilento ylikierrolla, suunta 329-", 0), 0u) << shown[0].text;

    plans.follow(slot.aosTime - 61 * second, 0);
    EXPECT_EQ(sent("+P"), 0);
    plans.follow(slot.aosTime - 59 * second, 0);
    EXPECT_EQ(sent("+P " + devices::hamlib::RotctldUnit::degreesText(plans.plan.start.azimuthDeg) +
                   " 0.00"),
              1);
    // Through the pass the unit lays north and beyond past 360.
    plans.follow(slot.aosTime + 300 * second, 0);
    plans.follow(slot.losTime + 10 * second, 0);
    EXPECT_EQ(sent("+K"), 0);
    // The next ISS pass, an hour and a half away: parked at once.
    slot.aosTime += 0.0645;
    slot.losTime += 0.0645;
    plan(slot.aosTime - 0.06);
    EXPECT_EQ(sent("+K"), 1);
    EXPECT_EQ(sent("+P"), 1);
}

TEST_F(RotatorPlansTest, APassDueWithinTheTurnTimeIsPrePointedWithoutParking) {
    plan(time.currentTime);
    plans.follow(slot.aosTime - 30 * second, 0);
    EXPECT_EQ(sent("+P"), 1);
    plans.follow(slot.losTime + 1 * second, 0);
    // The next pass rises 40 s after this LOS.
    const double los = slot.losTime;
    slot.aosTime = los + 40 * second;
    slot.losTime = los + 400 * second;
    plan(los + 2 * second);
    plans.follow(los + 3 * second, 0);
    plans.follow(los + 60 * second, 0);
    EXPECT_EQ(sent("+K"), 0);
    EXPECT_EQ(sent("+P"), 2);
}

}  // namespace
