#pragma once
// The rotator control unit emulated in front of a Hamlib rotctld: the registers
// behave as the unit's, a latched target that has stood for a moment is sent as
// "P az el" in degrees through the station's calibration, and the position polled
// with "p" comes back as counts for the at-target line. "Unit on" means the
// daemon answers with a position. A target within half a count of the present
// position is not sent: the presence and stop ramps search for "at target" and
// must move nothing. The unit's 0-360 degree directions are laid into the
// rotator's physical range through the pass layout in force (normal, overlap or
// flip), and the shell may point the antenna itself before AOS and park it
// after LOS. All network work runs on the line client's worker; register reads
// only look at the state it leaves. Opened by shell/ParallelDevice.cpp.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "devices/RotatorControlUnit.hpp"
#include "devices/hamlib/LineClient.hpp"
#include "devices/hamlib/RotctldUnitRange.hpp"
#include "pc/DeviceNotices.hpp"

namespace devices::hamlib {

struct RotctldTiming {
    int settleMs = 50;   // a latch must stand this long before it is sent
    int targetMs = 300;  // at most one target this often
    int pollMs = 500;    // the position is asked this often
    // A stopped daemon's listen queue fills and its connections then fail: the
    // back-off stays short, so one continued is found again within seconds.
    LineTiming line = shortBackOff();
    static LineTiming shortBackOff() {
        LineTiming t;
        t.retryMaxMs = 2000;
        return t;
    }
};

class RotctldUnit final : public pc::ParallelLines, public AntennaPosition {
  public:
    static constexpr int defaultPort = 4533;

    // Connected and with a first position, or empty with one line for the
    // operator in error. Without a range, the one the daemon reports, or
    // 0:360,90 when it reports none.
    static std::unique_ptr<RotctldUnit> open(const DaemonAddress& address, const CountScale& scale,
                                             std::string& error, RotctldTiming timing = {},
                                             std::optional<RotatorRange> range = std::nullopt);
    ~RotctldUnit() override;
    RotctldUnit(const RotctldUnit&) = delete;
    RotctldUnit& operator=(const RotctldUnit&) = delete;

    void writeData(std::uint8_t value) override { latches.data = value; }
    std::uint8_t readStatus() override;
    std::uint8_t readControl() override { return latches.control; }
    void writeControl(std::uint8_t value) override;

    pc::DeviceNotices& notices() { return board; }
    bool answering() const;
    int positionCommandsSent() const;

    const RotatorRange& range() const { return physical; }
    // The layout the unit's targets are laid into from now on.
    void useLayout(const PassLayout& layout);
    // Sends the antenna to a physical direction at once; the unit's latches
    // move it again only with a target latched after this.
    void pointAt(Direction physicalDirection);
    // Hamlib's park ("K"), after which the next latched target is sent whatever
    // was sent before.
    void park();
    // The position the daemon last reported, physical; empty while unknown.
    std::optional<Direction> position() const;
    // The satellite direction the antenna points to, through the layout.
    std::optional<Direction> antennaDirection() const override;

    // "P" degrees: two decimals, a '.' whatever the locale.
    static std::string degreesText(double degrees);

  private:
    RotctldUnit(const DaemonAddress& address, const CountScale& scale, RotctldTiming timing,
                RotatorRange range);
    int work();
    void sendDirect();
    void sendSettledTarget();
    bool sendPosition(Direction physicalDirection);
    // The range from "\dump_state", when the daemon names it.
    std::optional<RotatorRange> reportedRange();
    bool pollPosition();

    using Clock = std::chrono::steady_clock;
    const CountScale& scale;
    const RotctldTiming timing;
    RotatorRange physical;
    LineClient client;
    pc::DeviceNotices board;

    ControlUnitLatches latches;  // tracking thread only

    mutable std::mutex mutex;  // guards what follows, shared with the worker
    std::array<std::uint8_t, 2> target{};
    std::array<bool, 2> latched{};
    std::array<Clock::time_point, 2> latchedAt{};
    std::array<double, 2> positionDeg{};
    bool positionKnown = false;
    int pCommands = 0;
    PassLayout layout;
    // A direct command waiting for the worker: a direction, or the park.
    enum class Direct : std::uint8_t { None, Point, Park } direct = Direct::None;
    Direction directTarget;
    Clock::time_point directAt{};  // latches before this are done with

    // Worker only.
    std::array<double, 2> lastSentDeg{};
    bool sentOnce = false;
    std::string refusedKind;  // the refusal on show, until a target is taken
    Clock::time_point lastTarget{};
    Clock::time_point lastPoll{};
};

}  // namespace devices::hamlib
