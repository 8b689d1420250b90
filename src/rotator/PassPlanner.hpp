#pragma once
// How a whole pass is to be flown, chosen before AOS from its predicted track:
// as the azimuths come (normal), in one continuous span beyond 360 or below 0
// degrees (overlap), or turned over the zenith (flip), whichever keeps the
// antenna off the satellite the shortest time at the rotator's turn rates. A
// pure function of the pass, the range and the rates; the shell carries the
// plan out through the rotctld unit.

#include <array>
#include <cstdint>

#include "devices/hamlib/RotctldUnitRange.hpp"

namespace rotator {

using devices::hamlib::Direction;
using devices::hamlib::PassLayout;
using devices::hamlib::RotatorRange;

// The satellite's predicted directions from AOS (seconds 0) to LOS.
struct PassTrack {
    struct Point {
        double seconds = 0;
        Direction direction;  // azimuth 0 .. 360
    };
    static constexpr std::size_t capacity = 241;
    std::array<Point, capacity> points{};
    std::size_t count = 0;
    void add(double seconds, Direction d) {
        if (count < capacity) points[count++] = {seconds, d};
    }
};

struct TurnRates {
    double azimuthDegPerS = 6;
    double elevationDegPerS = 6;
};

struct PlanInput {
    PassTrack track;
    RotatorRange range;
    TurnRates rates;
    Direction antenna;        // physical, where the antenna is when the pre-point starts
    double leadSeconds = 0;   // from then to AOS
    double toleranceDeg = 5;  // the antenna is on the satellite within this
};

enum class PlanKind : std::uint8_t { Normal, Overlap, Flip };

struct PassPlan {
    PlanKind kind = PlanKind::Normal;
    PassLayout layout;
    Direction start;  // physical: where the pre-point sends the antenna
    double offTargetSeconds = 0;
};

// The antenna flown through the pass with a layout: seconds from AOS to LOS it
// points further than the tolerance from the satellite.
double offTargetSeconds(const PlanInput& input, const PassLayout& layout);

// The layout with the least time off target; of equals, normal before overlap
// before flip, as the simpler plan surprises nobody.
PassPlan planPass(const PlanInput& input);

}  // namespace rotator
