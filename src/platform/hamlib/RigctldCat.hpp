#pragma once
// A CAT radio behind a Hamlib rig daemon (rigctld), on the shared line client's
// worker: the receive VFO is set with "F", and for a satellite with an up-link
// the rig is put in split ("S 1 VFOB") and the transmit VFO set with "I". It
// sends at most a few times a second, only when a frequency moved by more than
// the step, and always ends with the latest values. Once a second it reads the
// VFOs back ("f", "i"): a turn of a dial away from what was sent is kept as an
// offset until the next pass. Opened by shell/RadioDevices.cpp for
// --rig-doppler and handed to the tuning; its notices are taken by the tracking
// cycle.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/CatRig.hpp"
#include "platform/DeviceNotices.hpp"
#include "platform/hamlib/LineClient.hpp"

namespace platform::hamlib {

class RigctldCat final : public CatRig {
  public:
    static constexpr int sendSpacingMs = 250;
    static constexpr int readBackMs = 1000;

    // Connects once, so that a daemon that is not there is reported before the
    // window opens. stepHz: a frequency is sent again only when it moved by more.
    // Empty with one line of reason in error.
    static std::unique_ptr<RigctldCat> open(const DaemonAddress& address, std::int64_t stepHz,
                                            std::string& error, LineTiming timing = {});
    ~RigctldCat() override;
    RigctldCat(const RigctldCat&) = delete;
    RigctldCat& operator=(const RigctldCat&) = delete;

    void tune(std::int64_t rxHz, std::int64_t txHz, std::uint32_t pass) override;
    std::int64_t dialOffsetHz() const override { return rxOffset.load(); }

    // "rigctld HOST:PORT ei vastaa" once per outage; a refused split once.
    DeviceNotices& notices() { return board; }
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
        bool operator==(const Wanted&) const = default;
    };
    RigctldCat(const DaemonAddress& address, std::int64_t stepHz, LineTiming timing);
    int work();
    std::optional<LineClient::Answer> ask(const std::string& command, const char* header);
    void linkLost();

    LineClient client;
    DeviceNotices board;
    const std::int64_t step;
    std::mutex mutex;
    Wanted wanted;  // under mutex
    std::atomic<std::int64_t> rxOffset{0};
    std::atomic<std::int64_t> ackedRx{-1};
    std::atomic<std::int64_t> ackedTx{-1};
    std::atomic<long> sent{0};

    // Worker only. What the rig was last told and acknowledged, Hz (-1: nothing
    // yet on this connection), and the operator's turn of the transmit dial.
    Wanted seen;
    std::int64_t triedRx = -1, triedTx = -1, ackRx = -1, ackTx = -1;
    std::int64_t txOffset = 0;
    std::uint32_t pass = 0;
    bool splitOn = false;
    bool splitRefused = false;  // the rig refuses split: only the receive side is tuned
    std::chrono::steady_clock::time_point nextReadBack{};
    std::chrono::steady_clock::time_point lastSent{};
};

}  // namespace platform::hamlib
