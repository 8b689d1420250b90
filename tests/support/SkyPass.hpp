#pragma once
// Passes for the rotator tests, computed over a round Earth rather than taken
// from an element set, so that each table row says the pass it wants.

#include <algorithm>
#include <cmath>

#include "devices/RotatorControlUnit.hpp"
#include "rotator/PassPlanner.hpp"

namespace testsupport {

inline constexpr double degree = 3.14159265358979323846 / 180;

struct Sky {
    double culminationAz;
    double maxEl;
    bool clockwise = true;
    // The direction at orbit angle theta (radians) from the culmination, with
    // the ground track's closest point beta (radians) from the station.
    devices::Direction at(double beta, double theta) const {
        constexpr double earth = 6371, orbit = 6371 + 420;
        const double u = culminationAz * degree;
        const double a[3] = {std::sin(beta) * std::cos(u), std::sin(beta) * std::sin(u),
                             std::cos(beta)};
        const double side = clockwise ? 1 : -1;
        const double b[3] = {-side * std::sin(u), side * std::cos(u), 0};
        double rel[3];
        for (int i = 0; i < 3; ++i)
            rel[i] = orbit * (std::cos(theta) * a[i] + std::sin(theta) * b[i]);
        rel[2] -= earth;
        double az = std::atan2(rel[1], rel[0]) / degree;
        if (az < 0) az += 360;
        return {az, std::asin(rel[2] / std::hypot(rel[0], rel[1], rel[2])) / degree};
    }
};

// The root of f between lo (f > 0) and hi (f < 0).
template <class F>
inline double halve(F f, double lo, double hi) {
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (f(mid) > 0 ? lo : hi) = mid;
    }
    return lo;
}

// A pass of a satellite 420 km up on a circular orbit of 92.6 minutes, over a
// round Earth: it culminates at maxEl in the direction culminationAz, moving
// clockwise round the station or not, and is seen from 0 degrees on each side.
inline rotator::PassTrack orbitPass(double culminationAz, double maxEl, bool clockwise = true) {
    const Sky sky{culminationAz, maxEl, clockwise};
    const double beta = halve([&](double b) { return sky.at(b, 0).elevationDeg - maxEl; }, 0, 0.5);
    const double edge = halve([&](double t) { return sky.at(beta, t).elevationDeg; }, 0, 0.5);
    const double radiansPerSecond = 2 * 3.14159265358979323846 / (92.6 * 60);
    rotator::PassTrack track;
    const auto last = rotator::PassTrack::capacity - 1;
    for (std::size_t i = 0; i <= last; ++i) {
        const double theta = -edge + 2 * edge * static_cast<double>(i) / last;
        track.add((theta + edge) / radiansPerSecond, sky.at(beta, theta));
    }
    return track;
}

// The direction seconds after AOS, between the track's points (the azimuth the
// short way round).
inline devices::Direction directionAt(const rotator::PassTrack& track, double seconds) {
    std::size_t i = 0;
    while (i + 2 < track.count && track.points[i + 1].seconds <= seconds) ++i;
    const auto& a = track.points[i];
    const auto& b = track.points[i + 1];
    const double f = std::clamp((seconds - a.seconds) / (b.seconds - a.seconds), 0.0, 1.0);
    double d = b.direction.azimuthDeg - a.direction.azimuthDeg;
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    double az = std::fmod(a.direction.azimuthDeg + f * d + 360, 360.0);
    return {az,
            a.direction.elevationDeg + f * (b.direction.elevationDeg - a.direction.elevationDeg)};
}

}  // namespace testsupport
