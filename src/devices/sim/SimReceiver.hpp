#pragma once
// The simulated station's receiver: its tuning inputs on the parallel port's
// pins 14 and 16 move its dial one step per pulse. Made by shell/RadioDevices.cpp,
// which puts it on the port's tuning pins whenever no rigctld receiver is there;
// with the simulated station, Program.cpp adds its dial and pulse counts to the
// station's state file.

#include <ostream>

#include "devices/PulseDial.hpp"
#include "pc/PulseReceiver.hpp"

namespace devices::sim {

class SimReceiver final : public pc::PulseReceiver {
  public:
    void controlWritten(std::uint8_t control) override { dial.controlWritten(control); }
    // "receiver dial 435.147000 MHz", "receiver down 3", "receiver up 0".
    void writeState(std::ostream& out) const;

    PulseDial dial;
};

}  // namespace devices::sim
