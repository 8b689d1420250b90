#pragma once
// The fixture of tests that run the tracker's own code on a virtual PC: a fresh
// station directory, scripted keys, the virtual clock at 2018-01-21 12:00:00 and
// the data files written from the record encoders.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Cp437.hpp"
#include "datafiles/AzCalibrationRecord.hpp"
#include "datafiles/ElCalibrationRecord.hpp"
#include "datafiles/ElementRecord.hpp"
#include "datafiles/MapRecord.hpp"
#include "datafiles/ModeScheduleRecord.hpp"
#include "datafiles/StationRecord.hpp"
#include "datafiles/TrackerConfig.hpp"
#include "devices/sim/SimStation.hpp"
#include "pc/Machine.hpp"
#include "pc/ParallelPort.hpp"
#include "support/ScriptedKeys.hpp"
#include "support/StationDir.hpp"

namespace testsupport {

class StationTest : public ::testing::Test {
  protected:
    // The virtual PC, made at the first call; disk may be set before it.
    pc::Machine& machine(pc::Adapter adapter = pc::Adapter::Vga) {
        if (!pc) {
            pc = std::make_unique<pc::Machine>(clock, frontEnd, pc::FileSystem(dir, disk), adapter);
            // The simulated station answers on either port address, so the
            // start-up's rotator check passes at once.
            lpt1.attachTo(pc->ports);
            lpt2.attachTo(pc->ports);
        }
        return *pc;
    }
    void writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        dir.write(name, bytes);
    }
    void writeConfig(const datafiles::TrackerConfig& c) {
        dir.writeRecords(std::string(datafiles::TrackerConfig::fileName), std::vector{c});
    }
    template <typename Record>
    void writeRecords(const std::string& name, const std::vector<Record>& records) {
        dir.writeRecords(name, records);
    }
    // The data files the start-up reads besides TRCFG.DTA: one satellite, two
    // stations, station 1 taken without asking, a one-run map, rotator calibration.
    void writeStationFiles() {
        std::vector<datafiles::ElementRecord> elements(datafiles::ElementRecord::fileRecords);
        elements[0].name.assign("ISS");
        elements[0].epochYear = 18;
        elements[0].epochDay = 20.5;
        elements[0].inclination = 51.6;
        elements[0].meanMotion = 15.54;
        writeRecords(std::string(datafiles::ElementRecord::fileName), elements);
        std::vector<datafiles::StationRecord> stations(datafiles::StationRecord::fileRecords);
        stations[0].name.assign("Helsinki");
        stations[0].latitude = 60.17;
        stations[0].longitude = 24.94;
        stations[0].height = 20;
        stations[1].name.assign("Turku");
        writeRecords(std::string(datafiles::StationRecord::fileName), stations);
        std::vector<datafiles::ModeScheduleRecord> modes(
            datafiles::ModeScheduleRecord::fileRecords);
        modes[0].autoStation = 1;
        writeRecords(std::string(datafiles::ModeScheduleRecord::fileName), modes);
        datafiles::MapRun run;
        run.row = 40;
        run.xStart = 300;
        run.xEnd = 340;
        writeRecords(std::string(datafiles::MapRun::fileName), std::vector<datafiles::MapRun>{run});
        datafiles::AzCalibrationRecord az;
        az.azCountLow = 10;
        az.azCountHigh = 250;
        az.azCountsPerDeg = 0.6;
        az.azRefDeg = 180;
        writeRecords(std::string(datafiles::AzCalibrationRecord::fileName),
                     std::vector<datafiles::AzCalibrationRecord>{az});
        datafiles::ElCalibrationRecord el;
        el.elCountZero = 20;
        el.elCountsPerDeg = 2;
        el.elMaxDeg = 90;
        writeRecords(std::string(datafiles::ElCalibrationRecord::fileName),
                     std::vector<datafiles::ElCalibrationRecord>{el});
    }
    // Keys straight into the keyboard queue, ahead of the scripted ones.
    void keys(std::string_view utf8) {
        for (char c : base::utf8ToCp437(utf8))
            machine().keyboard.push(static_cast<std::uint8_t>(c));
    }
    // Screen row as UTF-8, trailing blanks removed.
    std::string row(int r) {
        std::string s = base::cp437ToUtf8(machine().display.rowText(r));
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    int attrAt(int col, int r) { return machine().display.cell(col, r).attr; }

    StationDir dir;
    std::shared_ptr<pc::FileBackend> disk = pc::diskFiles();
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00")};
    ScriptedKeys frontEnd;
    devices::sim::SimStation station{clock, devices::sim::SimSettings{}};
    pc::ParallelPort lpt1{pc::lpt::base1, station};
    pc::ParallelPort lpt2{pc::lpt::base2, station};
    std::unique_ptr<pc::Machine> pc;
};

}  // namespace testsupport
