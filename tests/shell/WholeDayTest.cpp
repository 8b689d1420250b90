// A whole day of two-satellite tracking in test mode, the ISS and AO-91 of the
// shared element file over Helsinki: which satellite is followed after each
// search, its AOS against the data tool's pass table, and the next-satellite file.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "shell/CycleFixture.hpp"
#include "support/Command.hpp"

namespace {

using testing_shell::CycleTest;
using testing_shell::dayNumber;
using testsupport::commandOutput;

struct Pass {
    std::string satellite;
    double aos = 0;  // day number of 2018, 1.0 = 1 January 0 h UTC
    double los = 0;
};

struct Followed {
    std::string satellite;
    double aosTime = 0;
    double aosHhmm = 0;
    std::vector<std::string> markers;  // *.NXT in the directory
};

class WholeDayTest : public CycleTest {
  protected:
    std::vector<Pass> passes(const std::string& satellite) {
        std::string csv = commandOutput(
            std::string(ORBIKON_DATA_TOOL) + " passes --elements " + (dir / "RADAT.SAT").string() +
            " --satellite " + satellite +
            " --station 60.17,24.94,20 --start \"2018-01-21 10:00:00\"" + " --days 2 --csv");
        std::vector<Pass> out;
        std::istringstream lines(csv);
        std::string line;
        std::getline(lines, line);  // header
        while (std::getline(lines, line)) {
            std::vector<std::string> f;
            std::istringstream fields(line);
            for (std::string x; std::getline(fields, x, ',');) f.push_back(x);
            if (f.size() >= 4) out.push_back({satellite, dayNumber(f[0]), dayNumber(f[3])});
        }
        return out;
    }
};

TEST_F(WholeDayTest, TwoSatellitesAlternateForADayInTestMode) {
    writeStation({});
    const std::string elements =
        std::string(ORBIKON_SOURCE_DIR) + "/tests/tools/data/amateur-2018-01.tle";
    commandOutput(std::string(ORBIKON_DATA_TOOL) + " elements --dir " + dir.string() +
                  " --select ISS --select AO-91 " + elements + " 2>/dev/null");
    const auto iss = passes("ISS");
    const auto ao91 = passes("AO-91");
    ASSERT_GE(iss.size(), 4u);
    ASSERT_GE(ao91.size(), 4u);

    testModeStartKeys(59);
    keys("k1\r2\r");  // two satellites: ISS, then AO-91
    std::vector<Followed> followed;
    bool marksBefore = true;
    double start = 0;
    frontEnd.pumpLimit = 2'000'000'000;
    frontEnd.observe = [&](shell::Tracker& t, pc::Pump why) {
        const bool marks = t.passSearch.marksEnabled;
        // The pass after a search: the next-satellite file has just been written.
        if (!marksBefore && marks && why == pc::Pump::Poll && t.worldMap.mapScreenOn) {
            Followed f;
            f.satellite = t.state.currentSat.str();
            const auto& slot = t.passSearch.slots[t.state.currentSat == t.state.sat1Name ? 0 : 1];
            f.aosTime = slot.aosTime;
            f.aosHhmm = slot.aosHhmm;
            for (const auto& e : t.machine.files.find("*.NXT")) f.markers.push_back(e.name);
            followed.push_back(f);
            if (start == 0) start = t.timeKeeper.currentTime;
        }
        marksBefore = marks;
        if (start > 0 && marks && t.timeKeeper.currentTime > start + 1) throw pc::ProgramExit{77};
    };
    ASSERT_EQ(run({}), 77);
    ASSERT_GE(followed.size(), 8u);

    std::vector<std::string> sequence;
    for (const auto& f : followed) {
        SCOPED_TRACE(f.satellite + " AOS " + std::to_string(f.aosHhmm));
        ASSERT_EQ(f.markers.size(), 1u);
        EXPECT_EQ(f.markers[0], f.satellite + ".NXT");
        // The followed satellite's AOS is one of its passes in the tool's table,
        // to the minute; or, searched while up, a moment of one of them.
        const auto& table = f.satellite == "ISS" ? iss : ao91;
        bool found = false;
        for (const auto& p : table) {
            const bool sameMinute = std::abs(p.aos - f.aosTime) * 1440 < 1.0;
            const bool duringPass = f.aosTime >= p.aos && f.aosTime <= p.los;
            if (sameMinute || duringPass) found = true;
        }
        EXPECT_TRUE(found);
        if (sequence.empty() || sequence.back() != f.satellite) sequence.push_back(f.satellite);
    }
    // The expected order: the passes of both by AOS, satellite 1 first on a tie of
    // overlapping passes (it interrupts satellite 2 two minutes before its AOS).
    std::vector<Pass> all(iss);
    all.insert(all.end(), ao91.begin(), ao91.end());
    std::sort(all.begin(), all.end(), [](const Pass& a, const Pass& b) { return a.aos < b.aos; });
    std::vector<std::string> expected;
    const double end = followed.back().aosTime;
    for (const auto& p : all) {
        if (p.aos > end + 1e-6) break;
        if (expected.empty() || expected.back() != p.satellite) expected.push_back(p.satellite);
    }
    std::string got, want;
    for (const auto& s : sequence) got += s + " ";
    for (const auto& s : expected) want += s + " ";
    EXPECT_EQ(got, want);
    RecordProperty("sequence", got);
}

}  // namespace
