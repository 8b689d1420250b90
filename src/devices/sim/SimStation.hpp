#pragma once
// The simulated station behind the parallel port: the rotator control unit with
// its two target latches and two rotators that turn towards them at a steady
// speed, the unit's on switch, a manual switch per channel, and a jam for tests.
// Opened by shell/ParallelDevice.cpp for --parallel sim; headless script lines
// operate it.

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <vector>

#include "devices/RotatorControlUnit.hpp"
#include "pc/Clock.hpp"

namespace devices::sim {

struct SimSettings {
    double azTurnSeconds = 60;          // a full azimuth turn
    double elTurnSeconds = 30;          // the elevation travel of 90 degrees
    const CountScale* scale = nullptr;  // none: a turn is the 256 counts of the latch
    double azParkCount = 0;             // where the rotators stand at start
    double elParkCount = 0;
    bool unitOn = true;  // the unit's switch at start
};

class SimStation final : public pc::ParallelLines {
  public:
    SimStation(const pc::Clock& clock, const SimSettings& settings);
    SimStation(const SimStation&) = delete;
    SimStation& operator=(const SimStation&) = delete;

    void writeData(std::uint8_t value) override { latches.data = value; }
    std::uint8_t readStatus() override;
    std::uint8_t readControl() override { return latches.control; }
    void writeControl(std::uint8_t value) override;

    // The operator's hands.
    void setUnitOn(bool on);
    void setManual(int channel, bool manual);
    void setJammed(int channel, bool jammed);
    void turnTo(int channel, double count);
    void turnToDegrees(int channel, double degrees);  // needs the scale
    bool hasScale() const { return settings.scale != nullptr; }

    double position(int channel);
    std::uint8_t target(int channel) const { return latches.target[idx(channel)]; }
    std::uint8_t control() const { return latches.control; }
    // Other simulated devices on this port add their own lines to the state.
    void addStateWriter(std::function<void(std::ostream&)> writer);
    void writeState(std::ostream& out);

  private:
    struct Axis {
        double position = 0;  // counts
        double countsPerMs = 0;
        bool manual = false;
        bool jammed = false;
    };
    static std::size_t idx(int channel) { return channel == 0 ? 0 : 1; }
    void advance();

    const pc::Clock& clock;
    SimSettings settings;
    ControlUnitLatches latches;
    std::array<Axis, 2> axes{};
    bool unitOn = true;
    std::int64_t lastMs = 0;
    std::vector<std::function<void(std::ostream&)>> stateWriters;
};

}  // namespace devices::sim
