/*
 * Translates register accesses on the port bus into calls on the backend's lines. Data reads are
 * answered from a local latch, while status and control are asked of the backend each time.
 */
#include "pc/ParallelPort.hpp"

namespace pc {

ParallelPort::ParallelPort(std::uint16_t base, ParallelLines& backend)
    : basePort(base), lines(backend) {}

void ParallelPort::attachTo(PortBus& bus) {
    bus.attach(basePort, static_cast<std::uint16_t>(basePort + lpt::controlOffset), *this);
}

std::uint8_t ParallelPort::in8(std::uint16_t port) {
    switch (port - basePort) {
        case lpt::dataOffset:
            return dataLatch;
        case lpt::statusOffset:
            return lines.readStatus();
        default:
            return lines.readControl();
    }
}

void ParallelPort::out8(std::uint16_t port, std::uint8_t value) {
    switch (port - basePort) {
        case lpt::dataOffset:
            dataLatch = value;
            lines.writeData(value);
            return;
        case lpt::statusOffset:
            return;  // read only
        // Offset 2, the only other one in the range attachTo claims.
        default:
            lines.writeControl(value);
            // The backend has the value before the receiver hears of it.
            if (pulseReceiver) pulseReceiver->controlWritten(value);
            return;
    }
}

}  // namespace pc
