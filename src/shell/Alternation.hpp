#pragma once
// The two-satellite alternation and the pass announcements as decisions: each rule
// reads and writes the values of an AlternationState and returns the effects the
// tracking cycle then carries out (searches, switches, drawing). The cycle calls,
// in every pass:
//   step 6  checkPassGuards, then startSearchIfDue;
//           in a search pass: checkCutOff (AOS phase only), then checkSearchLimit,
//           then, unless either ended the search, passSearchStep;
//           in every other pass: decideAfterSearch;
//   step 11 passHeaderDue (writePassHeader writes the header when it says so);
//   step 16 decideInTrackingPass.
// A switch ends the pass: the cycle sets currentSat to the target's name (with
// stateLetter 's' when the running time is kept), runs resetSatelliteState, loads
// and prepares the element set and runs satelliteSetup.

#include <cstdint>
#include <string>

#include "datafiles/PString.hpp"
#include "orbit/PassSearch.hpp"

namespace shell {

// The alternation's own flags, kept for the whole run in the tracking state.
struct AlternationFlags {
    bool searchArmed = true;  // a search starts when the rounded elevation is below 0
    bool forceSearch = true;  // the first pass seeing the satellite up searches its pass
    bool passHeaderShown = false;
    bool passSeen = true;       // the followed satellite has been seen up since the last switch
    bool switchAllowed = true;  // cleared for a pass while satellite 1 is about to rise
    // The AOS of satellite 1 that A1 switched for; 0 once satellite 1 has risen (or
    // its search found no AOS). Until then A3 holds satellite 1 by it, since the
    // new search, starting later, may put the AOS up to one search step later.
    double priorityAosTime = 0;
};

// One pass's view of everything the rules read and write, bound to the tracker's
// own values so that the writes land where the rest of the program reads them.
// aosTime1/2 and aosHhmm1/2 are the pass search's slots 1 and 2. Built in each
// pass after updateShownTime, since currentTime is taken as it then stands.
struct AlternationState {
    AlternationFlags& flags;
    orbit::PassSearch& search;  // marksEnabled, aosFound, losFound, savedTime, slots
    std::string& param2;        // "r" cuts a search off after one orbit; emptied by G2, G3
    double& elevation;          // the satellite's look.elevation: G5 lowers it for the pass
    bool twoSatMode = false;
    const datafiles::PString<13>& currentSat;
    const datafiles::PString<13>& sat1Name;
    const datafiles::PString<13>& sat2Name;
    double currentTime = 0;  // day number of this pass (simulated during a search)
    double meanMotion = 0;   // revolutions per day of the current satellite

    orbit::PassSlot& slot1() { return search.slots[0]; }
    orbit::PassSlot& slot2() { return search.slots[1]; }
};

enum class SwitchTo : std::uint8_t { None, Sat1, Sat2 };

// What the cycle does after a rule has decided. Everything not listed here the
// rule has already written into the state.
struct AlternationEffects {
    // Automatic switch to sat1Name or sat2Name; the pass ends.
    SwitchTo switchTo = SwitchTo::None;
    // stateLetter := 's' before the switch, so the set-up keeps the running time.
    bool keepRunningTime = false;
    // azimuth.force := 1 and elevation.force := 1 (rotator).
    bool forceRotators = false;
    // Rule S: clearMessageLine(1), startPassSearch, take the satellite off the map,
    // in single mode put the three map strips back, pointCount := 150, "QRX !" at
    // (38,1), clearMessageLine(2) and (3).
    bool startSearch = false;
    bool panelRedraw = false;  // panelRedraw := 1
    // The search ended early: put back the saved time values (restoreTime).
    bool restoreSearchTime = false;
    // trackLast := pointCount: the ground track drawn so far stays.
    bool keepTrack = false;
    // The search limit in the LOS phase: finish the search as if the LOS were found
    // at this step (PassSearch::finishAtLos).
    bool finishAtLos = false;
    // Rule H: clearMessageLine(1) and the schedule's pass header.
    bool writeHeader = false;

    bool switches() const { return switchTo != SwitchTo::None; }
    // The search pass must not take its search step.
    bool endsSearch() const { return switches() || restoreSearchTime || finishAtLos; }
};

// A search whose simulated time runs this far past its start is ended.
inline constexpr double searchLimitDays = 10.0;

// G1-G5, every pass, before anything else of the alternation.
void checkPassGuards(AlternationState& s);
// Rule S: a search is due when the elevation is below 0 and one is armed.
AlternationEffects startSearchIfDue(AlternationState& s);
// Rules R1 and R2: with "r", a search of the AOS phase running one orbit past its
// start is cut off and the other satellite taken.
AlternationEffects checkCutOff(AlternationState& s);
// A search running searchLimitDays past its start ends: in the AOS phase with the
// slot's AOS at the limit marked cut off, in the LOS phase as if the LOS were found.
AlternationEffects checkSearchLimit(AlternationState& s);
// Rules D1 and D2, in every pass that is not a search pass.
AlternationEffects decideAfterSearch(AlternationState& s);
// Rule H, in every tracking pass.
AlternationEffects passHeaderDue(AlternationState& s);
// Rules A1-A4, in every tracking pass.
AlternationEffects decideInTrackingPass(AlternationState& s);

}  // namespace shell
