#pragma once
// The dial of a receiver tuned by up/down pulses: a falling edge on pin 14 is one
// step down, on pin 16 one step up. The simulated receiver and the one emulated in
// front of a rig daemon share it.

#include <cmath>
#include <cstdint>

namespace devices {

class PulseDial {
  public:
    // Where the operator tunes the receiver before the program starts.
    static constexpr std::int64_t startHz = 435150000;

    enum class Edge { None, Down, Up };

    // Both lines rest high: a port left at its BIOS value (0x0C) or at the
    // tuning's idle value (4) drives no pulse.
    Edge controlWritten(std::uint8_t control) {
        const bool pin14 = (control & 0x02) == 0;  // inverted by the port
        const bool pin16 = (control & 0x04) != 0;
        Edge edge = Edge::None;
        if (pin14High && !pin14) {
            ++downPulses;
            edge = Edge::Down;
        }
        if (pin16High && !pin16) {
            ++upPulses;
            edge = Edge::Up;
        }
        pin14High = pin14;
        pin16High = pin16;
        return edge;
    }
    // The receiver's step per pulse, the configuration's tuningStepMHz.
    void setStepMHz(double mhz) { stepMHz = mhz; }
    double step() const { return stepMHz; }
    std::int64_t dialHz() const {
        return startHz + std::llround(static_cast<double>(upPulses - downPulses) * stepMHz * 1e6);
    }
    double dialMHz() const { return static_cast<double>(dialHz()) / 1e6; }

    std::int64_t downPulses = 0;
    std::int64_t upPulses = 0;

  private:
    double stepMHz = 0.001;
    bool pin14High = true;
    bool pin16High = true;
};

}  // namespace devices
