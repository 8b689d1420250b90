#include "shell/Tracker.hpp"

namespace shell {

void Tracker::writeStatusPanel() {}

void Tracker::writeTrendArrow() {}

}  // namespace shell
