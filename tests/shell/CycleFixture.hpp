#pragma once
// A tracker on a virtual PC in a temporary Helsinki station, for tests of the
// satellite choice and the tracking cycle: element sets given as records, keys
// queued beforehand or typed when a condition on the tracker first holds, and an
// observer called at every look the program takes outside.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Cp437.hpp"
#include "datafiles/ElementRecord.hpp"
#include "datafiles/MapRecord.hpp"
#include "datafiles/ModeScheduleRecord.hpp"
#include "datafiles/PairRecord.hpp"
#include "datafiles/StationRecord.hpp"
#include "orbit/reference/ReferenceElements.hpp"
#include "pc/Machine.hpp"
#include "pc/ParallelPort.hpp"
#include "shell/Tracker.hpp"
#include "support/RecordFiles.hpp"
#include "support/TrackerConfigs.hpp"

namespace testing_shell {

// "2018-01-21T19:06:01Z" as a day number of 2018.
inline double dayNumber(const std::string& iso) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%dZ", &y, &mo, &d, &h, &mi, &s);
    static constexpr int before[] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    return before[mo] + d + (h + (mi + s / 60.0) / 60.0) / 24.0;
}

// A satellite in a circular equatorial orbit of the given mean motion, named and
// placed by its mean anomaly at the epoch (20 January 2018, 0 h UTC).
inline datafiles::ElementRecord circularElements(const std::string& name, double meanMotion,
                                                 double meanAnomaly, double inclination = 0.05) {
    datafiles::ElementRecord r;
    r.name.assign(name);
    r.epochYear = 18;
    r.epochDay = 20.0;
    r.inclination = inclination;
    r.meanAnomaly = meanAnomaly;
    r.meanMotion = meanMotion;
    return r;
}

class CycleFrontEnd final : public pc::FrontEnd {
  public:
    struct Step {
        std::function<bool(shell::Tracker&)> when;
        std::function<void(pc::Machine&)> act;
    };
    void pump(pc::Machine& machine, pc::Pump why) override {
        lastPump = why;
        if (why == pc::Pump::ClockRead) pollsSinceClock = 0;
        if (why == pc::Pump::Poll) ++pollsSinceClock;
        if (tracker) {
            // No rotators here: the start-up check is answered with F2, going on
            // without antenna control; keys typed ahead wait for what follows it.
            if (tracker->rotator.startupPhase && !checkAnswered && inRotatorCheck(machine)) {
                while (!machine.keyboard.empty()) heldKeys.push_back(machine.keyboard.pop());
                machine.keyboard.pushExtended(pc::scan::F2);
                checkAnswered = true;
            } else if (!tracker->rotator.startupPhase && !heldKeys.empty()) {
                for (std::uint8_t k : heldKeys) machine.keyboard.push(k);
                heldKeys.clear();
            }
            if (observe) observe(*tracker, why);
            while (!steps.empty() && steps.front().when(*tracker)) {
                Step s = std::move(steps.front());
                steps.pop_front();
                s.act(machine);
            }
        }
        if (++pumps > pumpLimit) throw pc::ProgramExit{125};
        if (why == pc::Pump::KeyWait && machine.keyboard.empty()) throw pc::ProgramExit{124};
    }
    static bool inRotatorCheck(pc::Machine& machine) {
        for (int r = 1; r <= 25; ++r)
            if (machine.display.rowText(r).find("Ei antennien ohjausta <F2>") != std::string::npos)
                return true;
        return false;
    }
    shell::Tracker* tracker = nullptr;
    bool checkAnswered = false;
    std::vector<std::uint8_t> heldKeys;
    pc::Pump lastPump = pc::Pump::Poll;
    int pollsSinceClock = 0;
    std::deque<Step> steps;
    std::function<void(shell::Tracker&, pc::Pump)> observe;
    long pumps = 0;
    long pumpLimit = 200'000'000;
};

class CycleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("orbikon-cycle-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    template <typename Record>
    void writeRecords(const std::string& name, const std::vector<Record>& records) {
        testsupport::writeRecords(dir / name, records);
    }
    // The station's files: configuration, the element sets given, Helsinki taken
    // without asking, a small map.
    void writeStation(std::vector<datafiles::ElementRecord> elements) {
        writeRecords("TRCFG.DTA", std::vector{testsupport::stationConfig()});
        elements.resize(datafiles::ElementFile::recordCount);
        writeRecords("RADAT.SAT", elements);
        std::vector<datafiles::StationRecord> stations(6);
        stations[0].name.assign("Helsinki");
        stations[0].latitude = 60.17;
        stations[0].longitude = 24.94;
        stations[0].height = 20;
        stations[1].name.assign("Turku");
        writeRecords("ZOZ.DTA", stations);
        std::vector<datafiles::ModeScheduleRecord> modes(7);
        modes[0].autoStation = 1;
        writeRecords("MODESAT.DTA", modes);
        std::vector<datafiles::MapRun> runs;
        for (int row = 40; row < 60; ++row) {
            datafiles::MapRun run;
            run.row = static_cast<std::int16_t>(row);
            run.xStart = 300;
            run.xEnd = 360;
            runs.push_back(run);
        }
        writeRecords("KARPISTE.DTA", runs);
    }
    void writePairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
        std::vector<datafiles::PairRecord> records(pairs.size());
        for (std::size_t n = 0; n < pairs.size(); ++n) {
            records[n].pairNo = static_cast<std::int16_t>(n);
            records[n].pairName1.assign(pairs[n].first);
            records[n].pairName2.assign(pairs[n].second);
        }
        writeRecords("SATSEL.DTA", records);
    }

    pc::Machine& machine() {
        if (!pc) {
            pc = std::make_unique<pc::Machine>(clock, frontEnd, pc::FileSystem(dir), adapter);
            lpt.attachTo(pc->ports);
        }
        return *pc;
    }
    shell::Tracker& tracker(std::vector<std::string> words = {"s"}) {
        if (!tracked) {
            tracked = std::make_unique<shell::Tracker>(machine(), shell::takeParameters(words),
                                                       texts::Catalogue(language));
            frontEnd.tracker = tracked.get();
        }
        return *tracked;
    }
    void keys(std::string_view utf8) {
        for (char c : base::utf8ToCp437(utf8))
            machine().keyboard.push(static_cast<std::uint8_t>(c));
    }
    void functionKey(std::uint8_t scanCode) { machine().keyboard.pushExtended(scanCode); }
    // Keys typed when the condition first holds at a look outside.
    void when(std::function<bool(shell::Tracker&)> condition, std::string utf8) {
        frontEnd.steps.push_back({std::move(condition), [utf8](pc::Machine& m) {
                                      for (char c : base::utf8ToCp437(utf8))
                                          m.keyboard.push(static_cast<std::uint8_t>(c));
                                  }});
    }
    void whenKey(std::function<bool(shell::Tracker&)> condition, std::uint8_t scanCode) {
        frontEnd.steps.push_back({std::move(condition), [scanCode](pc::Machine& m) {
                                      m.keyboard.pushExtended(scanCode);
                                  }});
    }
    // The full start-up up to the satellite choice, in test mode with the step.
    void testModeStartKeys(int testStep) { keys("kk" + std::to_string(testStep) + "\r "); }
    // Runs the tracker from its start-up; the exit code.
    int run(std::vector<std::string> words = {"s"}) {
        auto& t = tracker(std::move(words));
        try {
            t.runStartup();
        } catch (const pc::ProgramExit& e) {
            return e.code;
        }
        return -1;
    }
    // Screen row as UTF-8, trailing blanks removed.
    std::string row(int r) {
        std::string s = base::cp437ToUtf8(machine().display.rowText(r));
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    std::string text(int col, int r, std::size_t length) {
        return base::cp437ToUtf8(
            machine().display.rowText(r).substr(static_cast<std::size_t>(col - 1), length));
    }
    // The clock read of a tracking pass after a finished search.
    bool tracking(const shell::Tracker& t) const {
        return frontEnd.lastPump == pc::Pump::ClockRead && t.worldMap.mapScreenOn &&
               t.passSearch.marksEnabled && t.passSearch.losFound;
    }
    // The second key poll of a tracking pass after a finished search: a key typed
    // now is read by it.
    bool atPoll2(const shell::Tracker& t) const {
        return frontEnd.lastPump == pc::Pump::Poll && frontEnd.pollsSinceClock == 2 &&
               t.worldMap.mapScreenOn && t.passSearch.marksEnabled && t.passSearch.losFound;
    }
    static bool searching(const shell::Tracker& t) {
        return t.worldMap.mapScreenOn && !t.passSearch.marksEnabled && !t.passSearch.losFound;
    }

    std::filesystem::path dir;
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00")};
    CycleFrontEnd frontEnd;
    pc::UnconnectedLines nothingConnected;
    pc::ParallelPort lpt{pc::lpt::base1, nothingConnected};
    pc::Adapter adapter = pc::Adapter::Vga;
    std::unique_ptr<pc::Machine> pc;
    std::unique_ptr<shell::Tracker> tracked;
    texts::Language language = texts::Language::Finnish;  // of the tracker made next
};

}  // namespace testing_shell
