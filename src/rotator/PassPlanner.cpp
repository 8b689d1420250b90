/*
 * Chooses how the antenna flies a pass by simulating it in half-second steps for the candidate
 * layouts. planPass unwraps the track's azimuths into one curve, shifts it by whole turns and
 * scores each placement that fits the range, unflipped first and then flipped if the range allows
 * it. offTargetSeconds does the scoring: it moves a rate-limited Antenna after the satellite and
 * adds up the time spent outside the tolerance.
 */
#include "rotator/PassPlanner.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rotator {

namespace {

using devices::hamlib::physicalDirection;
using devices::hamlib::pointedDirection;
using devices::hamlib::separationDeg;

constexpr double stepSeconds = 0.5;
// Off-target times closer than this are equal: the simpler plan wins.
constexpr double equalSeconds = 1;

// The difference is not shortened across north, because physical azimuths stand for real travel:
// from 350 to 10 at 6 degrees per second takes about 57 seconds.
double towards(double from, double to, double maxStep) {
    return from + std::clamp(to - from, -maxStep, maxStep);
}

// The direction between two points of the track, azimuth taken the short way.
Direction between(const PassTrack::Point& a, const PassTrack::Point& b, double t) {
    const double span = b.seconds - a.seconds;
    const double f = span > 0 ? (t - a.seconds) / span : 0;
    double dAz = b.direction.azimuthDeg - a.direction.azimuthDeg;
    // From 350 to 10 the plain difference of -340 becomes 20, so halfway gives 360, which the wrap
    // below turns into 0.
    if (dAz > 180) dAz -= 360;
    if (dAz < -180) dAz += 360;
    double az = a.direction.azimuthDeg + f * dAz;
    if (az < 0) az += 360;
    if (az >= 360) az -= 360;
    return {az,
            a.direction.elevationDeg + f * (b.direction.elevationDeg - a.direction.elevationDeg)};
}

struct Antenna {
    Direction at;
    void step(Direction target, const PlanInput& in) {
        at.azimuthDeg =
            towards(at.azimuthDeg, target.azimuthDeg, in.rates.azimuthDegPerS * stepSeconds);
        at.elevationDeg =
            towards(at.elevationDeg, target.elevationDeg, in.rates.elevationDegPerS * stepSeconds);
    }
};

// The track's azimuths (turned for a flip) as one continuous curve from its
// first, within 0 .. 360: its lowest and highest.
std::pair<double, double> unwrappedExtent(const PassTrack& track, bool flip, double& first) {
    double wrapped = 0, curve = 0, lo = 0, hi = 0;
    for (std::size_t i = 0; i < track.count; ++i) {
        double a = std::fmod(track.points[i].direction.azimuthDeg + (flip ? 180 : 0), 360.0);
        if (a < 0) a += 360;
        if (i == 0) {
            wrapped = curve = lo = hi = first = a;
            continue;
        }
        double d = a - wrapped;
        // Azimuths 350, 10, 30 give the curve 350, 370, 390. This holds only while neighbouring
        // points lie less than 180 degrees apart.
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        wrapped = a;
        curve += d;
        lo = std::min(lo, curve);
        hi = std::max(hi, curve);
    }
    return {lo, hi};
}

// Ties follow the declaration order of PlanKind, so reordering the enum changes which plan wins.
int rank(PlanKind k) {
    return static_cast<int>(k);
}

}  // namespace

double offTargetSeconds(const PlanInput& in, const PassLayout& layout) {
    const PassTrack& track = in.track;
    if (track.count == 0) return 0;
    Antenna antenna{in.antenna};
    const Direction start =
        physicalDirection(track.points[0].direction, layout, in.range, layout.startAzDeg);
    for (double t = 0; t < in.leadSeconds; t += stepSeconds) antenna.step(start, in);
    Direction last = start;
    double off = 0;
    const double end = track.points[track.count - 1].seconds;
    std::size_t i = 0;
    for (double t = 0; t <= end; t += stepSeconds) {
        while (i + 1 < track.count - 1 && track.points[i + 1].seconds <= t) ++i;
        const auto& a = track.points[i];
        const auto& b = track.points[std::min(i + 1, track.count - 1)];
        const Direction satellite = between(a, b, t);
        Direction target =
            physicalDirection(satellite, layout, in.range, last.azimuthDeg, last.elevationDeg);
        // A satellite above elMaxDeg leaves the antenna waiting at the limit, and the remaining
        // gap counts as off target once it exceeds the tolerance.
        target.elevationDeg = std::clamp(target.elevationDeg, 0.0, in.range.elMaxDeg);
        last = target;
        antenna.step(target, in);
        if (separationDeg(pointedDirection(antenna.at, layout.flip), satellite) > in.toleranceDeg)
            off += stepSeconds;
    }
    return off;
}

PassPlan planPass(const PlanInput& in) {
    PassPlan best;
    best.offTargetSeconds = std::numeric_limits<double>::infinity();
    const RotatorRange& r = in.range;
    auto consider = [&](PlanKind kind, const PassLayout& layout) {
        const double off = offTargetSeconds(in, layout);
        const bool better =
            off < best.offTargetSeconds - equalSeconds ||
            (off < best.offTargetSeconds + equalSeconds && rank(kind) < rank(best.kind));
        if (!better) return;
        best.kind = kind;
        best.layout = layout;
        best.offTargetSeconds = off;
    };
    for (bool flip : {false, true}) {
        if (flip && !r.flips()) continue;
        double first = 0;
        const auto [lo, hi] = unwrappedExtent(in.track, flip, first);
        bool fitted = false;
        for (int k = -2; k <= 2; ++k) {
            const double shift = 360.0 * k;
            // In a range of 0 to 450, a pass from 350 to 390 fits only unshifted and is an
            // Overlap; one from 10 to 30 is tried as Normal and again at 370 to 390 as Overlap.
            // The 1e-9 absorbs rounding at the stops.
            if (lo + shift < r.azMinDeg - 1e-9 || hi + shift > r.azMaxDeg + 1e-9) continue;
            fitted = true;
            const PassLayout layout{flip, lo + shift, hi + shift, first + shift};
            const bool beyond = lo + shift < 0 || hi + shift > 360;
            consider(flip ? PlanKind::Flip : beyond ? PlanKind::Overlap : PlanKind::Normal, layout);
        }
        if (fitted) continue;
        // No span of the range holds the pass: it turns round at a stop, from
        // whichever start loses the least.
        for (int k = -2; k <= 2; ++k) {
            const double a = first + 360.0 * k;
            if (a < r.azMinDeg - 1e-9 || a > r.azMaxDeg + 1e-9) continue;
            PassLayout layout = PassLayout::whole(r, flip);
            layout.startAzDeg = a;
            consider(flip                 ? PlanKind::Flip
                     : (a < 0 || a > 360) ? PlanKind::Overlap
                                          : PlanKind::Normal,
                     layout);
        }
    }
    if (in.track.count > 0)
        best.start =
            physicalDirection(in.track.points[0].direction, best.layout, r, best.layout.startAzDeg);
    best.start.elevationDeg = std::clamp(best.start.elevationDeg, 0.0, r.elMaxDeg);
    // Still infinite if no layout was considered, as when no start lies within the range; the
    // default plan then reports 0.
    if (!std::isfinite(best.offTargetSeconds)) best.offTargetSeconds = 0;
    return best;
}

}  // namespace rotator
