#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "remote/StatusJson.hpp"
#include "remote/UpcomingPasses.hpp"
#include "shell/CycleFixture.hpp"
#include "support/Command.hpp"

namespace {

// 2018-01-21 12:00:00 UTC.
constexpr double noon = 1516536000;

datafiles::Station helsinki() {
    datafiles::Station s;
    s.setLocation("Helsinki", 60.17, 24.94, 20);
    return s;
}

std::string runTool(const std::string& args) {
    return testsupport::commandOutput(std::string(ORBIKON_DATA_TOOL) + " " + args + " 2>/dev/null");
}

class UpcomingPassesTest : public testing_shell::CycleTest {};

// The list's passes of each satellite are the data tool's for the same day, as
// both chain the tracker's own searches; the tool's search starts at noon, the
// list's three hours earlier, so each AOS and LOS may lie a fine search step
// apart.
TEST_F(UpcomingPassesTest, PassesAreTheDataToolsForTheSameDay) {
    const std::vector<datafiles::ElementRecord> records = {orbit_test::referenceRecord("ISS"),
                                                           orbit_test::referenceRecord("AO-91")};
    writeStation(records);
    const auto list = remote::computePassList(records, helsinki(), noon, {"ISS"}, "ISS");
    const auto j = nlohmann::json::parse(remote::passListJson(list));
    EXPECT_EQ(j["from"], "2018-01-21T12:00:00Z");
    EXPECT_EQ(j["to"], "2018-01-22T12:00:00Z");
    std::string previous;
    for (const auto& p : j["passes"]) {
        EXPECT_GE(p["aos"].get<std::string>(), previous) << "sorted by AOS";
        previous = p["aos"];
        EXPECT_EQ(p["tracked"].get<bool>(), p["satellite"] == "ISS");
    }
    for (const std::string name : {"ISS", "AO-91"}) {
        const std::string csv =
            runTool("passes --elements " + (dir / "RADAT.SAT").string() + " --satellite " + name +
                    " --zoz --start \"2018-01-21 12:00:00\" --days 1 --csv");
        std::istringstream lines(csv);
        std::string line;
        std::getline(lines, line);  // the header
        std::vector<std::pair<std::string, std::string>> tool;
        while (std::getline(lines, line))
            tool.emplace_back(line.substr(0, 20), line.substr(line.find(',', 42) + 1, 20));
        std::vector<std::pair<std::string, std::string>> ours;
        for (const auto& p : j["passes"])
            if (p["satellite"] == name) ours.emplace_back(p["aos"], p["los"]);
        ASSERT_FALSE(tool.empty()) << csv;
        ASSERT_EQ(ours.size(), tool.size()) << name;
        const auto seconds = [](const std::string& iso) {
            return std::stoi(iso.substr(11, 2)) * 3600 + std::stoi(iso.substr(14, 2)) * 60 +
                   std::stoi(iso.substr(17, 2)) + (iso.substr(8, 2) == "22" ? 86400 : 0);
        };
        const double step = 0.002 / (name == "ISS" ? records[0] : records[1]).meanMotion * 86400;
        for (std::size_t i = 0; i < tool.size(); ++i) {
            EXPECT_NEAR(seconds(ours[i].first), seconds(tool[i].first), step) << name << " " << i;
            EXPECT_NEAR(seconds(ours[i].second), seconds(tool[i].second), step) << name << " " << i;
        }
    }
    // The track runs from the tracked satellite's first pass's AOS to its LOS.
    const auto& track = j["track"];
    ASSERT_FALSE(track.is_null());
    EXPECT_EQ(track["satellite"], "ISS");
    const auto& points = track["points"];
    ASSERT_GT(points.size(), 10u);
    const auto first = std::find_if(j["passes"].begin(), j["passes"].end(),
                                    [](const auto& p) { return p["satellite"] == "ISS"; });
    EXPECT_EQ(points[0]["time"], (*first)["aos"]);
    EXPECT_EQ(points[points.size() - 1]["time"], (*first)["los"]);
    double highest = -90;
    for (const auto& p : points) highest = std::max(highest, p["elevation"].get<double>());
    EXPECT_NEAR(highest, (*first)["maxElevation"].get<double>(), 1.0);
}

// A pass under way at the list's time is in it, from its AOS; one over is not.
TEST(UpcomingPasses, APassUnderWayIsListedFromItsAos) {
    const std::vector<datafiles::ElementRecord> records = {orbit_test::referenceRecord("ISS")};
    const auto day = remote::computePassList(records, helsinki(), noon, {}, "");
    ASSERT_FALSE(day.passes.empty());
    const auto& p = day.passes.front();
    const double midPass = (p.aos + p.los) / 2;
    const auto during = remote::computePassList(records, helsinki(), midPass, {}, "ISS");
    ASSERT_FALSE(during.passes.empty());
    EXPECT_NEAR(during.passes.front().aos, p.aos, 60);
    EXPECT_EQ(during.trackSatellite, "ISS");
    const auto after = remote::computePassList(records, helsinki(), p.los + 60, {}, "");
    ASSERT_FALSE(after.passes.empty());
    EXPECT_GT(after.passes.front().aos, p.los);
}

// A name twice counts once, by its last record; a set with no orbit is told.
TEST(UpcomingPasses, DuplicatesAndUnusableSetsAreNamed) {
    auto broken = orbit_test::referenceRecord("AO-91");
    broken.eccentricity = 1.5;
    auto older = orbit_test::referenceRecord("ISS");
    older.meanAnomaly += 90;
    const auto list = remote::computePassList({older, broken, orbit_test::referenceRecord("ISS")},
                                              helsinki(), noon, {}, "");
    const auto again =
        remote::computePassList({orbit_test::referenceRecord("ISS")}, helsinki(), noon, {}, "");
    ASSERT_EQ(list.passes.size(), again.passes.size());
    for (std::size_t i = 0; i < list.passes.size(); ++i)
        EXPECT_EQ(list.passes[i].aos, again.passes[i].aos);
    ASSERT_EQ(list.skipped.size(), 1u);
    EXPECT_EQ(list.skipped[0].satellite, "AO-91");
    EXPECT_EQ(list.skipped[0].why, "no orbit");
}

// The worker makes the list at the start, on a new set-up or satellite, at the
// tracked satellite's LOS and after ten minutes of station time; not otherwise.
TEST(UpcomingPasses, MadeAgainWhenItIsDue) {
    remote::Snapshot s;
    s.pass = 1;
    s.utc = noon;
    s.satellite.bytes[0] = 'I';
    s.satellite.length = 1;
    s.elevation = 10;
    remote::PassListBasis b;
    EXPECT_FALSE(remote::passListDue(b, s, 0)) << "no element sets yet";
    EXPECT_TRUE(remote::passListDue(b, s, 1)) << "the first";
    b = {true, 1, noon, s.satellite, true};
    EXPECT_FALSE(remote::passListDue(b, s, 1));
    s.utc = noon + 599;
    EXPECT_FALSE(remote::passListDue(b, s, 1));
    s.elevation = -1;
    EXPECT_TRUE(remote::passListDue(b, s, 1)) << "the LOS";
    b = {true, 1, noon, s.satellite, false};
    EXPECT_FALSE(remote::passListDue(b, s, 1));
    EXPECT_TRUE(remote::passListDue(b, s, 2)) << "a new set-up";
    s.utc = noon + 600;
    EXPECT_TRUE(remote::passListDue(b, s, 1)) << "ten minutes";
    s.utc = noon - 1;
    EXPECT_TRUE(remote::passListDue(b, s, 1)) << "the clock set back";
    s.utc = noon;
    s.satellite.bytes[0] = 'A';
    EXPECT_TRUE(remote::passListDue(b, s, 1)) << "another satellite";
}

}  // namespace
