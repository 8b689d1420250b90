#pragma once
// A CAT radio behind a Hamlib rig daemon (rigctld): a worker thread sets the
// receive VFO with "F", and for a satellite with an up-link puts the rig in split
// ("S 1 VFOB") and sets the transmit VFO with "I". It sends at most a few times a
// second, only when a frequency moved by more than the step, and always ends
// with the latest values. Once a second it reads the VFOs back ("f", "i"): a turn
// of a dial away from what was sent is kept as an offset until the next pass.
// Program.cpp opens it for --rig-doppler and hands it to the tuning.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/CatRig.hpp"
#include "platform/hamlib/RigctldReceiver.hpp"

namespace platform::hamlib {

class RigctldCat final : public CatRig {
  public:
    static constexpr int sendSpacingMs = 250;
    static constexpr int readBackMs = 1000;
    static constexpr int answerTimeoutMs = 1500;
    static constexpr int retryMs = 1000;

    // Connects once, so that a daemon that is not there is reported before the
    // window opens. stepHz: a frequency is sent again only when it moved by more.
    // Empty with one line of reason in error.
    static std::unique_ptr<RigctldCat> open(const std::string& hostPort, std::int64_t stepHz,
                                            std::string& error);
    ~RigctldCat() override;
    RigctldCat(const RigctldCat&) = delete;
    RigctldCat& operator=(const RigctldCat&) = delete;

    void tune(std::int64_t rxHz, std::int64_t txHz, std::uint32_t pass) override;
    std::int64_t dialOffsetHz() const override { return rxOffset.load(); }
    std::optional<std::string> takeNotice() override;

    // What the daemon last acknowledged, Hz; -1 before the first.
    std::int64_t acknowledgedRxHz() const { return ackedRx.load(); }
    std::int64_t acknowledgedTxHz() const { return ackedTx.load(); }
    long commandsSent() const { return sent.load(); }

  private:
    struct Wanted {
        std::int64_t rxHz = 0;
        std::int64_t txHz = 0;
        std::uint32_t pass = 0;
        bool posted = false;
    };
    RigctldCat(HostPort address, int connectedSocket, std::int64_t stepHz);
    void run();
    // One command and its one answer line (a value, or "RPRT n"); false when
    // the daemon does not answer.
    bool ask(const std::string& command, std::string& answer);
    void dropConnection();
    void notify(std::string text);
    bool pause(int ms);  // true when stopping

    HostPort address;
    std::string name;
    std::int64_t step;
    int fd = -1;
    std::mutex mutex;
    std::condition_variable wake;
    Wanted wanted;  // under mutex
    bool stopping = false;
    std::optional<std::string> notice;  // under mutex
    std::atomic<std::int64_t> rxOffset{0};
    std::atomic<std::int64_t> ackedRx{-1};
    std::atomic<std::int64_t> ackedTx{-1};
    std::atomic<long> sent{0};
    std::thread worker;
};

}  // namespace platform::hamlib
