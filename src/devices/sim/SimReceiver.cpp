/*
 * Prints the dial in MHz with six decimals, down to single hertz, and the two pulse counts as
 * state lines.
 */
#include "devices/sim/SimReceiver.hpp"

#include <cstdio>

namespace devices::sim {

void SimReceiver::writeState(std::ostream& out) const {
    char mhz[32];
    std::snprintf(mhz, sizeof mhz, "%.6f", dial.dialMHz());
    out << "receiver dial " << mhz << " MHz\n"
        << "receiver down " << dial.downPulses << "\n"
        << "receiver up " << dial.upPulses << "\n";
}

}  // namespace devices::sim
