#pragma once
// A CAT radio behind a Hamlib rig daemon (rigctld), on the shared line client's
// worker: the receive VFO is set with "F", and for a satellite with an up-link
// the rig is put in split ("S 1 VFOB") and the transmit VFO set with "I". One
// command at a time, each answered before the next and no sooner than the
// interval after the one before; a frequency is sent when it moved by more than
// the step, as it will be when the rig has it (the lead). Once a second it reads
// the VFOs back ("f", "i"): a turn of a dial away from what was sent is kept as
// an offset until the next pass, and across a linear transponder a turn of the
// receive dial moves the transmit side with it. Opened by shell/RadioDevices.cpp for
// --rig-doppler and handed to the tuning; its notices are taken by the tracking
// cycle.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "devices/CatRig.hpp"
#include "devices/hamlib/LineClient.hpp"
#include "pc/DeviceNotices.hpp"

namespace devices::hamlib {

struct CatPacing {
    std::int64_t stepHz = 10;  // a frequency is sent again when it moved by more
    int intervalMs = 100;      // from one command to the next
    int leadMs = 0;            // the rig's own delay from a command to its new frequency
};

class RigctldCat final : public CatRig {
  public:
    static constexpr int readBackMs = 1000;
    // With a linear transponder the receive dial is read at every this many
    // commands.
    static constexpr int followReadCommands = 3;
    // A post is carried on by its rates for at most this long: the tracking posts
    // every pass, and one that has stopped (a search, a message's wait) is held.
    static constexpr int maxAheadMs = 100;

    // Connects once, so that a daemon that is not there is reported before the
    // window opens. Empty with one line of reason in error.
    static std::unique_ptr<RigctldCat> open(const DaemonAddress& address, const CatPacing& pacing,
                                            std::string& error, LineTiming timing = {});
    ~RigctldCat() override;
    RigctldCat(const RigctldCat&) = delete;
    RigctldCat& operator=(const RigctldCat&) = delete;

    void tune(const CatTarget& target) override;
    std::int64_t dialOffsetHz(std::uint32_t pass) const override;

    // "no answer" from HOST:PORT once per outage; a refused split once per
    // link; an odd reply once until the daemon answers well again.
    pc::DeviceNotices& notices() { return board; }
    // What the daemon last acknowledged, Hz; -1 before the first.
    std::int64_t acknowledgedRxHz() const { return ackedRx.load(); }
    std::int64_t acknowledgedTxHz() const { return ackedTx.load(); }
    long commandsSent() const { return sent.load(); }

  private:
    struct Wanted {
        CatTarget target;
        std::chrono::steady_clock::time_point postedAt{};
        bool posted = false;
    };
    RigctldCat(const DaemonAddress& address, const CatPacing& pacing, LineTiming timing);
    int work();
    // One command; empty when the link was lost. An odd reply is told and
    // comes back empty-handed too, but the link stays.
    std::optional<LineClient::Answer> ask(const std::string& command, const char* header);
    void linkLost();
    // The worker's own copy of the target, carried to the moment the rig has it.
    std::int64_t ahead(std::int64_t hz, double hzPerS, std::chrono::steady_clock::time_point now,
                       const Wanted& w) const;

    LineClient client;
    pc::DeviceNotices board;
    const CatPacing pace;
    std::mutex mutex;
    Wanted wanted;  // under mutex
    mutable std::mutex turnMutex;
    std::int64_t rxOffset = 0;       // under turnMutex
    std::uint32_t rxOffsetPass = 0;  // the pass it belongs to, under turnMutex
    std::atomic<std::int64_t> ackedRx{-1};
    std::atomic<std::int64_t> ackedTx{-1};
    std::atomic<long> sent{0};

    // Worker only. What the rig was last told and acknowledged, Hz (-1: nothing
    // yet on this connection), and the operator's turn of the transmit dial.
    std::int64_t triedRx = -1, triedTx = -1, ackRx = -1, ackTx = -1;
    std::int64_t txOffset = 0;
    std::uint32_t pass = 0;
    bool splitOn = false;
    bool splitRefused = false;  // the rig refuses split: only the receive side is tuned
    bool readRxDue = false;
    bool readTxDue = false;
    bool lastWasRx = false;
    std::chrono::steady_clock::time_point nextReadBack{};
    std::chrono::steady_clock::time_point lastRxRead{};
    std::chrono::steady_clock::time_point lastSent{};
};

}  // namespace devices::hamlib
