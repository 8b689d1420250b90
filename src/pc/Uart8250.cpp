/*
 * Emulates the UART's registers and passes their effects on to a SerialLine. Divisor and line
 * control are only stored when written; the settings decoded from them reach the backend just
 * ahead of the next transmitted byte. Modem line changes go out at once. All UARTs made by
 * serialPortsOn share one backend, which tells them apart by the base address passed with each
 * call.
 */
#include "pc/Uart8250.hpp"

namespace pc {

// Line control 0x1B, for example, gives 8 data bits (5 + 3), one stop bit and even parity; with
// divisor 12 that is 9600 8E1. Without bit 3 the parity stays None, whatever bits 4 and 5 say.
SerialSettings settingsFromRegisters(std::uint16_t divisor, std::uint8_t lcr) {
    SerialSettings s;
    s.divisor = divisor;
    s.dataBits = 5 + (lcr & 0x03);
    s.twoStopBits = (lcr & 0x04) != 0;
    if (lcr & 0x08) {
        const bool even = (lcr & 0x10) != 0;
        if (lcr & 0x20)  // stick parity
            s.parity = even ? Parity::Space : Parity::Mark;
        else
            s.parity = even ? Parity::Even : Parity::Odd;
    }
    return s;
}

std::string describeSettings(const SerialSettings& s) {
    // The test for 0 also guards the integer division.
    std::string out =
        s.divisor == 0 ? std::string("unset") : std::to_string(uart::clockHz / s.divisor);
    out += ' ';
    out += std::to_string(s.dataBits);
    switch (s.parity) {
        case Parity::None:
            out += 'N';
            break;
        case Parity::Odd:
            out += 'O';
            break;
        case Parity::Even:
            out += 'E';
            break;
        case Parity::Mark:
            out += 'M';
            break;
        case Parity::Space:
            out += 'S';
            break;
    }
    out += !s.twoStopBits ? "1" : s.dataBits == 5 ? "1.5" : "2";
    return out;
}

Uart8250::Uart8250(std::uint16_t base, SerialLine& serialLine) : basePort(base), line(serialLine) {}

void Uart8250::attachTo(PortBus& bus) {
    bus.attach(basePort, static_cast<std::uint16_t>(basePort + uart::scratchOffset), *this);
}

void Uart8250::applySettings() {
    // A port is programmed as divisor, line control 0, then the line control:
    // the settings reach the line once, before its first byte, never the
    // passing 5N1 of the zero in between.
    if (!settingsPending) return;
    settingsPending = false;
    SerialSettings s = settingsFromRegisters(
        static_cast<std::uint16_t>(divisorLow | (divisorHigh << 8)), lineControl);
    // settingsSent lets the first configuration through even if it equals the default-constructed
    // value; after that, reprogramming the same settings does not disturb the line.
    if (settingsSent && s == applied) return;
    applied = s;
    settingsSent = true;
    line.configure(basePort, s);
}

std::uint8_t Uart8250::in8(std::uint16_t port) {
    switch (port - basePort) {
        case uart::dataOffset:
            return dlab() ? divisorLow : 0;  // nothing is received
        case uart::ierOffset:
            return dlab() ? divisorHigh : interruptEnable;
        case uart::iirOffset:
            return 0x01;  // no interrupt pending
        case uart::lcrOffset:
            return lineControl;
        case uart::mcrOffset:
            return modemControl;
        case uart::lsrOffset:
            // Both bits follow the backend's single answer, so they are set or clear together.
            return line.transmitterEmpty() ? uart::lsrThrEmpty | uart::lsrTransmitterEmpty : 0;
        case uart::msrOffset:
            return 0;
        default:
            return scratch;
    }
}

void Uart8250::out8(std::uint16_t port, std::uint8_t value) {
    switch (port - basePort) {
        case uart::dataOffset:
            // With DLAB set this address is the divisor latch, and nothing is transmitted.
            if (dlab())
                divisorLow = value;
            else {
                applySettings();
                line.transmit(basePort, value);
            }
            return;
        case uart::ierOffset:
            if (dlab())
                divisorHigh = value;
            else
                interruptEnable = value & 0x0F;
            return;
        case uart::iirOffset:
            return;  // FIFO control: nothing to do without a receiver
        case uart::lcrOffset:
            lineControl = value;
            // A write that sets DLAB only opens the divisor latches. Writing 0x80, the divisor
            // bytes 12 and 0, then 0x03 marks the settings pending once, at the last step. A new
            // divisor therefore takes effect only after a line control write with DLAB clear.
            if (!dlab()) settingsPending = true;
            return;
        case uart::mcrOffset: {
            const auto next = static_cast<std::uint8_t>(value & 0x1F);
            // Compares all five kept bits, so a change in another bit repeats the same DTR and RTS
            // to the line. Writing 0 first after reset reports nothing, as the register starts at
            // 0.
            const bool changed = next != modemControl;
            modemControl = next;
            if (changed)
                line.setModemLines(basePort, (next & uart::mcrDtr) != 0,
                                   (next & uart::mcrRts) != 0);
            return;
        }
        case uart::lsrOffset:
        case uart::msrOffset:
            return;  // read only
        default:
            scratch = value;
            return;
    }
}

void SerialPorts::attachTo(PortBus& bus) {
    // The slots are empty when there is no line; their ports then stay unclaimed and read as 0xFF.
    for (auto& u : uarts)
        if (u) u->attachTo(bus);
}

std::unique_ptr<SerialPorts> serialPortsOn(std::unique_ptr<SerialLine> line) {
    auto ports = std::make_unique<SerialPorts>();
    // The line is stored first because each UART keeps a reference to it. SerialPorts declares it
    // ahead of the UARTs, so it is also destroyed after them.
    ports->line = std::move(line);
    if (!ports->line) return ports;
    for (std::size_t i = 0; i < uart::bases.size(); ++i)
        ports->uarts[i] = std::make_unique<Uart8250>(uart::bases[i], *ports->line);
    return ports;
}

}  // namespace pc
