#pragma once
// The WGS-72 constants of SGP4 and SDP4 and the exact angle factors, shared by
// Sgp4.cpp and DeepSpace.cpp; the rest of the tracker keeps its own.

#include <cmath>

#include "orbit/Sgp4.hpp"

namespace orbit::sgp4 {

inline constexpr double pi = 3.14159265358979323846;
inline constexpr double twoPi = 2.0 * pi;
inline constexpr double minutesPerDay = 1440.0;
inline constexpr double j2 = 0.001082616;
inline constexpr double j3 = -0.00000253881;
inline constexpr double j4 = -0.00000165597;
inline constexpr double j3OverJ2 = j3 / j2;
// sqrt(mu / R^3) per minute: the time unit of the model is 1 / xke minutes.
inline const double xke =
    60.0 / std::sqrt(earthRadiusWgs72 * earthRadiusWgs72 * earthRadiusWgs72 / muWgs72);
inline const double velocityKmPerSecond = earthRadiusWgs72 * xke / 60.0;
// The Earth's rotation, radians per minute.
inline constexpr double earthRotation = 4.37526908801129966e-3;

}  // namespace orbit::sgp4
