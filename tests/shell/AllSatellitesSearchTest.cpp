// Every satellite of the shared element file, tracked alone from the same start:
// the tracking cycle's first search finds the pass the data tool's pass table
// finds from that moment, and only a satellite without a pass within ten days
// meets the search limit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "datafiles/ElementRecord.hpp"
#include "shell/CycleFixture.hpp"
#include "support/Command.hpp"

namespace {

using testing_shell::CycleTest;
using testing_shell::dayNumber;
using testsupport::commandOutput;

// The day number of 2018 as the tool's start text, to the second.
std::string startText(double day) {
    // The table gives the days before each month, counted from index 1. Day 52 passes 31 but not
    // 59, so it is February 21; day 31 is not greater than 31 and stays in January.
    static constexpr int before[] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    int whole = static_cast<int>(std::floor(day));
    int month = 1;
    while (month < 12 && whole > before[month + 1]) ++month;
    // Rounded rather than cut, so a fraction just under a whole second is not written one second
    // early. Half a day gives 43200, written 12:00:00.
    const long seconds = std::lround((day - whole) * 86400);
    char text[40];
    std::snprintf(text, sizeof text, "2018-%02d-%02d %02ld:%02ld:%02ld", month,
                  whole - before[month], seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

struct Catalogued {
    std::string number;
};

// Each satellite takes three lines, a name and two element lines, and a group cut short at the end
// is dropped. The number is characters 3 to 7 of the first element line, kept as text for the
// tool's command line. A file that does not open gives an empty list.
std::vector<Catalogued> sharedSatellites(const std::string& file) {
    std::ifstream in(file);
    std::vector<Catalogued> out;
    std::string name, line1, line2;
    while (std::getline(in, name) && std::getline(in, line1) && std::getline(in, line2))
        out.push_back({line1.substr(2, 5)});
    return out;
}

class AllSatellitesSearchTest : public CycleTest {};

TEST_F(AllSatellitesSearchTest, FirstSearchFindsTheToolsFirstPass) {
    const std::string elements =
        std::string(ORBIKON_SOURCE_DIR) + "/tests/tools/data/amateur-2018-01.tle";
    const auto satellites = sharedSatellites(elements);
    // Without this an unreadable element file would leave the loop below with nothing to do, and
    // the test would pass.
    ASSERT_GT(satellites.size(), 100u);
    // The station files come first with blank element records; the tool then fills RADAT.SAT for
    // each group in turn.
    writeStation({});
    const std::string tool = ORBIKON_DATA_TOOL;
    int limited = 0;
    // Satellites go in groups of 40, so that each one's place in its group, counted from 1, is the
    // number typed in the tracker's list. The last group may be shorter.
    for (std::size_t first = 0; first < satellites.size(); first += 40) {
        const std::size_t last = std::min(first + 40, satellites.size());
        std::string select;
        for (std::size_t i = first; i < last; ++i) select += " --select " + satellites[i].number;
        commandOutput(tool + " elements --dir " + dir.string() + select + " " + elements +
                      " 2>/dev/null");
        // The tracker lists each by the name the tool stored for it.
        std::ifstream radat(dir / "RADAT.SAT", std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(radat)),
                                std::istreambuf_iterator<char>());
        // The size is checked before the record pointers below are formed, since they index into
        // these bytes without a check of their own.
        ASSERT_EQ(bytes.size(),
                  datafiles::ElementRecord::fileRecords * datafiles::ElementRecord::size);
        for (std::size_t i = first; i < last; ++i) {
            const char* record = bytes.data() + (i - first) * datafiles::ElementRecord::size;
            // The first byte of a record is the length of the name and the text follows it. The
            // cast keeps a length above 127 from turning negative.
            const std::string name =
                std::string(record + 1, static_cast<unsigned char>(record[0])).substr(0, 13);
            SCOPED_TRACE(name);
            // Clock, front end, machine and tracker are made anew for each satellite, so no search
            // inherits time or state from the one before.
            pc::VirtualClock runClock(*pc::parseDateTime("2018-01-21 12:00:00"));
            testing_shell::CycleFrontEnd fe;
            pc::Machine m(runClock, fe, pc::FileSystem(dir));
            lpt.attachTo(m.ports);
            // The satellite's number in the list; "e" also answers an attitude question.
            for (char c : "e" + std::to_string(i - first + 1) + "\re")
                m.keyboard.push(static_cast<std::uint8_t>(c));
            shell::Tracker t(m, shell::takeParameters({"s"}));
            fe.tracker = &t;
            // The run stops at the first clock read after a finished search by throwing out of the
            // front end. Code 77 differs from the 124 and 125 the front end throws for an empty
            // keyboard and for too many pumps, so the check on the code tells a finished search
            // from a stuck one.
            fe.steps.push_back({[&fe](shell::Tracker& tr) {
                                    return fe.lastPump == pc::Pump::ClockRead &&
                                           tr.passSearch.marksEnabled && tr.passSearch.losFound;
                                },
                                [](pc::Machine&) { throw pc::ProgramExit{77}; }});
            int code = 0;
            try {
                t.runStartup();
            } catch (const pc::ProgramExit& e) {
                code = e.code;
            }
            ASSERT_EQ(code, 77);
            ASSERT_EQ(t.state.currentSat.str(), name);
            const auto& slot = t.passSearch.slots[0];
            // The tool is started from the moment the tracker's own search began, not from noon,
            // because the start-up takes clock time too.
            const double start = t.passSearch.savedTime;
            std::string csv =
                commandOutput(tool + " passes --elements " + (dir / "RADAT.SAT").string() +
                              " --satellite \"" + name + "\" --station 60.17,24.94,20" +
                              " --start \"" + startText(start) + "\" --days 10 --csv 2>/dev/null");
            std::istringstream lines(csv);
            std::string line;
            std::getline(lines, line);  // header
            if (!std::getline(lines, line) || line.empty()) {
                // No pass within ten days: the search limit.
                EXPECT_EQ(slot.aosHhmm, -1);
                ++limited;
                continue;
            }
            const double toolAos = dayNumber(line.substr(0, line.find(',')));
            // The tolerance is 0.002 of a revolution in days, plus two seconds. At 15 revolutions
            // a day that is about 11.5 s + 2 s; a slower satellite gets a wider one.
            const double step = 0.002 / t.satellite.elements.meanMotion;
            EXPECT_NEAR(slot.aosTime, toolAos, step + 2.0 / 86400);
            EXPECT_GT(slot.aosHhmm, -1);
        }
    }
    RecordProperty("limited", limited);
}

}  // namespace
