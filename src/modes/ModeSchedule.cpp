/*
 * Keeps the schedule state at "none" whichever satellite is passed in, so hasSchedule turns false
 * after each load; clearing the phase table starts at entry 1 and leaves entry 0 alone.
 */
#include "modes/ModeSchedule.hpp"

namespace modes {

ModeSchedule::ModeSchedule(platform::Machine& m, const datafiles::MessageLines& msg)
    : machine(m), messages(msg) {}

void ModeSchedule::loadModeSchedule(const datafiles::PString<13>&) {
    modeKind = '0';
}

void ModeSchedule::clearPhaseTable() {
    for (std::size_t i = 1; i < phaseModeName.size(); ++i) {
        phaseModeName[i].clear();
        phaseStart[i] = 0;
        phaseEnd[i] = 0;
    }
}

void ModeSchedule::showCurrentMode() {}

void ModeSchedule::showPassHeader() {}

}  // namespace modes
