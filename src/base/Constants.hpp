#pragma once
// The numbers every formula of the tracker shares, written as the original
// writes them: the angle factors and the Earth. Orbit, map and data-file code
// and the tools take them from here.

namespace base {

inline constexpr double pi = 3.141592654;
inline constexpr double halfPi = 1.5707963;
inline constexpr double twoPi = 6.2831853;
inline constexpr double degreesPerRadian = 57.295779;
inline constexpr double earthRadius = 6378.16;           // km, equatorial
inline constexpr double gravityConstant = 7.5369793e13;  // a^3 n^2, km and revolutions per day

}  // namespace base
