#pragma once
// The PC serial port as a device on the port bus: an 8250 UART's registers at
// base .. base + 7, forwarding the line settings, the modem lines and every byte
// written to a backend (a Linux tty, a capture file). Opened by
// shell/RadioDevices.cpp; Program.cpp owns the UARTs and their backend and
// attaches them; the rig script only sees the bus.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/Clock.hpp"
#include "pc/DeviceNotices.hpp"
#include "pc/PortBus.hpp"

namespace pc {

namespace uart {
// The four PC serial port bases.
constexpr std::array<std::uint16_t, 4> bases = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr std::uint16_t dataOffset = 0;  // transmit; divisor latch low with DLAB
constexpr std::uint16_t ierOffset = 1;   // interrupt enable; divisor latch high with DLAB
constexpr std::uint16_t iirOffset = 2;   // interrupt identification; FIFO control on write
constexpr std::uint16_t lcrOffset = 3;
constexpr std::uint16_t mcrOffset = 4;
constexpr std::uint16_t lsrOffset = 5;
constexpr std::uint16_t msrOffset = 6;
constexpr std::uint16_t scratchOffset = 7;
constexpr std::uint8_t lcrDlab = 0x80;
constexpr std::uint8_t lsrThrEmpty = 0x20;
constexpr std::uint8_t lsrTransmitterEmpty = 0x40;
constexpr std::uint8_t mcrDtr = 0x01;
constexpr std::uint8_t mcrRts = 0x02;
constexpr int clockHz = 115200;  // divisor 1
}  // namespace uart

enum class Parity { None, Odd, Even, Mark, Space };

// What the divisor and the line control register program.
struct SerialSettings {
    std::uint16_t divisor = 0;  // baud = 115200 / divisor; 0 = not programmed
    int dataBits = 5;
    Parity parity = Parity::None;
    bool twoStopBits = false;  // 1.5 with 5 data bits
    friend bool operator==(const SerialSettings&, const SerialSettings&) = default;
};

SerialSettings settingsFromRegisters(std::uint16_t divisor, std::uint8_t lineControl);
// "9600 8N1", "300 5O1.5"; "unset" speed for divisor 0.
std::string describeSettings(const SerialSettings& s);

// A serial line as a backend drives it. base tells which of the PC's ports the
// program addressed.
class SerialLine {
  public:
    virtual ~SerialLine() = default;
    virtual void configure(std::uint16_t base, const SerialSettings& settings) = 0;
    virtual void setModemLines(std::uint16_t base, bool dtr, bool rts) = 0;
    virtual void transmit(std::uint16_t base, std::uint8_t byte) = 0;
    // All bytes written so far have left the line.
    virtual bool transmitterEmpty() = 0;
    // What the line has to tell the operator (a write that failed), if anything.
    virtual DeviceNotices* notices() { return nullptr; }
};

class Uart8250 final : public PortDevice {
  public:
    Uart8250(std::uint16_t base, SerialLine& line);
    Uart8250(const Uart8250&) = delete;
    Uart8250& operator=(const Uart8250&) = delete;

    std::uint16_t base() const { return basePort; }
    // Claims base .. base + 7 on the bus.
    void attachTo(PortBus& bus);

    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;

  private:
    bool dlab() const { return (lineControl & uart::lcrDlab) != 0; }
    void applySettings();

    std::uint16_t basePort;
    SerialLine& line;
    std::uint8_t divisorLow = 0;
    std::uint8_t divisorHigh = 0;
    std::uint8_t interruptEnable = 0;
    std::uint8_t lineControl = 0;
    std::uint8_t modemControl = 0;  // DTR and RTS off from reset
    std::uint8_t scratch = 0;
    SerialSettings applied;
    bool settingsSent = false;
    bool settingsPending = false;  // line control written, not yet on the line
};

// The serial ports of the PC, all four bases answered by one backend.
struct SerialPorts {
    std::unique_ptr<SerialLine> line;
    std::array<std::unique_ptr<Uart8250>, 4> uarts;
    void attachTo(PortBus& bus);
};

// The four UARTs on the line the --serial device opened; without a line (the
// device "none") the PC has no UART at all.
std::unique_ptr<SerialPorts> serialPortsOn(std::unique_ptr<SerialLine> line);

}  // namespace pc
