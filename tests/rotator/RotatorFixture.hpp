#pragma once
// A virtual PC with the rotator subsystem on a parallel port whose lines a test
// controls: every register access is recorded, and the unit's status lines come
// from a small model of the control unit (or from the simulated station).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Cp437.hpp"
#include "datafiles/AzCalibrationRecord.hpp"
#include "datafiles/ElCalibrationRecord.hpp"
#include "datafiles/Messages.hpp"
#include "devices/RotatorControlUnit.hpp"
#include "map/WorldMap.hpp"
#include "orbit/Satellite.hpp"
#include "pc/Machine.hpp"
#include "pc/ParallelPort.hpp"
#include "rotator/Rotator.hpp"

namespace rotatortest {

using namespace base::literals;

struct Access {
    char kind;  // 'D' data write, 'C' control write, 'c' control read, 'S' status read
    int value;
    friend bool operator==(const Access&, const Access&) = default;
};

// The unit as far as the tests need it: two latches, and status lines from
// callbacks of the selected channel and its latched target.
class ScriptedUnit final : public pc::ParallelLines {
  public:
    void writeData(std::uint8_t v) override {
        log.push_back({'D', v});
        latches.data = v;
    }
    std::uint8_t readStatus() override {
        log.push_back({'S', 0});
        const int ch = latches.selected();
        const int t = latches.target[static_cast<std::size_t>(ch)];
        return devices::ControlUnitLatches::status(unitOn, atTarget(ch, t), manual[ch]);
    }
    std::uint8_t readControl() override {
        log.push_back({'c', latches.control});
        return latches.control;
    }
    void writeControl(std::uint8_t v) override {
        log.push_back({'C', v});
        latches.writeControl(v);
    }
    std::size_t writes() const {
        std::size_t n = 0;
        for (const auto& a : log) n += a.kind == 'D' || a.kind == 'C';
        return n;
    }

    devices::ControlUnitLatches latches;
    bool unitOn = true;
    bool manual[2] = {false, false};
    // Default: a rotator standing at count position[ch].
    int position[2] = {100, 50};
    std::function<bool(int channel, int target)> atTarget = [this](int ch, int t) {
        return t == position[ch];
    };
    std::vector<Access> log;
};

// The calibration examples: azimuth 10..250 counts, 0.6 per degree, 180 degrees
// at the low end, guard band 2; elevation 20 at 0 degrees, 2 per degree.
inline datafiles::AzCalibrationRecord exampleAz() {
    datafiles::AzCalibrationRecord r;
    r.azCountLow = 10;
    r.azCountHigh = 250;
    r.azCountsPerDeg = 0.6;
    r.azRefDeg = 180;
    r.azEndMargin = 2;
    return r;
}
inline datafiles::ElCalibrationRecord exampleEl() {
    datafiles::ElCalibrationRecord r;
    r.elControlMinDeg = 5;
    r.elMaxDeg = 90;
    r.elCountZero = 20;
    r.elCountsPerDeg = 2;
    return r;
}

// Keys are queued beforehand; a wait for a key with none left ends the run.
class QueuedKeys final : public pc::FrontEnd {
  public:
    void pump(pc::Machine&, pc::Pump why) override {
        if (why == pc::Pump::KeyWait) throw pc::ProgramExit{124};
        // A loop that only waits is ended after this many delays.
        if (why == pc::Pump::Delay && delaysLeft > 0 && --delaysLeft == 0)
            throw pc::ProgramExit{125};
    }
    int delaysLeft = 0;
};

class RotatorTest : public ::testing::Test {
  public:
    RotatorTest() {
        static int serial = 0;
        dir = std::filesystem::temp_directory_path() /
              ("orbikon-rotator-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        config.file.lptNumber = 1;
        config.file.antennaThreshold = 5;
        config.azTurnHours = 0.025;
        config.elTurnHours = 0.025;
        config.lptDataPort = 0x378;
        config.lptStatusPort = 0x379;
        config.lptControlPort = 0x37A;
        messages.setRows(1, 2, 3);
    }
    ~RotatorTest() override { std::filesystem::remove_all(dir); }

    // The machine and the subsystem on the given lines (the scripted unit by default).
    rotator::Rotator& rig(pc::ParallelLines* lines = nullptr) {
        pc = std::make_unique<pc::Machine>(clock, frontEnd, pc::FileSystem(dir));
        port = std::make_unique<pc::ParallelPort>(0x378, lines ? *lines : unit);
        port->attachTo(pc->ports);
        pc->display.openGraphics();  // the tracking cycle runs on the map screen
        worldMap = std::make_unique<map::WorldMap>(*pc, marksEnabled);
        worldMap->setGraphics(pc::Adapter::Vga, 2);
        r = std::make_unique<rotator::Rotator>(*pc, config, messages, satellite, *worldMap);
        r->calibration = rotator::Calibration::from(exampleAz(), exampleEl());
        r->controlMinElevation = r->controlMinElevationBase = 5;
        return *r;
    }
    // Antenna control on, both axes automatic, the first commands given.
    rotator::Rotator& tracking(double azimuth, double elevation) {
        auto& rot = rig();
        rot.antennaControl = true;
        look(azimuth, elevation);
        rot.resetForNewSatellite();
        rot.antennaDecision();  // the manual checks find both axes automatic
        rot.antennaDecision();
        return rot;
    }
    void look(double azimuth, double elevation) {
        satellite.look.azimuth = azimuth;
        satellite.look.elevation = elevation;
    }
    std::string at(int column, int row, std::size_t length) const {
        std::string s;
        for (std::size_t i = 0; i < length; ++i)
            s += static_cast<char>(pc->display.cell(column + static_cast<int>(i), row).ch);
        return s;
    }
    std::vector<int> tones() const {
        std::vector<int> hz;
        for (const auto& e : pc->speaker.log()) hz.push_back(e.frequencyHz);
        return hz;
    }
    void type(std::string_view keys) {
        for (char c : keys) pc->keyboard.push(static_cast<std::uint8_t>(c));
    }
    template <typename Record>
    void writeRecord(const std::string& name, const Record& rec, std::size_t keep = Record::size) {
        auto b = rec.encode();
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(keep));
    }

    std::filesystem::path dir;
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00"), 1};
    QueuedKeys frontEnd;
    datafiles::LoadedConfig config;
    datafiles::MessageLines messages;
    orbit::Satellite satellite;
    ScriptedUnit unit;
    std::unique_ptr<pc::Machine> pc;
    std::unique_ptr<pc::ParallelPort> port;
    bool marksEnabled = true;  // the pass search's flag
    std::unique_ptr<map::WorldMap> worldMap;
    std::unique_ptr<rotator::Rotator> r;
};

}  // namespace rotatortest
