// The ten-day search limit on a real geostationary satellite, stepped as the
// cycle's search passes step it: a search that would never end now does.

#include <gtest/gtest.h>

#include <string>

#include "orbit/OrbitFixture.hpp"
#include "orbit/PassTable.hpp"
#include "shell/Alternation.hpp"

namespace {

using datafiles::PString;

// A geostationary set whose position along the arc is the mean anomaly.
datafiles::ElementRecord geostationary(double meanAnomalyDeg) {
    return orbit_test::record("GEO", {18, 20.5, 0.02, 0, 0.0002, 0, meanAnomalyDeg, 1.00272, 0, 0});
}

struct GeoSearch {
    orbit::PassTable t;
    shell::AlternationFlags flags;
    std::string param2;
    double elevation = 0;
    PString<13> sat1{"GEO"}, sat2;
    long steps = 0;

    // Set up over Helsinki at a mean anomaly that puts the satellite well up
    // (wantUp) or well down.
    explicit GeoSearch(bool wantUp) {
        for (double m = 0; m < 360; m += 10) {
            EXPECT_EQ(t.setUp(geostationary(m), orbit_test::helsinki(),
                              *pc::parseDateTime("2018-01-21 00:00:00")),
                      orbit::PassTableStatus::Ready);
            t.satellite.propagate(t.time);
            t.satellite.lookAngles();
            if (wantUp ? t.satellite.look.elevationExact > 10
                       : t.satellite.look.elevationExact < -10)
                return;
        }
        ADD_FAILURE() << "no mean anomaly puts it " << (wantUp ? "up" : "down");
    }

    // The search passes of the cycle, single mode, until the search is over.
    void run() {
        t.search.startPassSearch(t.time);
        while (steps < 100000) {
            t.time.applyTimeFloor();
            t.satellite.propagate(t.time);
            t.satellite.lookAngles();
            t.time.updateShownTime();
            elevation = orbit::roundedElevation(t.satellite.look.elevationExact);
            shell::AlternationState s{
                flags,  t.search, param2, elevation,          false,
                t.name, sat1,     sat2,   t.time.currentTime, t.satellite.elements.meanMotion};
            ++steps;
            if (!t.search.aosFound) {
                ASSERT_FALSE(shell::checkCutOff(s).endsSearch());
            }
            shell::AlternationEffects e = shell::checkSearchLimit(s);
            if (e.restoreSearchTime) {
                t.search.restoreTime(t.time);
                return;
            }
            if (e.finishAtLos) {
                t.search.finishAtLos(t.time, t.name, sat1);
                return;
            }
            if (t.search.passSearchStep(t.satellite, t.time, t.name, sat1, sat2) ==
                orbit::SearchStep::Finished)
                return;
        }
        FAIL() << "the search did not end";
    }
};

TEST(GeostationarySearch, AGeostationarySatelliteBelowTheHorizonEndsItsSearchAfterTenDays) {
    GeoSearch g(false);
    const double start = g.t.time.currentTime;
    g.run();
    const orbit::PassSlot& slot = g.t.search.slots[0];
    EXPECT_EQ(slot.aosHhmm, -1) << "its pass box reads as cut off";
    EXPECT_EQ(slot.aosTime, start + shell::searchLimitDays);
    EXPECT_EQ(g.t.time.currentTime, start) << "the time is put back";
    EXPECT_FALSE(g.t.search.marksEnabled);
    EXPECT_TRUE(g.t.search.aosFound && g.t.search.losFound);
    // Coarse steps of 1/100 orbit: about a thousand passes for ten days.
    EXPECT_NEAR(static_cast<double>(g.steps), 1003, 2);
}

TEST(GeostationarySearch, AGeostationarySatelliteInViewEndsItsSearchAsAtALosTenDaysOn) {
    GeoSearch g(true);
    const double start = g.t.time.currentTime;
    const double displayStartDay = g.t.time.displayStartDay;
    g.run();
    const orbit::PassSlot& slot = g.t.search.slots[0];
    EXPECT_EQ(slot.aosTime, start) << "up at the first step";
    EXPECT_GT(slot.losTime, start + shell::searchLimitDays);
    EXPECT_LT(slot.losTime, start + shell::searchLimitDays + 0.01);
    // 21 January plus ten days.
    EXPECT_EQ(g.t.search.losText.view().substr(0, 9), "LOS: UTC ");
    EXPECT_NE(g.t.search.losText.view().find("31.01"), std::string_view::npos)
        << g.t.search.losText.str();
    EXPECT_EQ(g.t.time.currentTime, start);
    EXPECT_EQ(g.t.time.displayStartDay, displayStartDay);
    EXPECT_TRUE(g.t.search.losFound);
}

}  // namespace
