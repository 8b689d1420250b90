/*
 * Converts an orbital element set between its file bytes and its fields. The name takes 16 bytes,
 * a length byte and 15 characters, so the year sits at 16 and the ten 6-byte reals start at 18,
 * giving 18 + 10 * 6 = 78. Values pass through without range checks, so code that uses them must
 * cope with whatever the file holds.
 */
#include "datafiles/ElementRecord.hpp"

#include "datafiles/Real48.hpp"

namespace datafiles {

ElementRecord ElementRecord::decode(std::span<const std::uint8_t, size> b) {
    ElementRecord r;
    r.name = PString<15>::decode(b, 0);
    r.epochYear = readInt16(b, 16);
    r.epochDay = readReal48(b, 18);
    r.inclination = readReal48(b, 24);
    r.raan = readReal48(b, 30);
    r.eccentricity = readReal48(b, 36);
    r.argPerigee = readReal48(b, 42);
    r.meanAnomaly = readReal48(b, 48);
    r.meanMotion = readReal48(b, 54);
    r.decayRate = readReal48(b, 60);
    r.epochOrbit = readReal48(b, 66);
    r.semiMajorAxis = readReal48(b, 72);
    return r;
}

std::array<std::uint8_t, ElementRecord::size> ElementRecord::encode() const {
    std::array<std::uint8_t, size> b{};
    name.encode(b, 0);
    writeInt16(b, 16, epochYear);
    writeReal48(b, 18, epochDay);
    writeReal48(b, 24, inclination);
    writeReal48(b, 30, raan);
    writeReal48(b, 36, eccentricity);
    writeReal48(b, 42, argPerigee);
    writeReal48(b, 48, meanAnomaly);
    writeReal48(b, 54, meanMotion);
    writeReal48(b, 60, decayRate);
    writeReal48(b, 66, epochOrbit);
    writeReal48(b, 72, semiMajorAxis);
    return b;
}

}  // namespace datafiles
