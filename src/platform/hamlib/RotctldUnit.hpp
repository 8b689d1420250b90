#pragma once
// The rotator control unit emulated in front of a Hamlib rotctld: the registers
// behave as the unit's, a latched target that has stood for a moment is sent as
// "P az el" in degrees through the station's calibration, and the position polled
// with "p" comes back as counts for the at-target line. "Unit on" means the
// daemon answers with a position. A target within half a count of the present
// position is not sent: the presence and stop ramps search for "at target" and
// must move nothing. All network work runs on the line client's worker; register
// reads only look at the state it leaves. Opened by shell/ParallelDevice.cpp.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/DeviceNotices.hpp"
#include "platform/RotatorControlUnit.hpp"
#include "platform/hamlib/LineClient.hpp"

namespace platform::hamlib {

struct RotctldTiming {
    int settleMs = 50;   // a latch must stand this long before it is sent
    int targetMs = 300;  // at most one target this often
    int pollMs = 500;    // the position is asked this often
    LineTiming line;
};

class RotctldUnit final : public ParallelLines {
  public:
    static constexpr int defaultPort = 4533;

    // Connected and with a first position, or empty with one line for the
    // operator in error.
    static std::unique_ptr<RotctldUnit> open(const DaemonAddress& address, const CountScale& scale,
                                             std::string& error, RotctldTiming timing = {});
    ~RotctldUnit() override;
    RotctldUnit(const RotctldUnit&) = delete;
    RotctldUnit& operator=(const RotctldUnit&) = delete;

    void writeData(std::uint8_t value) override { latches.data = value; }
    std::uint8_t readStatus() override;
    std::uint8_t readControl() override { return latches.control; }
    void writeControl(std::uint8_t value) override;

    DeviceNotices& notices() { return board; }
    bool answering() const;
    int positionCommandsSent() const;

    // "P" degrees: two decimals, a '.' whatever the locale, 360 sent as 0.
    static std::string degreesText(double degrees);

  private:
    RotctldUnit(const DaemonAddress& address, const CountScale& scale, RotctldTiming timing);
    int work();
    void sendSettledTarget();
    bool pollPosition();

    using Clock = std::chrono::steady_clock;
    const CountScale& scale;
    const RotctldTiming timing;
    LineClient client;
    DeviceNotices board;

    ControlUnitLatches latches;  // tracking thread only

    mutable std::mutex mutex;  // guards what follows, shared with the worker
    std::array<std::uint8_t, 2> target{};
    std::array<bool, 2> latched{};
    std::array<Clock::time_point, 2> latchedAt{};
    std::array<double, 2> positionDeg{};
    bool positionKnown = false;
    int pCommands = 0;

    // Worker only.
    std::array<double, 2> lastSentDeg{};
    bool sentOnce = false;
    std::string refusedKind;  // the refusal on show, until a target is taken
    Clock::time_point lastTarget{};
    Clock::time_point lastPoll{};
};

}  // namespace platform::hamlib
