// The pass search: its steps, thresholds and slots on scripted elevations, and
// its invariants over many passes of real element sets.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "OrbitFixture.hpp"
#include "orbit/PassSearch.hpp"
#include "orbit/PassTable.hpp"
#include "reference/ReferenceElements.hpp"

namespace {

using namespace orbit_test;
using datafiles::PString;

pc::DateTime utc(const char* text) {
    return *pc::parseDateTime(text);
}

// Steps the search over a scripted series of exact elevations, as the cycle
// would with propagate and lookAngles in between.
struct Scripted {
    orbit::Satellite sat;
    orbit::TimeKeeper time;
    orbit::PassSearch search;
    PString<13> current{"SAT-A"}, sat1{"SAT-A"}, sat2{"SAT-B"};
    std::vector<double> stepTimes;

    explicit Scripted(double meanMotion = 14.4) {
        sat.elements.meanMotion = meanMotion;
        time.currentTime = 123.5;
        time.displayStartDay = 123;
        time.displayDay = 3;
        time.displayMonth = 5;
        time.displayYear2 = 18;
        search.maxElevation = -100;
        search.startPassSearch(time);
    }
    orbit::SearchStep step(double elevation) {
        sat.look.elevationExact = elevation;
        time.updateShownTime();
        stepTimes.push_back(time.currentTime);
        return search.passSearchStep(sat, time, current, sat1, sat2);
    }
    // Runs the elevations; true when the last one finished the search.
    bool run(const std::vector<double>& elevations) {
        orbit::SearchStep s = orbit::SearchStep::Continue;
        for (double e : elevations) s = step(e);
        return s == orbit::SearchStep::Finished;
    }
};

TEST(PassSearchSteps, FineAndCoarseStepsOfAHundredMinuteOrbit) {
    Scripted s(14.4);
    s.run({-10, -3, -2.9});
    EXPECT_NEAR((s.stepTimes[1] - s.stepTimes[0]) * 86400, 60, 1e-6);  // coarse below -3
    EXPECT_NEAR((s.stepTimes[2] - s.stepTimes[1]) * 86400, 60, 1e-6);  // -3 itself is coarse
    EXPECT_NEAR((s.time.currentTime - s.stepTimes[2]) * 86400, 12, 1e-6);
}

TEST(PassSearchSteps, RecordsAosMaximumAndLos) {
    Scripted s;
    ASSERT_TRUE(s.run({-10, -5, -2, -0.31, -0.29, 2, 8, 12, 11.5, 11.5, 6, 0, -0.05, -0.1}));
    const orbit::PassSlot& slot = s.search.slots[0];
    EXPECT_EQ(slot.aosTime, s.stepTimes[4]);  // first step above -0.3
    EXPECT_EQ(s.search.riseMarker, -0.29);
    EXPECT_EQ(slot.maxElevation, 12);             // the last step before the fall
    EXPECT_EQ(s.search.maxTime, s.stepTimes[8]);  // the first falling step
    EXPECT_EQ(s.stepTimes[8], s.stepTimes[9]);    // recognising the maximum takes no time
    EXPECT_EQ(slot.losTime, s.stepTimes[13]);     // -0.1 ends the pass
    EXPECT_TRUE(s.search.losFound);
    EXPECT_TRUE(s.search.aosFound);
    // The time is put back.
    EXPECT_EQ(s.time.currentTime, 123.5);
    EXPECT_EQ(s.time.displayStartDay, 123);
    EXPECT_EQ(s.time.displayDay, 3);
    EXPECT_EQ(s.time.displayMonth, 5);
    EXPECT_EQ(s.time.displayYear2, 18);
    EXPECT_TRUE(s.search.aosText.view().starts_with("AOS: UTC "));
    EXPECT_TRUE(s.search.maxText.view().starts_with("El--> 12 UTC "));
    EXPECT_TRUE(s.search.losText.view().ends_with(" 03.05."));
}

TEST(PassSearchSteps, TextsCarryTheSimulatedTime) {
    Scripted s;
    s.time.currentTime = 123 + 12.5 / 24;
    s.search.startPassSearch(s.time);
    s.run({-0.2});
    EXPECT_EQ(s.search.aosText.str(), "AOS: UTC 1230 03.05.");
    EXPECT_EQ(s.search.slots[0].aosHhmm, 1230);
}

TEST(PassSearchSteps, PassLengthInWholeMinutes) {
    Scripted s;
    s.time.currentTime = 123.5;
    s.run({-0.2, 5, 4});
    s.time.currentTime = 123.5104;
    ASSERT_TRUE(s.run({-0.2}));
    EXPECT_EQ(s.search.slots[0].passMinutes.str(), " 15");  // 14.976 minutes
}

TEST(PassSearchSteps, GrazingRiseIsForgottenAndTheNextPassKeepsItsOwnAos) {
    Scripted s;
    // A rise to -0.2 that falls back to -0.3, then the real pass.
    ASSERT_TRUE(s.run({-5, -0.2, -0.15, -0.3, -4, -8, -2, -0.25, 3, 9, 7, -0.1}));
    EXPECT_EQ(s.search.slots[0].aosTime, s.stepTimes[7]);
    EXPECT_EQ(s.search.slots[0].maxElevation, 9);
}

TEST(PassSearchSteps, GrazingRiseLeavesTheAosOfBeforeTheSearchUntilTheNextRise) {
    Scripted s;
    s.search.slots[0].aosTime = 120.25;
    s.search.slots[0].aosHhmm = 600;
    s.search.aosText.assign("AOS: UTC 0600 30.04.");
    s.search.startPassSearch(s.time);
    s.time.currentTime = 123 + 12.5 / 24;
    s.run({-5, -0.2, -0.15});
    EXPECT_EQ(s.search.slots[0].aosHhmm, 1231);  // the rise as it is seen
    s.run({-0.3, -4});
    EXPECT_EQ(s.search.slots[0].aosTime, 120.25);
    EXPECT_EQ(s.search.slots[0].aosHhmm, 600);
    EXPECT_EQ(s.search.aosText.str(), "AOS: UTC 0600 30.04.");
    EXPECT_EQ(s.search.slots[1].aosTime, 1.0);  // the other slot untouched
}

TEST(PassSearchSteps, RiseThatStaysAboveTheThresholdKeepsItsAos) {
    Scripted s;
    // Below 0 for a while but never back to -0.3: the first AOS stands.
    ASSERT_TRUE(s.run({-5, -0.2, -0.29, -0.1, 3, 2, -0.2}));
    EXPECT_EQ(s.search.slots[0].aosTime, s.stepTimes[1]);
}

TEST(PassSearchSteps, MaximumBelowZeroDoesNotEndTheAosPhase) {
    Scripted s;
    s.run({-0.2, -0.1, -0.15, -0.2});
    EXPECT_FALSE(s.search.aosFound);
}

TEST(PassSearchSteps, StartedInViewTheFirstStepIsTheAos) {
    Scripted s;  // maxElevation is -100 after a satellite change
    ASSERT_TRUE(s.run({20, 18, 5, -0.2}));
    EXPECT_EQ(s.search.slots[0].aosTime, 123.5);
    EXPECT_EQ(s.search.slots[0].maxElevation, 20);
}

TEST(PassSearchSteps, SlotsFollowTheNames) {
    Scripted s;
    s.current = s.sat2;
    ASSERT_TRUE(s.run({-0.2, 4, 3, -0.2}));
    EXPECT_EQ(s.search.slots[1].maxElevation, 4);
    EXPECT_EQ(s.search.slots[0].aosTime, 1.0);  // untouched
    // A name that is neither: times go to slot 2, the maximum nowhere.
    Scripted t;
    t.current = PString<13>("OTHER");
    ASSERT_TRUE(t.run({-0.2, 6, 5, -0.2}));
    EXPECT_EQ(t.search.slots[1].maxElevation, 0);
    EXPECT_EQ(t.search.slots[1].losTime, t.stepTimes[3]);
}

// --- real element sets, many passes ---

struct PassSet {
    const char* name;
    double latDeg, lonDeg;
    double days;
    double longestMinutes;  // a pass swallowed with a false AOS would be longer
};

class PassInvariants : public ::testing::TestWithParam<PassSet> {};

struct Step {
    double time;
    double elevation;
    bool losPhase;
    double orbitNumber;
};

TEST_P(PassInvariants, HoldForEveryPass) {
    const PassSet& p = GetParam();
    orbit::PassTable table;  // for the set-up at the start time only
    ASSERT_EQ(table.setUp(referenceRecord(p.name), station(p.latDeg, p.lonDeg, 0),
                          utc("2018-01-21 00:00:00")),
              orbit::PassTableStatus::Ready);
    orbit::Satellite& sat = table.satellite;
    orbit::TimeKeeper& time = table.time;
    orbit::PassSearch& search = table.search;
    const PString<13> name("SAT");
    const double fine = 0.002 / sat.elements.meanMotion;
    const double end = table.startTime + p.days;

    int passes = 0;
    double previousLos = 0;
    std::vector<Step> steps;
    while (time.currentTime < end) {
        // One search, every step recorded.
        steps.clear();
        search.startPassSearch(time);
        orbit::SearchStep result = orbit::SearchStep::Continue;
        while (result == orbit::SearchStep::Continue) {
            time.applyTimeFloor();
            sat.propagate(time);
            sat.lookAngles();
            time.updateShownTime();
            steps.push_back({time.currentTime, sat.look.elevationExact, search.aosFound,
                             sat.orbit.orbitNumber});
            result = search.passSearchStep(sat, time, name, name, name);
            ASSERT_LT(steps.size(), 20000u);
        }
        const orbit::PassSlot& slot = search.slots[0];
        ++passes;
        // The step at which the maximum was recognised, and the one before it.
        std::size_t m = 0;
        while (steps[m].losPhase == false &&
               !(steps[m].time == search.maxTime && m > 0 &&
                 steps[m].elevation < steps[m - 1].elevation && steps[m].elevation >= 0))
            ++m;
        ASSERT_LT(m, steps.size());
        std::size_t a = m - 1;
        while (a > 0 && steps[a - 1].elevation > -0.3) --a;
        if (a > 0 || steps[0].elevation <= -0.3) {
            EXPECT_EQ(slot.aosTime, steps[a].time) << "AOS is the first step above -0.3";
        }
        EXPECT_EQ(slot.maxElevation, steps[m - 1].elevation);
        EXPECT_GE(slot.maxElevation, 0);
        // The maximum of the pass, within the revolution: the node and perigee move on
        // when the next one begins, which may shift the track by a step.
        for (std::size_t k = m; k < steps.size(); ++k) {
            if (steps[k].orbitNumber == steps[m - 1].orbitNumber) {
                EXPECT_LE(steps[k].elevation, slot.maxElevation);
            }
        }
        const Step& los = steps.back();
        EXPECT_EQ(slot.losTime, los.time);
        EXPECT_LE(los.elevation, -0.1);
        for (std::size_t k = m; k + 1 < steps.size(); ++k) EXPECT_GT(steps[k].elevation, -0.1);
        EXPECT_GT(slot.losTime, slot.aosTime);
        EXPECT_GT(search.maxTime, slot.aosTime);
        EXPECT_LT(search.maxTime, slot.losTime);
        EXPECT_GT(slot.aosTime, previousLos);
        // A grazing approach taken for the AOS would stretch the pass by revolutions.
        EXPECT_LT((slot.losTime - slot.aosTime) * 1440, p.longestMinutes);
        EXPECT_NEAR(std::stod(slot.passMinutes.str()), (slot.losTime - slot.aosTime) * 1440, 0.5);
        previousLos = slot.losTime;
        // The next search starts once the rounded elevation is below 0.
        time.currentTime = slot.losTime;
        do {
            time.currentTime += fine;
            time.applyTimeFloor();
            sat.propagate(time);
            sat.lookAngles();
        } while (sat.look.elevation >= 0);
    }
    EXPECT_GT(passes, 3);
}

INSTANTIATE_TEST_SUITE_P(
    RealSets, PassInvariants,
    // Each set holds grazing approaches (above -0.3 degrees, never reaching 0)
    // before a real pass: AO-7 over Helsinki on 25 January, the ISS near Tokyo on
    // 23 January and over London on 28 January.
    ::testing::Values(PassSet{"ISS", 60.17, 24.94, 10, 12}, PassSet{"AO-7", 60.17, 24.94, 6, 30},
                      PassSet{"AO-91", 60.17, 24.94, 5, 20}, PassSet{"ISS", -40, -175, 5, 12},
                      PassSet{"ISS", 35, 139, 4, 12}, PassSet{"ISS", 51.5, 0, 10, 12},
                      PassSet{"MOLNIYA 1-53", 60.17, 24.94, 10, 1000}),
    [](const ::testing::TestParamInfo<PassSet>& p) {
        std::string n = std::string(p.param.name) + "_" + std::to_string(p.index);
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST(PassTable, ChainsLikeTheCycleAndStartsInsideAPass) {
    orbit::PassTable table;
    // 20:45 UTC on 21 January 2018: the ISS is up over Helsinki.
    ASSERT_EQ(table.setUp(referenceRecord("ISS"), helsinki(), utc("2018-01-21 20:45:00")),
              orbit::PassTableStatus::Ready);
    std::vector<orbit::PassPrediction> passes;
    table.predict(1, passes);
    ASSERT_GE(passes.size(), 2u);
    EXPECT_EQ(passes[0].aosTime, table.startTime);
    EXPECT_GT(passes[1].aosTime, passes[0].losTime + 0.03);  // about one revolution later
}

TEST(PassTable, StartsAtTheShownStartDayInTheLastSecondsOfADay) {
    // 26 s before midnight the shown date already counts from the next day, and
    // the first step of the search, as the cycle's, is raised to it.
    orbit::PassTable table;
    for (double m = 0; m < 360; m += 10) {
        // A geostationary set; its place along the arc is the mean anomaly.
        ASSERT_EQ(table.setUp(record("GEO", {18, 20.5, 0.02, 0, 0.0002, 0, m, 1.00272, 0, 0}),
                              helsinki(), utc("2018-01-21 23:59:50")),
                  orbit::PassTableStatus::Ready);
        table.satellite.propagate(table.time);
        table.satellite.lookAngles();
        if (table.satellite.look.elevationExact > 10) break;
    }
    ASSERT_GT(table.satellite.look.elevationExact, 10);
    const double startDay = table.time.displayStartDay;
    ASSERT_GT(startDay, table.startTime);
    std::vector<orbit::PassPrediction> passes;
    EXPECT_EQ(table.predict(0.1, passes), orbit::PassTableStatus::StillInView);
    EXPECT_EQ(table.search.slots[0].aosTime, startDay);
}

TEST(PassTable, ShownTimeOnDemandRecordsWhatEveryStepWould) {
    // The table brings the shown time up only where the search records a time; what
    // it records is what a search updating it at every step (as the cycle does)
    // records, across midnights and at starts in a day's last half hour too.
    for (const char* start :
         {"2018-01-21 00:00:00", "2018-01-22 23:35:00", "2018-01-24 23:59:50"}) {
        for (double days = 0.1; days < 3; days += 0.1) {
            orbit::PassTable lazy;
            orbit::PassTable stepped;
            ASSERT_EQ(lazy.setUp(referenceRecord("ISS"), helsinki(), utc(start)),
                      orbit::PassTableStatus::Ready);
            ASSERT_EQ(stepped.setUp(referenceRecord("ISS"), helsinki(), utc(start)),
                      orbit::PassTableStatus::Ready);
            stepped.search.shownTimeOnDemand = false;
            std::vector<orbit::PassPrediction> a;
            std::vector<orbit::PassPrediction> b;
            ASSERT_EQ(lazy.predict(days, a), stepped.predict(days, b));
            ASSERT_EQ(a.size(), b.size()) << start << " " << days;
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].aosTime, b[i].aosTime);
                EXPECT_EQ(a[i].maxTime, b[i].maxTime);
                EXPECT_EQ(a[i].losTime, b[i].losTime);
                EXPECT_EQ(a[i].passMinutes.view(), b[i].passMinutes.view());
            }
            const std::string at = std::string(start) + " + " + std::to_string(days) + " days";
            EXPECT_EQ(lazy.search.aosText.view(), stepped.search.aosText.view()) << at;
            EXPECT_EQ(lazy.search.maxText.view(), stepped.search.maxText.view()) << at;
            EXPECT_EQ(lazy.search.losText.view(), stepped.search.losText.view()) << at;
            EXPECT_EQ(lazy.search.slots[0].aosHhmm, stepped.search.slots[0].aosHhmm) << at;
            EXPECT_EQ(lazy.time.displayStartDay, stepped.time.displayStartDay) << at;
            EXPECT_EQ(lazy.time.displayDay, stepped.time.displayDay) << at;
            EXPECT_EQ(lazy.time.displayMonth, stepped.time.displayMonth) << at;
        }
    }
}

TEST(PassTable, CsvLines) {
    orbit::PassTable table;
    ASSERT_EQ(table.setUp(referenceRecord("AO-7"), helsinki(), utc("2018-01-21 00:00:00")),
              orbit::PassTableStatus::Ready);
    std::vector<orbit::PassPrediction> passes;
    table.predict(1, passes);
    ASSERT_FALSE(passes.empty());
    // The azimuths come after the older columns, so that older readers go on working.
    EXPECT_STREQ(orbit::PassTable::csvHeader,
                 "aos_utc,max_utc,max_el,los_utc,minutes,aos_az,los_az");
    const std::regex line(R"(2018-01-2\dT\d\d:\d\d:\d\dZ,2018-01-2\dT\d\d:\d\d:\d\dZ,\d+\.\d,)"
                          R"(2018-01-2\dT\d\d:\d\d:\d\dZ,\d+,\d+,\d+)");
    for (const auto& p : passes)
        EXPECT_TRUE(std::regex_match(table.csvLine(p), line)) << table.csvLine(p);
}

TEST(PassTable, AzimuthsAreThoseAtAosAndLos) {
    orbit::PassTable table;
    ASSERT_EQ(table.setUp(referenceRecord("ISS"), helsinki(), utc("2018-01-21 12:00:00")),
              orbit::PassTableStatus::Ready);
    std::vector<orbit::PassPrediction> passes;
    table.predict(1, passes);
    ASSERT_GE(passes.size(), 3u);
    for (const auto& p : passes) {
        for (auto [when, azimuth] :
             {std::pair{p.aosTime, p.aosAzimuth}, {p.losTime, p.losAzimuth}}) {
            table.time.currentTime = when;
            table.satellite.propagate(table.time);
            table.satellite.lookAngles();
            EXPECT_EQ(azimuth, table.satellite.look.azimuth) << when;
        }
        EXPECT_NE(p.aosAzimuth, p.losAzimuth);
    }
}

// A table's search steps leave out only what the screens show: the range, the
// look angles and the held orientation are the tracker's own, to the bit, over
// revolutions of round and very elliptic orbits and through the new ones.
TEST(PassTable, SearchStepsComputeWhatTheTrackerDoes) {
    for (const char* name : {"ISS", "AO-7", "AO-91", "MOLNIYA 1-53"}) {
        orbit::PassTable tracker;
        ASSERT_EQ(tracker.setUp(referenceRecord(name), helsinki(), utc("2018-01-21 00:00:00")),
                  orbit::PassTableStatus::Ready);
        orbit::PassTable table = tracker;
        for (int k = 0; k < 3000; ++k) {
            const double t = tracker.startTime + k * 0.00137;
            tracker.time.currentTime = table.time.currentTime = t;
            tracker.satellite.propagate(tracker.time);
            tracker.satellite.lookAngles();
            table.satellite.propagateForSearch(table.time);
            table.satellite.lookAngles();
            const orbit::OrbitState& a = tracker.satellite.orbit;
            const orbit::OrbitState& b = table.satellite.orbit;
            ASSERT_EQ(a.orbitNumber, b.orbitNumber) << name << " " << t;
            ASSERT_EQ(a.axisP.x, b.axisP.x) << name << " " << t;
            ASSERT_EQ(a.rangeX, b.rangeX) << name << " " << t;
            ASSERT_EQ(a.rangeY, b.rangeY) << name << " " << t;
            ASSERT_EQ(a.rangeZ, b.rangeZ) << name << " " << t;
            ASSERT_EQ(tracker.satellite.look.elevationExact, table.satellite.look.elevationExact)
                << name << " " << t;
            ASSERT_EQ(tracker.satellite.look.azimuth, table.satellite.look.azimuth)
                << name << " " << t;
        }
    }
}

TEST(PassTable, UtcToTheNearestSecond) {
    orbit::PassTable table;
    ASSERT_EQ(table.setUp(referenceRecord("ISS"), helsinki(), utc("2018-01-21 00:00:00")),
              orbit::PassTableStatus::Ready);
    EXPECT_EQ(orbit::formatUtc(table.toUtc(21.5 + 0.4 / 86400), true), "2018-01-21T12:00:00Z");
    EXPECT_EQ(orbit::formatUtc(table.toUtc(21.5 + 0.6 / 86400), true), "2018-01-21T12:00:01Z");
    EXPECT_EQ(orbit::formatUtc(table.toUtc(32.0), false), "2018-02-01 00:00:00");
}

// The digits are set in place within the fields' widths; wider values are
// written as printf writes them, widened rather than cut.
TEST(PassTable, UtcFieldsPastTheirWidths) {
    const auto at = [](int year, int second) {
        pc::DateTime t;
        t.year = year;
        t.month = 12;
        t.day = 31;
        t.hour = 23;
        t.minute = 59;
        t.second = second;
        return t;
    };
    EXPECT_EQ(orbit::formatUtc(at(999, 7), true), "0999-12-31T23:59:07Z");
    EXPECT_EQ(orbit::formatUtc(at(9999, 59), false), "9999-12-31 23:59:59");
    EXPECT_EQ(orbit::formatUtc(at(10000, 0), true), "10000-12-31T23:59:00Z");
    EXPECT_EQ(orbit::formatUtc(at(-1, 0), false), "-001-12-31 23:59:00");
    EXPECT_EQ(orbit::formatUtc(at(2018, 100), false), "2018-12-31 23:59:100");
}

TEST(PassTable, RefusesAStartBeforeTheEpochAndSetsWithoutOrbit) {
    orbit::PassTable table;
    EXPECT_EQ(table.setUp(referenceRecord("ISS"), helsinki(), utc("2018-01-20 00:00:00")),
              orbit::PassTableStatus::BeforeEpoch);
    EXPECT_EQ(
        table.setUp(record("BAD", Elements{.epochDay = 1, .eccentricity = 1.2, .meanMotion = 2}),
                    helsinki(), utc("2018-01-21 00:00:00")),
        orbit::PassTableStatus::NoOrbit);
}

TEST(PassTable, ASatelliteThatNeverRisesEndsTheSpan) {
    // A geostationary-like orbit over the far side of the Earth.
    orbit::PassTable table;
    ASSERT_EQ(table.setUp(record("GEO", Elements{.epochDay = 1, .meanMotion = 1.0027}),
                          station(60, 180, 0), utc("2018-01-21 00:00:00")),
              orbit::PassTableStatus::Ready);
    std::vector<orbit::PassPrediction> passes;
    EXPECT_EQ(table.predict(3, passes), orbit::PassTableStatus::Ready);
    EXPECT_TRUE(passes.empty());
}

}  // namespace
