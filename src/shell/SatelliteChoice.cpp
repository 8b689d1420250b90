#include "shell/Tracker.hpp"

namespace shell {

void Tracker::chooseSatellites() {}

void Tracker::showSatelliteList() {}

}  // namespace shell
