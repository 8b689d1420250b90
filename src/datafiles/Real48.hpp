#pragma once
// The 6-byte real of every data file, and little-endian integer access. Byte 0 is
// the exponent biased by 129 (0 means 0); bytes 1-5 the 39-bit fraction, least
// significant first; bit 7 of byte 5 the sign.

#include <array>
#include <cstdint>
#include <span>

namespace datafiles {

using Real48Bytes = std::array<std::uint8_t, 6>;

double decodeReal48(std::span<const std::uint8_t, 6> bytes);
// Rounds to the nearest representable value (halves away from zero); 0 for values
// too small and for NaN, the largest magnitude of that sign for values too large or
// infinite.
Real48Bytes encodeReal48(double value);

inline std::int16_t readInt16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}
inline void writeInt16(std::span<std::uint8_t> bytes, std::size_t offset, std::int16_t v) {
    auto u = static_cast<std::uint16_t>(v);
    bytes[offset] = static_cast<std::uint8_t>(u & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(u >> 8);
}
inline double readReal48(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return decodeReal48(std::span<const std::uint8_t, 6>(bytes.data() + offset, 6));
}
inline void writeReal48(std::span<std::uint8_t> bytes, std::size_t offset, double v) {
    Real48Bytes b = encodeReal48(v);
    for (std::size_t i = 0; i < 6; ++i) bytes[offset + i] = b[i];
}

}  // namespace datafiles
