#pragma once
// A radio set straight to its frequencies by CAT commands, for Doppler following
// without pulses. The tuning posts the computed down-link and up-link on the
// tracking thread; a worker behind the interface sends them, so posting never
// waits, and the latest post always wins.

#include <cstdint>

namespace platform {

class CatRig {
  public:
    virtual ~CatRig() = default;
    // The receive and transmit frequencies, Hz; txHz 0 = receive only (no split).
    // A new pass number forgets the operator's dial turn of the previous pass.
    virtual void tune(std::int64_t rxHz, std::int64_t txHz, std::uint32_t pass) = 0;
    // How far the operator has turned the receive VFO away from the posted
    // frequency during this pass, Hz (read back from the rig).
    virtual std::int64_t dialOffsetHz() const = 0;
};

}  // namespace platform
