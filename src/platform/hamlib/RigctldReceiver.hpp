#pragma once
// A pulse-tuned receiver emulated in front of a Hamlib rig daemon (rigctld): the
// pulses on pins 14 and 16 move a dial of our own, which a worker thread sends to
// the daemon as "F <Hz>", at most a few times a second and always ending with the
// latest value. The tracking loop never waits on the network. Program.cpp opens
// it and attaches it to the parallel port; the shell shows its notice.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/PulseDial.hpp"
#include "platform/PulseReceiver.hpp"

namespace platform {

struct HostPort {
    std::string host;
    std::string port;
};
// "HOST:PORT" or "[IPv6]:PORT"; empty for anything else.
std::optional<HostPort> parseHostPort(const std::string& text);

class RigctldReceiver final : public PulseReceiver {
  public:
    // Between two frequency commands, so a burst of pulses costs the daemon little.
    static constexpr int sendSpacingMs = 250;
    // How long a connect, a send or an answer may take before the daemon counts
    // as not answering, and how often it is tried again then.
    static constexpr int answerTimeoutMs = 1500;
    static constexpr int retryMs = 1000;
    // An idle connection is checked this often, so that a daemon that went away
    // is noticed and, once back, set to the dial again.
    static constexpr int keepAliveMs = 2000;

    // Connects once, so that a daemon that is not there is reported before the
    // window opens; then puts the rig on 435.150 MHz from the worker. Empty with
    // one line of reason in error.
    static std::unique_ptr<RigctldReceiver> open(const std::string& hostPort, std::string& error);
    ~RigctldReceiver() override;
    RigctldReceiver(const RigctldReceiver&) = delete;
    RigctldReceiver& operator=(const RigctldReceiver&) = delete;

    void controlWritten(std::uint8_t control) override;
    void setStepMHz(double mhz);

    // The dial the program has pulsed the receiver to.
    std::int64_t dialHz() const { return wantedHz.load(); }
    // The last frequency the daemon acknowledged; -1 before the first.
    std::int64_t acknowledgedHz() const { return ackedHz.load(); }
    // The message-row text once per outage ("rigctld HOST:PORT ei vastaa"), else empty.
    std::optional<std::string> takeNotice();
    // Given the notice on the tracking thread, at the next control write.
    std::function<void(const std::string&)> showMessage;

  private:
    RigctldReceiver(HostPort address, int connectedSocket);
    void run();
    bool ask(const std::string& command, std::string& answer);
    void dropConnection();
    // Waits up to ms, or until stop; true when stopping.
    bool pause(int ms);

    HostPort address;
    std::string name;  // HOST:PORT as given, for the notice
    int fd = -1;
    PulseDial dial;  // tracking thread only
    std::atomic<std::int64_t> wantedHz{PulseDial::startHz};
    std::atomic<std::int64_t> ackedHz{-1};
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool noticeDue = false;
    std::atomic<bool> noticeWaiting{false};  // noticeDue, for a look without the lock
    bool down = false;                       // worker only
    std::thread worker;
};

}  // namespace platform
