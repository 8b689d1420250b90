// Supervision of moves: every transition of the per-axis state, the alarms, the
// locks, F8, the satellite change, and moves across midnight.

#include <deque>
#include <functional>

#include "RotatorFixture.hpp"

namespace rotatortest {
namespace {

// The helpers build on each other: ready() gives two idle axes, startMove() brings one to moving,
// overdue() lets its time run out. The members are public because the step lambdas of the
// transition table use them from outside the class.
class Supervised : public RotatorTest {
  public:
    // Both rotators arrive at once unless an axis is held back.
    rotator::Rotator& ready() {
        // The target is ignored, so arrived[] alone decides. This must be set before tracking(),
        // whose first commands then count as reached and leave both axes idle.
        unit.atTarget = [this](int ch, int) { return arrived[ch]; };
        auto& rot = tracking(100, 20);
        // EXPECT is used because an ASSERT macro does not compile in a function that returns a
        // value.
        EXPECT_EQ(rot.azimuth.supervisionState, rotator::idle);
        EXPECT_EQ(rot.elevation.supervisionState, rotator::idle);
        return rot;
    }
    // A move latched and seen under way: 20 degrees of azimuth are allowed 12.2 s,
    // 6 degrees of elevation 13.2 s.
    void startMove(rotator::Rotator& rot, int axis) {
        // Cleared before the new look angles, so that the decisions below cannot find the move
        // already finished. Both moves are 12 counts long: 20 degrees at 0.6 and 6 degrees at 2
        // per degree.
        arrived[axis] = false;
        if (axis == 0)
            look(120, 20);
        else
            look(100, 26);
        rot.antennaDecision();
        rot.antennaDecision();
        // A failure here leaves only this helper; the calling test runs on.
        ASSERT_EQ(rot.axis(axis).supervisionState, rotator::moving);
    }
    void overdue(rotator::Rotator& rot, int axis) {
        startMove(rot, axis);
        // 14 s is past both allowances, 12.2 s and 13.2 s.
        seconds(14);
        rot.supervisionCheck();
        ASSERT_EQ(rot.axis(axis).supervisionState, rotator::overdue);
    }
    // Widened before multiplying: 3600 s is 3,600,000,000 microseconds, too much for a 32-bit int.
    void seconds(int s) { clock.advanceMicros(std::int64_t{s} * 1'000'000); }
    bool arrived[2] = {true, true};
};

// One row of the table: steps drives the axis from idle, and expected is the state number
// afterwards, 0 idle, 1 moving, 2 overdue, 3 stopped. name is only a pointer, so its text must
// outlive the registered tests.
struct Transition {
    const char* name;
    int axis;
    bool lock;
    std::function<void(Supervised&, rotator::Rotator&, int axis)> steps;
    int expected;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from Supervised.
class SupervisionTransition : public Supervised,
                              public ::testing::WithParamInterface<Transition> {};

TEST_P(SupervisionTransition, EndsInTheState) {
    const auto& t = GetParam();
    config.file.azLock = config.file.elLock = t.lock;
    auto& rot = ready();
    t.steps(*this, rot, t.axis);
    EXPECT_EQ(rot.axis(t.axis).supervisionState, t.expected);
}

using S = Supervised;
using R = rotator::Rotator;

// Each row is added once per axis, and the prefix keeps the test names unique, such as
// az_movingArrives and el_movingArrives.
std::vector<Transition> transitions() {
    std::vector<Transition> v;
    for (int axis : {0, 1}) {
        const std::string a = axis == 0 ? "az_" : "el_";
        auto add = [&](std::string name, bool lock, auto steps, int expected) {
            // A vector could move short strings as it grows and leave the stored c_str() pointers
            // dangling. As add is a generic lambda, each steps lambda gets a deque of its own,
            // holding the az_ and the el_ name.
            static std::deque<std::string> names;  // stays where it is as it grows
            names.push_back(a + name);
            v.push_back({names.back().c_str(), axis, lock, steps, expected});
        };
        add(
            "idleToMoving", false, [](S& f, R& r, int x) { f.startMove(r, x); }, 1);
        add(
            "movingWithinAllowance", false,
            [](S& f, R& r, int x) {
                f.startMove(r, x);
                // 11 s is still inside both allowances.
                f.seconds(11);
                r.supervisionCheck();
            },
            1);
        add(
            "movingToOverdue", false, [](S& f, R& r, int x) { f.overdue(r, x); }, 2);
        add(
            "movingArrives", false,
            [](S& f, R& r, int x) {
                f.startMove(r, x);
                f.arrived[x] = true;
                r.antennaDecision();
            },
            0);
        add(
            "overdueArrives", false,
            [](S& f, R& r, int x) {
                f.overdue(r, x);
                f.arrived[x] = true;
                r.antennaDecision();
            },
            0);
        add(
            "overdueWithoutLockStays", false,
            [](S& f, R& r, int x) {
                f.overdue(r, x);
                r.antennaDecision();
                r.supervisionCheck();
            },
            2);
        // The azimuth stop returns to idle in the same execution; the elevation
        // stop holds.
        add(
            "overdueWithLockStops", true,
            [](S& f, R& r, int x) {
                f.overdue(r, x);
                r.antennaDecision();
            },
            axis == 0 ? 0 : 3);
        // For the azimuth the stop has already gone back to idle, so only the elevation row takes
        // the release from 3 to 0.
        add(
            "releasedByF8", true,
            [](S& f, R& r, int x) {
                f.overdue(r, x);
                r.antennaDecision();
                r.releaseSupervision();
            },
            0);
        add(
            "resetBySatelliteChange", false,
            [](S& f, R& r, int x) {
                f.overdue(r, x);
                r.resetForNewSatellite();
            },
            0);
        // arrived[x] stays false, so it is the manual line, not an arrival, that brings the axis
        // back to idle.
        add(
            "resetByManualMode", false,
            [](S& f, R& r, int x) {
                f.overdue(r, x);
                f.unit.manual[x] = true;
                r.antennaDecision();
            },
            0);
    }
    return v;
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, SupervisionTransition, ::testing::ValuesIn(transitions()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Supervised, OverdueAxesSoundTheirAlarmsEveryCheck) {
    auto& rot = ready();
    overdue(rot, 0);
    EXPECT_EQ(tones(), (std::vector<int>{300, 600, 300, 600}));
    for (const auto& e : pc->speaker.log()) EXPECT_EQ(e.durationMs, 300);
    // The azimuth has still not arrived, so the next check repeats its four tones ahead of the
    // four for elevation: 4 + 4 + 4 = 12 in the log.
    startMove(rot, 1);
    seconds(14);
    rot.supervisionCheck();
    EXPECT_EQ(tones(),
              (std::vector<int>{300, 600, 300, 600, 300, 600, 300, 600, 800, 1200, 800, 1200}));
}

TEST_F(Supervised, AzimuthLockStopsTheRotatorWhereItIs) {
    config.file.azLock = true;
    auto& rot = ready();
    overdue(rot, 0);
    unit.position[0] = 90;
    // Replaces the callback from ready(), so it has to come after it. Azimuth now answers only at
    // count 90, and the stop must find that count and leave it latched.
    unit.atTarget = [this](int ch, int t) { return ch == 1 || t == unit.position[ch]; };
    rot.antennaDecision();
    EXPECT_EQ(unit.latches.target[0], 90);
    EXPECT_EQ(at(14, 25, 31), "Suunta: Ohjaus SEIS            ");
    EXPECT_EQ(rot.azLockCount, 1);
}

TEST_F(Supervised, ElevationStopHoldsItsTextUntilF8) {
    config.file.elLock = true;
    auto& rot = ready();
    overdue(rot, 1);
    rot.antennaDecision();
    // Taken after the stop, so that any tone sounded in the rounds below shows up as a difference.
    const std::size_t alarms = tones().size();
    for (int i = 0; i < 3; ++i) {
        rot.antennaDecision();
        EXPECT_EQ(at(48, 25, 32), "Korkeus: Ohjaus SEIS            ");
        // Stopped is no longer overdue: the cycle is not held by the alarm.
        const std::int64_t before = clock.elapsedMs();
        rot.supervisionCheck();
        EXPECT_LT(clock.elapsedMs() - before, 100);
    }
    EXPECT_EQ(tones().size(), alarms);
    rot.releaseSupervision();
    rot.antennaDecision();
    EXPECT_NE(at(48, 25, 20), "Korkeus: Ohjaus SEIS");
}

// A turn time of 0 gives no allowance to exceed: even after an hour the axis is still moving and
// silent.
TEST_F(Supervised, NoTurnTimeNoSupervision) {
    config.azTurnHours = 0;
    auto& rot = ready();
    startMove(rot, 0);
    seconds(3600);
    rot.supervisionCheck();
    EXPECT_EQ(rot.azimuth.supervisionState, rotator::moving);
    EXPECT_TRUE(tones().empty());
}

TEST_F(Supervised, AMoveAcrossMidnightIsSecondsOld) {
    auto& rot = ready();
    // From 12:00 to 23:59:55 of the PC clock, which runs on UTC here.
    seconds(11 * 3600 + 59 * 60 + 55);
    startMove(rot, 0);
    // The clock is now at 00:00:05. A plain difference of the hours would be almost -24; the age
    // is 10 s, within the 12.2 s, and the 4 s below take it past them.
    seconds(10);
    rot.supervisionCheck();
    EXPECT_EQ(rot.azimuth.supervisionState, rotator::moving);
    EXPECT_TRUE(tones().empty());
    seconds(4);
    rot.supervisionCheck();
    EXPECT_EQ(rot.azimuth.supervisionState, rotator::overdue);
}

struct ElapsedCase {
    const char* name;
    double now;
    double start;
    double hours;
};

class Elapsed : public ::testing::TestWithParam<ElapsedCase> {};

// A difference beyond half a day is shifted by 24 hours: 0.01 - 23.99 = -23.98 becomes 0.02, and
// 23.98 becomes -0.02, so a clock set back gives a small negative age. 11.9 stays as it is.
TEST_P(Elapsed, IsTakenWithinTwelveHours) {
    EXPECT_NEAR(rotator::supervisionElapsedHours(GetParam().now, GetParam().start),
                GetParam().hours, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Table, Elapsed,
                         ::testing::Values(ElapsedCase{"sameHour", 10.5, 10.25, 0.25},
                                           ElapsedCase{"acrossMidnight", 0.01, 23.99, 0.02},
                                           ElapsedCase{"clockSetBack", 23.99, 0.01, -0.02},
                                           ElapsedCase{"almostHalfADay", 11.9, 0, 11.9}),
                         [](const auto& p) { return std::string(p.param.name); });

// The offset is subtracted from the PC's hour: 1 - 2 = -1 becomes 23, and 22 + 3 = 25 becomes 1.
// The second offset is set after rig() and still counts, so the rotator reads the fixture's config
// and not a copy.
TEST_F(RotatorTest, UtcHourWrapsOnceIntoTheDay) {
    config.file.clockOffsetHours = 2;
    auto& rot = rig();
    pc::DateTime t;
    t.hour = 1;
    EXPECT_EQ(rot.utcHourNow(t), 23);
    config.file.clockOffsetHours = -3;
    t.hour = 22;
    EXPECT_EQ(rot.utcHourNow(t), 1);
}

}  // namespace
}  // namespace rotatortest
