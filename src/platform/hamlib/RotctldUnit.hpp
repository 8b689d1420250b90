#pragma once
// The rotator control unit emulated in front of a Hamlib rotctld: the registers
// behave as the unit's, a latched target that has stood for a moment is sent as
// "P az el" in degrees through the station's calibration, and the position polled
// with "p" comes back as counts for the at-target line. "Unit on" means the
// daemon answers. All network work runs on a worker thread; register reads only
// look at the state it leaves. Program.cpp opens it for --rotctld HOST:PORT.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/RotatorControlUnit.hpp"

namespace platform::hamlib {

struct RotctldTiming {
    int settleMs = 50;     // a latch must stand this long before it is sent
    int targetMs = 300;    // at most one target this often
    int pollMs = 500;      // the position is asked this often
    int timeoutMs = 1000;  // a reply later than this: the daemon is gone
};

class RotctldUnit final : public ParallelLines {
  public:
    // Connected to host:port, or empty with one line for the operator in error.
    static std::unique_ptr<RotctldUnit> open(const std::string& host, int port,
                                             const CountScale& scale, std::string& error,
                                             RotctldTiming timing = {});
    ~RotctldUnit() override;
    RotctldUnit(const RotctldUnit&) = delete;
    RotctldUnit& operator=(const RotctldUnit&) = delete;

    void writeData(std::uint8_t value) override { latches.data = value; }
    std::uint8_t readStatus() override;
    std::uint8_t readControl() override { return latches.control; }
    void writeControl(std::uint8_t value) override;

    // Shown on the tracking thread, from a register read, when the daemon
    // refused a target.
    std::function<void(const std::string&)> showMessage;

    bool answering() const { return connected.load(); }
    int positionCommandsSent() const { return pCommands.load(); }

  private:
    RotctldUnit(std::string host, int port, const CountScale& scale, RotctldTiming timing, int fd);
    void run();
    bool connectNow();
    void disconnect();
    bool sendLine(const std::string& line);
    bool readLine(std::string& out);
    bool sendSettledTarget();
    bool pollPosition();

    using Clock = std::chrono::steady_clock;
    const std::string host;
    const int port;
    const CountScale& scale;
    const RotctldTiming timing;

    ControlUnitLatches latches;  // tracking thread only

    std::mutex mutex;  // guards what follows, shared with the worker
    std::condition_variable wake;
    bool stopping = false;
    std::array<std::uint8_t, 2> target{};
    std::array<bool, 2> latched{};
    std::array<Clock::time_point, 2> latchedAt{};
    std::array<double, 2> positionDeg{};
    bool positionKnown = false;
    std::string message;

    std::atomic<bool> connected{false};
    std::atomic<int> pCommands{0};
    int fd = -1;  // worker only after start
    std::string inbox;
    std::array<double, 2> lastSentDeg{};
    bool sentOnce = false;
    Clock::time_point lastTarget{};
    Clock::time_point lastPoll{};
    std::thread worker;
};

}  // namespace platform::hamlib
