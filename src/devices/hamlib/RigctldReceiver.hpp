#pragma once
// A pulse-tuned receiver emulated in front of a Hamlib rig daemon (rigctld): the
// pulses on pins 14 and 16 move a dial of our own, which the line client's
// worker sends to the daemon as "F <Hz>", at most a few times a second and
// always ending with the latest value. The tracking loop never waits on the
// network. Opened by shell/RadioDevices.cpp; its notices are taken by the
// tracking cycle.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "devices/PulseDial.hpp"
#include "devices/hamlib/LineClient.hpp"
#include "pc/DeviceNotices.hpp"
#include "pc/PulseReceiver.hpp"

namespace devices::hamlib {

class RigctldReceiver final : public pc::PulseReceiver {
  public:
    static constexpr int defaultPort = 4532;
    // Between two frequency commands, so a burst of pulses costs the daemon little.
    static constexpr int sendSpacingMs = 250;
    // An idle connection is checked this often, so that a daemon that went away
    // is noticed and, once back, set to the dial again.
    static constexpr int keepAliveMs = 2000;

    // Connects once, so that a daemon that is not there is reported before the
    // window opens; then puts the rig on 435.150 MHz from the worker. Empty with
    // one line of reason in error.
    static std::unique_ptr<RigctldReceiver> open(const DaemonAddress& address, std::string& error,
                                                 LineTiming timing = {});
    ~RigctldReceiver() override;
    RigctldReceiver(const RigctldReceiver&) = delete;
    RigctldReceiver& operator=(const RigctldReceiver&) = delete;

    void controlWritten(std::uint8_t control) override;
    void setStepMHz(double mhz);

    // The dial the program has pulsed the receiver to.
    std::int64_t dialHz() const { return wantedHz.load(); }
    // The last frequency the daemon took; -1 before the first.
    std::int64_t acknowledgedHz() const { return ackedHz.load(); }
    // "no answer" from HOST:PORT once per outage; a refused frequency once
    // per code until one is taken.
    pc::DeviceNotices& notices() { return board; }

  private:
    RigctldReceiver(const DaemonAddress& address, LineTiming timing);
    int work();

    LineClient client;
    pc::DeviceNotices board;
    PulseDial dial;  // tracking thread only
    std::atomic<std::int64_t> wantedHz{PulseDial::startHz};
    std::atomic<std::int64_t> ackedHz{-1};
    // Worker only.
    std::int64_t sentHz = -1;
    std::string refusedKind;
    std::chrono::steady_clock::time_point lastAsked{};
    std::chrono::steady_clock::time_point lastSent{};
};

}  // namespace devices::hamlib
