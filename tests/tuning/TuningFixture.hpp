/*
 * Gives each test a tuning object that has already been started and is linked to members the test
 * can change. The constructor empties a directory, builds the machine over it, attaches one device
 * to the printer and serial port ranges, fills in config, satellite names and time, and only then
 * creates the tuning and calls startUp. A test then writes station files or sets state, runs a
 * step, and checks the recorded port writes or the display text. Anything written during startUp
 * is in the device's log before the test body begins.
 */
#pragma once
// A tuning subsystem on a virtual PC in a temporary station directory, with a
// device that records every port write and answers the UART's line status.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datafiles/FrequencyRecord.hpp"
#include "datafiles/Messages.hpp"
#include "datafiles/TrackerConfig.hpp"
#include "orbit/Doppler.hpp"
#include "orbit/PassSearch.hpp"
#include "orbit/Satellite.hpp"
#include "orbit/TimeKeeper.hpp"
#include "pc/Machine.hpp"
#include "support/NullFrontEnd.hpp"
#include "support/RecordFiles.hpp"
#include "support/TrackerConfigs.hpp"
#include "tuning/Tuning.hpp"

namespace testing_tuning {

struct PortWrite {
    std::uint16_t port = 0;
    std::uint8_t value = 0;
    std::int64_t atMs = 0;
    // The time is left out, so an expected {0x37A, 1} equals a recorded write of 1 to 0x37A at
    // whatever millisecond it came.
    friend bool operator==(const PortWrite& a, const PortWrite& b) {
        return a.port == b.port && a.value == b.value;
    }
};

class RecordingDevice final : public pc::PortDevice {
  public:
    explicit RecordingDevice(pc::Clock& c) : clock(c) {}
    std::uint8_t in8(std::uint16_t port) override {
        ++reads;
        // Each serial base is a multiple of 8, so offset 5 matches on all four: 0x3F8 + 5 = 0x3FD,
        // and 0x3FD & 7 = 5. The ports 0x378 to 0x37A give 0 to 2 and read as 0.
        return (port & 7) == 5 ? lineStatus : 0;
    }
    void out8(std::uint16_t port, std::uint8_t value) override {
        writes.push_back(PortWrite{port, value, clock.elapsedMs()});
    }
    std::vector<std::uint8_t> valuesAt(std::uint16_t port) const {
        std::vector<std::uint8_t> out;
        for (const auto& w : writes)
            if (w.port == port) out.push_back(w.value);
        return out;
    }
    pc::Clock& clock;
    std::vector<PortWrite> writes;
    std::uint8_t lineStatus = 0x60;  // transmitter empty
    int reads = 0;
};

// Stable CTest names for tables of cases with a name field.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    // GoogleTest accepts only letters, digits and underscores here and refuses duplicates, so the
    // name fields must keep to that.
    return info.param.name;
}

inline datafiles::FrequencyRecord entry(std::string_view name, double downlink, double rxStart,
                                        double offsetKHz = 0, bool fsk = false, double uplink = 0) {
    datafiles::FrequencyRecord r;
    r.satName.assign(name);
    r.fsk = fsk;
    r.uplinkMHz = uplink;
    r.downlinkMHz = downlink;
    r.rxStartMHz = rxStart;
    r.offsetKHz = offsetKHz;
    return r;
}

class TuningTest : public ::testing::Test {
  protected:
    TuningTest() {
        // The process id and test name keep tests running in parallel out of each other's
        // directories.
        dir = std::filesystem::temp_directory_path() /
              ("orbikon-tuning-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        machine = std::make_unique<pc::Machine>(clock, frontEnd, pc::FileSystem(dir));
        datafiles::TrackerConfig c = testsupport::pulseTuningConfig();
        c.mapColour = 2;
        config = datafiles::LoadedConfig::from(c);
        machine->ports.attach(0x378, 0x37A, device);
        // Eight registers for each base, as 0x3F8 to 0x3FF. One device serves them all, so writes
        // to different ports stay in one ordered log.
        for (std::uint16_t base : {std::uint16_t{0x3F8}, std::uint16_t{0x2F8}, std::uint16_t{0x3E8},
                                   std::uint16_t{0x2E8}})
            machine->ports.attach(base, static_cast<std::uint16_t>(base + 7), device);
        sat1.assign("AO-7");
        sat2.assign("FO-29");
        // Agrees with the noon at which the virtual clock starts.
        time.utHours = 12;
        time.currentTime = 21.5;
        tuning = std::make_unique<tuning::Tuning>(links(*machine));
        tuning->startUp();
    }
    ~TuningTest() override { std::filesystem::remove_all(dir); }

    void writeText(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete on
        // return.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // A FREQSAT.DTA of the given entries, the rest of the 21 empty.
    void writeList(std::vector<datafiles::FrequencyRecord> records, std::size_t count = 21) {
        // Two records with the default count gain 19 empty ones; a list longer than count is cut.
        records.resize(count);
        writeText("FREQSAT.DTA", testsupport::recordBytes(records));
    }
    // The values are matched by position, so their order must follow TuningLinks. The machine is a
    // parameter, the rest is the fixture's own state.
    tuning::TuningLinks links(pc::Machine& m) {
        return tuning::TuningLinks{
            m,        config,         messages,     satellite,    time,       passSearch, doppler,
            testStep, antennaControl, rotatorImage, minElevation, currentSat, sat1,       sat2};
    }
    // Config changes after construction: the tuning reads it by reference.
    void setPulseBeep(bool on) { config.file.pulseBeep = on; }
    // Columns count from 1: col 1 reads from offset 0, so col must be at least 1. Fewer than n
    // characters come back when the row ends first.
    std::string at(int col, int row, std::size_t n) const {
        return std::string(
            machine->display.rowText(row).substr(static_cast<std::size_t>(col - 1), n));
    }
    std::vector<std::uint8_t> controlWrites() const { return device.valuesAt(0x37A); }
    // Sets the tuned model and feeds a target through a range that does not change,
    // so the Doppler-corrected frequency is the down-link plus the offset.
    void stepTowards(double downlink, double offsetMHz = 0) {
        tuning->downlinkFrequency = downlink;
        tuning->frequencyOffset = offsetMHz;
        tuning->prevRange = 2000;
        // The earlier sample lies 0.002 hours, or 7.2 seconds, back, so time has passed while the
        // range stayed at 2000.
        tuning->prevRangeTime = time.utHours - 0.002;
        tuning->tuningStep(2000, 1.0, sat1);
    }

    std::filesystem::path dir;
    // Declared before device, whose initialiser binds a reference to it.
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00"), 0};
    testsupport::NullFrontEnd frontEnd;
    std::unique_ptr<pc::Machine> machine;
    RecordingDevice device{clock};
    datafiles::LoadedConfig config;
    datafiles::MessageLines messages{1, 2, 3};
    orbit::Satellite satellite;
    orbit::TimeKeeper time;
    orbit::PassSearch passSearch;
    orbit::Doppler doppler;
    int testStep = 0;
    double minElevation = 0;
    bool antennaControl = false;
    std::uint8_t rotatorImage = 0x0C;
    datafiles::PString<13> currentSat, sat1, sat2;
    // Declared last, so it is destroyed before the members it is linked to.
    std::unique_ptr<tuning::Tuning> tuning;
};

}  // namespace testing_tuning
