#pragma once
// The parallel port as a device on the port bus: data, status and control at
// base .. base + 2, forwarded to a backend that drives the lines (the simulated
// station, Linux ppdev, the Hamlib rotator emulation, or nothing). Opened by
// shell/ParallelDevice.cpp; Program.cpp owns the port and its backend and
// attaches them; the tracker only sees the bus.

#include <cstdint>

#include "pc/PortBus.hpp"
#include "pc/PulseReceiver.hpp"

namespace pc {

namespace lpt {
constexpr std::uint16_t base1 = 0x378;  // lptNumber 1
constexpr std::uint16_t base2 = 0x278;  // any other lptNumber
constexpr std::uint16_t dataOffset = 0;
constexpr std::uint16_t statusOffset = 1;
constexpr std::uint16_t controlOffset = 2;

// Status register (read only), by the pin each bit reads.
namespace status {
constexpr std::uint8_t error = 0x08;     // pin 15
constexpr std::uint8_t select = 0x10;    // pin 13
constexpr std::uint8_t paperOut = 0x20;  // pin 12
constexpr std::uint8_t ack = 0x40;       // pin 10
constexpr std::uint8_t busy = 0x80;      // pin 11, inverted by the port
}  // namespace status

// Control register, by the pin each bit drives.
namespace control {
constexpr std::uint8_t strobe = 0x01;    // pin 1, inverted
constexpr std::uint8_t autoFeed = 0x02;  // pin 14, inverted
constexpr std::uint8_t init = 0x04;      // pin 16
constexpr std::uint8_t selectIn = 0x08;  // pin 17, inverted
// What a PC's BIOS leaves in the register of an idle printer port.
constexpr std::uint8_t biosIdle = 0x0C;
}  // namespace control

// A port with no unit on it: nothing drives the unit's lines, so the unit reads
// off, no channel trips and no manual switch is on; ramps run their full length.
constexpr std::uint8_t noUnitStatus = 0x00;
}  // namespace lpt

// The lines of one port as a backend drives and reads them. Values are the raw
// register values; the port hardware's own inversions are already in them.
class ParallelLines {
  public:
    virtual ~ParallelLines() = default;
    virtual void writeData(std::uint8_t value) = 0;
    virtual std::uint8_t readStatus() = 0;
    virtual std::uint8_t readControl() = 0;
    virtual void writeControl(std::uint8_t value) = 0;
};

// A port with nothing connected.
class UnconnectedLines final : public ParallelLines {
  public:
    void writeData(std::uint8_t) override {}
    std::uint8_t readStatus() override { return lpt::noUnitStatus; }
    std::uint8_t readControl() override { return controlImage; }
    void writeControl(std::uint8_t value) override { controlImage = value; }

  private:
    std::uint8_t controlImage = lpt::control::biosIdle;
};

class ParallelPort final : public PortDevice {
  public:
    ParallelPort(std::uint16_t base, ParallelLines& lines);
    ParallelPort(const ParallelPort&) = delete;
    ParallelPort& operator=(const ParallelPort&) = delete;

    std::uint16_t base() const { return basePort; }
    // Claims base .. base + 2 on the bus.
    void attachTo(PortBus& bus);
    // The receiver sees every control write; nullptr detaches it.
    void attachReceiver(PulseReceiver* receiver) { pulseReceiver = receiver; }

    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;

  private:
    std::uint16_t basePort;
    ParallelLines& lines;
    PulseReceiver* pulseReceiver = nullptr;
    std::uint8_t dataLatch = 0;  // the data register reads back what was written
};

}  // namespace pc
