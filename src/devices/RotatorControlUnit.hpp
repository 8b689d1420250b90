#pragma once
// The register side of the two-channel rotator control unit on the parallel
// port, shared by the simulated station and the Hamlib emulation: the data byte
// is taken by the channel that control bit 3 selects when the strobe (bit 0)
// rises; status bit 7 is the unit on, bit 4 the selected channel at its target,
// bit 3 its manual switch. Counts and degrees meet through a CountScale.

#include <array>
#include <cstdint>
#include <optional>

#include "pc/ParallelPort.hpp"

namespace devices {

// Counts of the unit to degrees and back, as the station's calibration gives them.
class CountScale {
  public:
    virtual ~CountScale() = default;
    virtual double countToAzimuth(double count) const = 0;
    virtual double countToElevation(double count) const = 0;
    // The position count of an azimuth, the one nearest nearCount where the
    // range holds the same direction twice.
    virtual double azimuthToPosition(double azimuthDeg, double nearCount) const = 0;
    virtual double elevationToPosition(double elevationDeg) const = 0;
    // Counts of one full azimuth turn and of the elevation travel (90 degrees).
    virtual double azimuthTurnCounts() const = 0;
    virtual double elevationTravelCounts() const = 0;
};

// A direction in degrees: a satellite's (azimuth 0 .. 360) or a rotator's
// physical position.
struct Direction {
    double azimuthDeg = 0;
    double elevationDeg = 0;
    bool operator==(const Direction&) const = default;
};

// A unit that reads its position back: the satellite direction the antenna
// points to, empty while unknown.
class AntennaPosition {
  public:
    virtual ~AntennaPosition() = default;
    virtual std::optional<Direction> antennaDirection() const = 0;
};

struct ControlUnitLatches {
    static constexpr int azimuth = 0;
    static constexpr int elevation = 1;

    std::array<std::uint8_t, 2> target{};
    std::uint8_t data = 0;
    std::uint8_t control = pc::lpt::control::biosIdle;

    int selected() const { return (control & pc::lpt::control::selectIn) ? azimuth : elevation; }
    // The channel whose latch took the data byte, or -1.
    int writeControl(std::uint8_t value) {
        const bool rising =
            !(control & pc::lpt::control::strobe) && (value & pc::lpt::control::strobe);
        control = value;
        if (!rising) return -1;
        const int ch = selected();
        target[static_cast<std::size_t>(ch)] = data;
        return ch;
    }
    static std::uint8_t status(bool unitOn, bool atTarget, bool manual) {
        std::uint8_t s = 0;
        if (unitOn) s |= pc::lpt::status::busy;
        if (atTarget) s |= pc::lpt::status::select;
        if (manual) s |= pc::lpt::status::error;
        return s;
    }
};

}  // namespace devices
