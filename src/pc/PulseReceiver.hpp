#pragma once
// A receiver's up/down tuning inputs on parallel-port pins 14 and 16, which see every
// write of the port's control register.

#include <cstdint>

namespace pc {

class PulseReceiver {
  public:
    virtual ~PulseReceiver() = default;
    // Called with each value written to the control register (base + 2).
    virtual void controlWritten(std::uint8_t control) = 0;
};

}  // namespace pc
