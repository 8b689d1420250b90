/*
 * Gives start-up tests a simulated PC that runs on a virtual clock and works in a fresh temporary
 * directory. A test writes its data files there, queues keys, runs the program on machine() and
 * reads the screen back with row() and attrAt(). Files can be written before the machine exists,
 * but keys(), row() and attrAt() create it, with the VGA adapter if no other was asked for first.
 * Both parallel ports lead to one simulated station, which shares the machine's clock.
 */
#pragma once
// A virtual PC in a temporary station directory for start-up tests: keys are
// queued beforehand, and a wait for a key with none left ends the run (code 124).

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datafiles/AzCalibrationRecord.hpp"
#include "datafiles/ElCalibrationRecord.hpp"
#include "datafiles/ElementRecord.hpp"
#include "datafiles/MapRecord.hpp"
#include "datafiles/ModeScheduleRecord.hpp"
#include "datafiles/StationRecord.hpp"
#include "datafiles/TrackerConfig.hpp"
#include "platform/Cp437.hpp"
#include "platform/Machine.hpp"
#include "platform/ParallelPort.hpp"
#include "platform/sim/SimStation.hpp"

namespace testing_shell {

// Turns an unanswered wait into the end of the run, since a blocked test would not return. The
// exception unwinds to the caller of the program, which can tell 124, still waiting, from the
// program's own exit codes.
class QueuedKeys final : public platform::FrontEnd {
public:
    void pump(platform::Machine& m, platform::Pump why) override {
        if (why != platform::Pump::KeyWait) return;
        // A key typed only once the program waits, so that no earlier poll takes it.
        if (f10AtWait) {
            // Cleared before the push, so F10 is given once: if the program waits again after
            // taking it, the run ends with 124.
            f10AtWait = false;
            m.keyboard.pushExtended(platform::scan::F10);
            return;
        }
        throw platform::ProgramExit{124};
    }
    bool f10AtWait = false;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep runs apart. The name of a parameterised test holds a
        // slash, as in Name/0, so the path can be two levels deep and needs create_directories.
        dir = std::filesystem::temp_directory_path() /
              ("orbikon-shell-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    platform::Machine& machine(platform::Adapter adapter = platform::Adapter::Vga) {
        // The first call fixes the adapter; later calls return the same machine whatever they ask
        // for. A test of another adapter must therefore call this before keys() or row().
        if (!pc) {
            pc = std::make_unique<platform::Machine>(clock, frontEnd, platform::FileSystem(dir), adapter);
            // The simulated station answers on either port address, so the
            // start-up's rotator check passes at once.
            lpt1.attachTo(pc->ports);
            lpt2.attachTo(pc->ports);
        }
        return *pc;
    }
    void writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void writeConfig(const datafiles::TrackerConfig& c) {
        auto b = c.encode();
        writeFile("TRCFG.DTA", std::vector<std::uint8_t>(b.begin(), b.end()));
    }
    template <typename Record>
    void writeRecords(const std::string& name, const std::vector<Record>& records) {
        // Records are joined in order with no header between them, so a record's index in the
        // vector is its place in the file.
        std::vector<std::uint8_t> bytes;
        for (const auto& r : records) {
            auto b = r.encode();
            bytes.insert(bytes.end(), b.begin(), b.end());
        }
        writeFile(name, bytes);
    }
    // The data files the start-up reads besides TRCFG.DTA: one satellite, two
    // stations, station 1 taken without asking, a one-run map.
    void writeStationFiles() {
        // Only the first of the 49 records is filled; the others keep their default values.
        std::vector<datafiles::ElementRecord> elements(49);
        elements[0].name.assign("ISS");
        elements[0].epochYear = 18;
        elements[0].epochDay = 20.5;
        elements[0].inclination = 51.6;
        elements[0].meanMotion = 15.54;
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
        datafiles::MapRun run;
        run.row = 40;
        run.xStart = 300;
        run.xEnd = 340;
        writeRecords("KARPISTE.DTA", std::vector<datafiles::MapRun>{run});
        datafiles::AzCalibrationRecord az;
        az.azCountLow = 10;
        az.azCountHigh = 250;
        az.azCountsPerDeg = 0.6;
        az.azRefDeg = 180;
        writeRecords("ANTACTRL.DTA", std::vector<datafiles::AzCalibrationRecord>{az});
        datafiles::ElCalibrationRecord el;
        el.elCountZero = 20;
        el.elCountsPerDeg = 2;
        el.elMaxDeg = 90;
        writeRecords("ANTECTRL.DTA", std::vector<datafiles::ElCalibrationRecord>{el});
    }
    void keys(std::string_view utf8) {
        // In CP437 each character is one byte and so one key, which UTF-8 would not give for
        // letters such as ä.
        for (char c : platform::utf8ToCp437(utf8)) machine().keyboard.push(static_cast<std::uint8_t>(c));
    }
    // Screen row as UTF-8, trailing blanks removed.
    std::string row(int r) {
        // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is
        // an empty string.
        std::string s = platform::cp437ToUtf8(machine().display.rowText(r));
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    int attrAt(int col, int r) { return machine().display.cell(col, r).attr; }

    std::filesystem::path dir;
    platform::VirtualClock clock{*platform::parseDateTime("2018-01-21 12:00:00")};
    QueuedKeys frontEnd;
    platform::sim::SimStation station{clock, platform::sim::SimSettings{}};
    platform::ParallelPort lpt1{platform::lpt::base1, station};
    platform::ParallelPort lpt2{platform::lpt::base2, station};
    // Declared last and so destroyed first, while the clock, front end and ports it was built with
    // still exist.
    std::unique_ptr<platform::Machine> pc;
};

}  // namespace testing_shell
