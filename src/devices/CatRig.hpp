#pragma once
// A radio set straight to its frequencies by CAT commands, for Doppler following
// without pulses. The tuning posts the computed down-link and up-link on the
// tracking thread; a worker behind the interface sends them, so posting never
// waits, and the latest post always wins.

#include <cstdint>

namespace devices {

// The frequencies at the moment of posting and how fast they move, so that the
// worker sends the one for the moment the rig will have it.
struct CatTarget {
    std::int64_t rxHz = 0;  // 0: no down-link
    std::int64_t txHz = 0;  // 0: receive only (no split)
    double rxHzPerS = 0;
    double txHzPerS = 0;
    // A new pass number forgets the operator's dial turn of the previous pass.
    std::uint32_t pass = 0;
    // A linear transponder: a turn of the receive dial by d moves the transmit
    // frequency by txPerRxTurn × d (-1 inverting, +1 not), so the operator
    // stays on their own signal; 0 keeps it (FM).
    int txPerRxTurn = 0;
    bool operator==(const CatTarget&) const = default;
};

class CatRig {
  public:
    virtual ~CatRig() = default;
    virtual void tune(const CatTarget& target) = 0;
    // How far the operator has turned the receive VFO away from the posted
    // frequency during the pass of that number, Hz (read back from the rig); 0
    // while the rig has not yet begun that pass.
    virtual std::int64_t dialOffsetHz(std::uint32_t pass) const = 0;
};

}  // namespace devices
