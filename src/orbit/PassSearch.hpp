#pragma once
// The pass search as a state the tracking cycle steps: rise (AOS), culmination and
// set (LOS) of the current satellite, found by moving the computation time ahead
// one step per cycle; the results go to the satellite's slot. The tracking cycle
// calls startPassSearch and, in every search cycle after propagate, lookAngles,
// updateShownTime and the map track update, passSearchStep.

#include <array>
#include <cstdint>

#include "datafiles/PString.hpp"
#include "orbit/Satellite.hpp"
#include "orbit/TimeKeeper.hpp"

namespace orbit {

// Pass values of one chosen satellite.
struct PassSlot {
    double aosTime = 1.0;               // day number; 1.0 = not computed
    double aosHhmm = 0;                 // hours * 100 + minutes of the shown time; -1 = cut off
    double maxElevation = 0;            // degrees
    double losTime = 0;                 // day number
    datafiles::PString<4> passMinutes;  // (LOS - AOS) * 1440, width 3, no decimals
};

enum class SearchStep {
    Continue,  // restart the cycle at once with the next step
    Finished,  // LOS found and the time put back: the cycle restarts in real time
};

struct PassSearch {
    // AOS when the exact elevation first exceeds this, degrees.
    static constexpr double aosThreshold = -0.3;
    // End of the pass at this elevation or lower, degrees.
    static constexpr double losThreshold = -0.1;

    // The one flag of the marks: false from the start of a search until the cycle
    // enables them again after it; the map reads it, never keeps its own.
    bool marksEnabled = true;
    bool aosFound = false;       // the maximum has been found
    bool losFound = false;       // the search is over
    double riseMarker = -10;     // exact elevation of the step the AOS was recorded at
    double maxElevation = -100;  // degrees; -100 after every satellite change
    double savedTime = 0;
    double savedStartDay = 0;
    double savedDay = 0;
    double savedMonth = 0;
    double savedYear2 = 0;
    std::array<PassSlot, 2> slots{};  // satellite 1 and satellite 2
    datafiles::PString<45> aosText;
    // The AOS values as the search found them, put back when a rise proves false.
    std::array<double, 2> savedAosTime{};
    std::array<double, 2> savedAosHhmm{};
    datafiles::PString<45> savedAosText;
    datafiles::PString<45> maxText;
    datafiles::PString<45> losText;
    double maxTime = 0;  // currentTime at which the maximum was recognised
    // A pass table leaves the shown time as it stood between its steps (it keeps
    // only the day's turn, which moves the time floor): the search brings it up to
    // the step's time where it records it.
    bool shownTimeOnDemand = false;

    // Start-up: no AOS computed or shown for either satellite, no search result.
    void resetForStartup() {
        for (auto& slot : slots) {
            slot.aosTime = 1.0;
            slot.aosHhmm = 0;
            slot.passMinutes.clear();
        }
        losFound = false;
    }
    // A change of satellite: the next search starts from no maximum.
    void forgetMaximum() { maxElevation = -100; }
    // The first tracking pass after a search: the marks are drawn again.
    void enableMarks() { marksEnabled = true; }

    void startPassSearch(const TimeKeeper& time);
    // One step at the simulated time (the satellite has been propagated and its
    // look angles and the shown time updated). The satellite's slot is slot 1 when
    // currentSat is sat1Name, else slot 2 (the maximum elevation goes to slot 2
    // only when currentSat is sat2Name).
    SearchStep passSearchStep(const Satellite& satellite, TimeKeeper& time,
                              const datafiles::PString<13>& currentSat,
                              const datafiles::PString<13>& sat1Name,
                              const datafiles::PString<13>& sat2Name);
    // Ends the search as at its LOS, at the time of this step: the LOS text and the
    // slot's LOS and pass length, then the time put back. The LOS phase's last step,
    // and the end of a search that never sets.
    SearchStep finishAtLos(TimeKeeper& time, const datafiles::PString<13>& currentSat,
                           const datafiles::PString<13>& sat1Name);
    // Puts back the time values saved at the start.
    void restoreTime(TimeKeeper& time) const;

  private:
    void recordAos(double elevation, TimeKeeper& time, PassSlot& slot);
    void recordMaximum(TimeKeeper& time, const datafiles::PString<13>& currentSat,
                       const datafiles::PString<13>& sat1Name,
                       const datafiles::PString<13>& sat2Name);
    void bringShownTime(TimeKeeper& time) const {
        if (shownTimeOnDemand) time.updateShownTime();
    }
};

// In the header, so that a pass table's loop inlines it.
inline SearchStep PassSearch::passSearchStep(const Satellite& satellite, TimeKeeper& time,
                                             const datafiles::PString<13>& currentSat,
                                             const datafiles::PString<13>& sat1Name,
                                             const datafiles::PString<13>& sat2Name) {
    const double e = satellite.look.elevationExact;
    const double n = satellite.elements.meanMotion;
    // The names are compared only by the steps that touch a slot, a few a pass.
    const auto slotIndex = [&] { return currentSat == sat1Name ? std::size_t{0} : 1; };

    if (!aosFound) {
        // A rise that falls back without reaching the horizon belongs to no pass:
        // forget its AOS so that the next rise records its own, and until then
        // show and check the AOS values of before the search.
        if (riseMarker > -9 && e <= aosThreshold) {
            riseMarker = -10;
            const std::size_t i = slotIndex();
            slots[i].aosTime = savedAosTime[i];
            slots[i].aosHhmm = savedAosHhmm[i];
            aosText = savedAosText;
        }
        if (e > aosThreshold && riseMarker < -9) recordAos(e, time, slots[slotIndex()]);
        if (e >= maxElevation || e < 0) {
            maxElevation = e;
            time.currentTime += (e > -3 ? 0.002 : 0.01) / n;
            return SearchStep::Continue;
        }
        recordMaximum(time, currentSat, sat1Name, sat2Name);
        return SearchStep::Continue;
    }

    if (e > losThreshold) {
        time.currentTime += 0.002 / n;
        return SearchStep::Continue;
    }
    return finishAtLos(time, currentSat, sat1Name);
}

}  // namespace orbit
