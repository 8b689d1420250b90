// A search that would never end: a geostationary satellite in view never sets,
// one below the horizon never rises. Both searches end 10 days on, and tracking
// goes on in real time with every key working.

#include <gtest/gtest.h>

#include "shell/CycleFixture.hpp"

namespace {

using testing_shell::CycleTest;
namespace scan = pc::scan;

constexpr double geostationary = 1.00273791;  // revolutions per day

class SearchLimitCycleTest : public CycleTest {
  protected:
    // Chooses the one satellite, presses F5 in the second tracking pass after the
    // search and stops at the choice that follows.
    int trackThenF5(const datafiles::ElementRecord& satellite) {
        writeStation({satellite});
        keys("e1\r");
        frontEnd.steps.push_back({[&](shell::Tracker& t) { return tracking(t); },
                                  [&](pc::Machine&) {
                                      searchStart = tracked->passSearch.savedTime;
                                      trackedAt = tracked->timeKeeper.currentTime;
                                      slot = tracked->passSearch.slots[0];
                                      for (int r = 1; r <= 25; ++r) screen.push_back(row(r));
                                  }});
        whenKey([&](shell::Tracker& t) { return atPoll2(t); }, scan::F5);
        return run();
    }
    double searchStart = 0;
    double trackedAt = 0;
    orbit::PassSlot slot;  // satellite 1's pass values when tracking resumed
    std::vector<std::string> screen;
};

TEST_F(SearchLimitCycleTest, SatelliteThatNeverSetsEndsItsSearchAtTheLimit) {
    EXPECT_EQ(trackThenF5(testing_shell::circularElements("GEO", geostationary, 144)), 124);
    ASSERT_FALSE(screen.empty());
    // Up from the first step: the AOS is the search's start; the LOS is the limit.
    EXPECT_NEAR(slot.aosTime, searchStart, 1e-6);
    EXPECT_GT(slot.losTime, searchStart + 10);
    EXPECT_LT(slot.losTime, searchStart + 10.01);
    EXPECT_EQ(tracked->passSearch.losText.str(), "LOS: UTC 1001 31.01.");
    // The running time was put back, and tracking goes on from it.
    EXPECT_LT(trackedAt - searchStart, 0.001);
    EXPECT_GE(screen[1].find("asemasta"), 0u);
    // F5 works again: the single-satellite choice on the map screen.
    EXPECT_EQ(row(3), "Valitaan satelliitti * no (tai kierratys 0) ?");
    EXPECT_TRUE(std::filesystem::exists(dir / "GEO.NXT"));
}

TEST_F(SearchLimitCycleTest, SatelliteThatNeverRisesIsCutOffAtTheLimit) {
    EXPECT_EQ(trackThenF5(testing_shell::circularElements("GEO", geostationary, 299)), 124);
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(slot.aosHhmm, -1);
    EXPECT_NEAR(slot.aosTime, searchStart + 10, 1e-9);
    EXPECT_LT(trackedAt - searchStart, 0.001);
    // Box 1: ten days to the placeholder AOS, and no pass.
    EXPECT_EQ(screen[13], "     1. 240.00 hh.mm");
    EXPECT_EQ(screen[14], "        El < 0");
    // No search runs any more: "QRX !" is gone.
    EXPECT_EQ(screen[0].find("QRX"), std::string::npos) << screen[0];
    EXPECT_EQ(row(3), "Valitaan satelliitti * no (tai kierratys 0) ?");
    EXPECT_TRUE(std::filesystem::exists(dir / "GEO.NXT"));
}

}  // namespace
