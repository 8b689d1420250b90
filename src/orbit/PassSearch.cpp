#include "orbit/PassSearch.hpp"

#include <array>
#include <string_view>

#include "base/Numbers.hpp"

namespace orbit {

namespace {
// AOS when the exact elevation first exceeds this, degrees.
constexpr double aosThreshold = -0.3;
// End of the pass at this elevation or lower, degrees.
constexpr double losThreshold = -0.1;

// The pass texts, put together in place: a search step allocates nothing.
class PassText {
  public:
    PassText& operator<<(std::string_view s) {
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

SearchStep PassSearch::passSearchStep(const Satellite& satellite, TimeKeeper& time,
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
    PassSlot& slot = slots[currentSat == sat1Name ? 0 : 1];
    bringShownTime(time);
    losText.assign(
        (PassText{} << "LOS: UTC " << time.hhmmString().view() << " " << time.dateString().view())
            .view());
    slot.passMinutes.assign(base::formatReal((time.currentTime - slot.aosTime) * 1440, 3, 0));
    slot.losTime = time.currentTime;
    restoreTime(time);
    losFound = true;
    return SearchStep::Finished;
}

}  // namespace orbit
