#pragma once
// The I/O-port bus: devices claim address ranges; the program reads and writes
// registers by port address. An unclaimed port reads as 0xFF (a floating bus).

#include <cstdint>
#include <vector>

namespace pc {

class PortDevice {
  public:
    virtual ~PortDevice() = default;
    virtual std::uint8_t in8(std::uint16_t port) = 0;
    virtual void out8(std::uint16_t port, std::uint8_t value) = 0;
};

class PortBus {
  public:
    void attach(std::uint16_t first, std::uint16_t last, PortDevice& device);
    std::uint8_t in8(std::uint16_t port);
    void out8(std::uint16_t port, std::uint8_t value);
    // Low byte to port, high byte to port + 1.
    void out16(std::uint16_t port, std::uint16_t value);

  private:
    struct Range {
        std::uint16_t first;
        std::uint16_t last;
        PortDevice* device;
    };
    PortDevice* find(std::uint16_t port) const;
    std::vector<Range> ranges;
};

}  // namespace pc
