#pragma once
// The rotator's physical range behind rotctld and how the old unit's 0-360
// degree directions are laid into it for a pass: as they are, beyond 360 or
// below 0 (overlap), or turned over the zenith (flip: azimuth + 180, elevation
// 180 - e). The shell's pass planner chooses the layout; RotctldUnit maps each
// target it sends and each position it reads back through it.

#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "devices/RotatorControlUnit.hpp"

namespace devices::hamlib {

struct RotatorRange {
    double azMinDeg = 0;
    double azMaxDeg = 360;
    double elMaxDeg = 90;
    // Elevation over the zenith to the other horizon.
    bool flips() const { return elMaxDeg >= 180; }
    // "AZMIN:AZMAX" or "AZMIN:AZMAX,ELMAX", as the operator writes it.
    std::string text() const;
};

// "AZ,EL" as the operator writes it, whole degrees without decimals.
std::string directionText(Direction d);

// "0:450", "-180:180", "0:360,180": the azimuth span at least 360 and at most
// 720 degrees, within -360 .. 720; the elevation 1 .. 180. Empty otherwise.
std::optional<RotatorRange> parseRotatorRange(std::string_view text);

using devices::Direction;

// The physical azimuths one pass keeps to, and where it starts.
struct PassLayout {
    bool flip = false;
    double spanLowDeg = 0;  // the pass's physical azimuths lie in low .. high
    double spanHighDeg = 360;
    double startAzDeg = 0;  // the physical azimuth of its first direction
    bool operator==(const PassLayout&) const = default;
    // The whole range, for the time between passes.
    static PassLayout whole(const RotatorRange& range, bool flip = false);
};

// A pointing correction or the unit's threshold may take a target this far
// outside the span the pass was planned in.
inline constexpr double layoutMarginDeg = 20;

// The physical direction of a satellite direction (0-360 degrees of azimuth):
// of the azimuths that name it within the range, the one inside the layout's
// span nearest nearAzDeg (the azimuth last sent), or failing that the nearest in
// the range; an end stop when the range cannot reach it at all. Given the
// elevation last sent too, a rotator that flips may take the direction the
// other way over the top where that lies nearer: a pass near the zenith is
// then flown over it instead of swinging the azimuth round.
Direction physicalDirection(Direction satellite, const PassLayout& layout,
                            const RotatorRange& range, double nearAzDeg,
                            double nearElDeg = std::numeric_limits<double>::quiet_NaN());

// The satellite direction (azimuth 0 .. below 360, elevation up to 90) a
// physical position points to.
Direction pointedDirection(Direction physical, bool flip);

// The angle between two satellite directions, degrees.
double separationDeg(Direction a, Direction b);

}  // namespace devices::hamlib
