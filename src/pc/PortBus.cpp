/*
 * Routes each port access to the device that claimed the address. The bus keeps plain pointers, so
 * a device must outlive its use here.
 */
#include "pc/PortBus.hpp"

namespace pc {

void PortBus::attach(std::uint16_t first, std::uint16_t last, PortDevice& device) {
    ranges.push_back(Range{first, last, &device});
}

PortDevice* PortBus::find(std::uint16_t port) const {
    // Both ends are inclusive; where ranges overlap, the device attached first answers.
    for (const auto& r : ranges)
        if (port >= r.first && port <= r.last) return r.device;
    return nullptr;
}

std::uint8_t PortBus::in8(std::uint16_t port) {
    PortDevice* d = find(port);
    return d ? d->in8(port) : 0xFF;
}

void PortBus::out8(std::uint16_t port, std::uint8_t value) {
    if (PortDevice* d = find(port)) d->out8(port, value);
}

void PortBus::out16(std::uint16_t port, std::uint16_t value) {
    // 0x1234 goes out as 0x34, then 0x12, possibly to two devices.
    out8(port, static_cast<std::uint8_t>(value & 0xFF));
    out8(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

}  // namespace pc
