#include "shell/Alternation.hpp"

#include <algorithm>
#include <cmath>

namespace shell {

namespace {
// Satellite 1 is not left, and interrupts satellite 2, this long before its AOS.
constexpr double priorityLeadDays = 0.0014;
// Two AOS times closer than this end the "r" rule.
constexpr double sameAosDays = 0.0007;

bool ruleR(const AlternationState& s) {
    return s.param2 == "r";
}

bool searchRunning(const AlternationState& s) {
    return !s.search.marksEnabled && (!s.search.aosFound || !s.search.losFound);
}

// The slot the pass search stores the current satellite's results in.
orbit::PassSlot& currentSlot(AlternationState& s) {
    return s.currentSat == s.sat1Name ? s.slot1() : s.slot2();
}
}  // namespace

void checkPassGuards(AlternationState& s) {
    s.flags.switchAllowed = true;
    if (s.slot2().aosTime > 1 && std::abs(s.slot1().aosTime - s.slot2().aosTime) < sameAosDays)
        s.param2.clear();
    if (s.slot1().aosHhmm == -1 && s.slot2().aosHhmm == -1) s.param2.clear();
    if (!s.twoSatMode) s.slot2().aosTime = 2.0;
    if ((s.flags.forceSearch && s.elevation > 0) || s.slot2().aosTime == 1.0) {
        s.elevation = -0.1;
        s.flags.forceSearch = false;
    }
}

AlternationEffects startSearchIfDue(AlternationState& s) {
    AlternationEffects e;
    if (s.elevation < 0 && s.flags.searchArmed) {
        s.flags.searchArmed = false;
        e.startSearch = true;
        e.panelRedraw = true;
    }
    return e;
}

AlternationEffects checkCutOff(AlternationState& s) {
    AlternationEffects e;
    if (!searchRunning(s) || s.search.aosFound) return e;
    if (!ruleR(s) || !s.twoSatMode) return e;
    const double placeholder = s.search.savedTime + 1 / s.meanMotion;
    if (!(s.currentTime > placeholder)) return e;
    orbit::PassSlot* cut = nullptr;
    if (s.currentSat == s.sat2Name) {
        cut = &s.slot2();
        e.switchTo = SwitchTo::Sat1;
    } else if (s.currentSat == s.sat1Name) {
        cut = &s.slot1();
        e.switchTo = SwitchTo::Sat2;
    } else {
        return e;
    }
    s.flags.searchArmed = false;
    s.search.marksEnabled = true;
    s.search.aosFound = true;
    s.search.losFound = true;
    s.flags.passHeaderShown = false;
    cut->aosTime = placeholder;
    cut->aosHhmm = -1;
    e.keepTrack = true;
    e.restoreSearchTime = true;
    return e;
}

AlternationEffects checkSearchLimit(AlternationState& s) {
    AlternationEffects e;
    if (!searchRunning(s)) return e;
    const double limit = s.search.savedTime + searchLimitDays;
    if (!(s.currentTime > limit)) return e;
    if (s.search.aosFound) {
        // Still up after all this time: the LOS is this step's.
        e.finishAtLos = true;
        return e;
    }
    // Never rose: the pass box shows it as cut off, and tracking goes on as after
    // a LOS, with the first pass after the search taking its decisions.
    orbit::PassSlot& slot = currentSlot(s);
    slot.aosTime = limit;
    slot.aosHhmm = -1;
    s.search.aosFound = true;
    s.search.losFound = true;
    e.restoreSearchTime = true;
    return e;
}

AlternationEffects decideAfterSearch(AlternationState& s) {
    AlternationEffects e;
    const double a1 = s.slot1().aosTime;
    const double a2 = s.slot2().aosTime;
    if (ruleR(s) && s.twoSatMode && a1 < a2 && s.slot1().aosHhmm == -1) {
        e.switchTo = SwitchTo::Sat1;
    } else if ((ruleR(s) && s.twoSatMode && a2 < a1 && s.slot2().aosHhmm == -1) || a2 == 1.0) {
        e.switchTo = SwitchTo::Sat2;
    } else {
        return e;
    }
    s.flags.searchArmed = true;
    return e;
}

AlternationEffects passHeaderDue(AlternationState& s) {
    AlternationEffects e;
    if (s.elevation >= 0 && !s.flags.passHeaderShown) {
        s.flags.passHeaderShown = true;
        s.flags.searchArmed = true;
        e.writeHeader = true;
    }
    return e;
}

AlternationEffects decideInTrackingPass(AlternationState& s) {
    AlternationEffects e;
    const bool onSat1 = s.currentSat == s.sat1Name;
    const bool onSat2 = s.currentSat == s.sat2Name;
    // A1: satellite 1 interrupts satellite 2, even in mid-pass.
    if (onSat2 && s.slot1().aosHhmm > 0 && s.currentTime > s.slot1().aosTime - priorityLeadDays) {
        s.flags.priorityAosTime = s.slot1().aosTime;
        e.switchTo = SwitchTo::Sat1;
        e.keepRunningTime = true;
        return e;
    }
    if (!onSat1 || s.elevation >= 0 || s.slot1().aosHhmm <= 0) s.flags.priorityAosTime = 0;
    // A2: a satellite in view keeps AOS 0 until it is searched again.
    if (s.elevation >= 0 && !s.flags.passSeen) {
        if (onSat1)
            s.slot1().aosTime = 0;
        else if (onSat2)
            s.slot2().aosTime = 0;
        s.flags.passSeen = true;
    }
    // A3: satellite 1 about to rise is not left, nor before it has risen once A1
    // has taken it.
    double aos1 = s.slot1().aosTime;
    if (s.flags.priorityAosTime > 0) aos1 = std::min(aos1, s.flags.priorityAosTime);
    if (s.currentTime > aos1 - priorityLeadDays && onSat1 && s.elevation < 0)
        s.flags.switchAllowed = false;
    // A4: after a pass, the satellite whose pass comes first; equal times give satellite 2.
    if (s.elevation < 0 && s.twoSatMode && s.flags.passSeen && s.flags.switchAllowed) {
        e.keepRunningTime = true;
        e.forceRotators = true;
        e.switchTo = s.slot1().aosTime < s.slot2().aosTime ? SwitchTo::Sat1 : SwitchTo::Sat2;
        if (s.slot1().aosTime > 0 && s.slot2().aosTime > 0) s.flags.passSeen = false;
    }
    return e;
}

}  // namespace shell
