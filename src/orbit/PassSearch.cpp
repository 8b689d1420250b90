/*
 * Records the rise, maximum and set of a pass search as texts and slot values, and saves and
 * restores the clock around it. startPassSearch comes first, because it stores the time that
 * finishAtLos puts back at the end. In between, passSearchStep moves the time on and calls the
 * recorders as the elevation crosses a threshold or starts to fall.
 */
#include "orbit/PassSearch.hpp"

#include <array>
#include <string_view>

#include "base/Numbers.hpp"

namespace orbit {

namespace {
// The pass texts, put together in place: a search step allocates nothing.
class PassText {
  public:
    PassText& operator<<(std::string_view s) {
        // Characters beyond the array's 45 are dropped, so an overlong text is cut short.
        for (char c : s)
            if (length < chars.size()) chars[length++] = c;
        return *this;
    }
    std::string_view view() const { return {chars.data(), length}; }

  private:
    std::array<char, 45> chars{};
    std::size_t length = 0;
};
}  // namespace

void PassSearch::startPassSearch(const TimeKeeper& time) {
    marksEnabled = false;
    aosFound = false;
    losFound = false;
    // Means no rise recorded yet: passSearchStep tests against -9, and a recorded elevation is
    // above -0.3.
    riseMarker = -10;
    savedTime = time.currentTime;
    savedStartDay = time.displayStartDay;
    savedDay = time.displayDay;
    savedMonth = time.displayMonth;
    savedYear2 = time.displayYear2;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        savedAosTime[i] = slots[i].aosTime;
        savedAosHhmm[i] = slots[i].aosHhmm;
    }
    savedAosText = aosText;
}

void PassSearch::restoreTime(TimeKeeper& time) const {
    time.currentTime = savedTime;
    time.displayStartDay = savedStartDay;
    time.displayDay = savedDay;
    time.displayMonth = static_cast<int>(savedMonth);
    time.displayYear2 = savedYear2;
}

// Apart from the step, which runs a few thousand times for each time these do.
void PassSearch::recordAos(double elevation, TimeKeeper& time, PassSlot& slot) {
    riseMarker = elevation;
    bringShownTime(time);
    slot.aosTime = time.currentTime;
    slot.aosHhmm = time.hhmm;
    aosText.assign(
        (PassText{} << "AOS: UTC " << time.hhmmString().view() << " " << time.dateString().view())
            .view());
}

void PassSearch::recordMaximum(TimeKeeper& time, const datafiles::PString<13>& currentSat,
                               const datafiles::PString<13>& sat1Name,
                               const datafiles::PString<13>& sat2Name) {
    // The maximum is recognised at the first elevation of 0 or more below the running maximum:
    // with 41.2, 41.5, 41.4 the time is the third step's, the elevation the second's.
    maxTime = time.currentTime;
    bringShownTime(time);
    maxText.assign((PassText{} << "El--> " << base::formatReal(maxElevation, 2, 0) << " UTC "
                               << time.hhmmString().view() << " " << time.dateString().view())
                       .view());
    if (currentSat == sat1Name)
        slots[0].maxElevation = maxElevation;
    else if (currentSat == sat2Name)
        slots[1].maxElevation = maxElevation;
    aosFound = true;
}

SearchStep PassSearch::finishAtLos(TimeKeeper& time, const datafiles::PString<13>& currentSat,
                                   const datafiles::PString<13>& sat1Name) {
    // Any name but sat1Name selects the second slot here, whereas recordMaximum needs a match with
    // sat2Name.
    PassSlot& slot = slots[currentSat == sat1Name ? 0 : 1];
    bringShownTime(time);
    losText.assign(
        (PassText{} << "LOS: UTC " << time.hhmmString().view() << " " << time.dateString().view())
            .view());
    // Uses the time of the LOS step, so it must precede restoreTime; 0.01 day gives 14.4, shown as
    // 14.
    slot.passMinutes.assign(base::formatReal((time.currentTime - slot.aosTime) * 1440, 3, 0));
    slot.losTime = time.currentTime;
    restoreTime(time);
    losFound = true;
    return SearchStep::Finished;
}

}  // namespace orbit
