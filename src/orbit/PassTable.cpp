#include "orbit/PassTable.hpp"

#include <cmath>
#include <cstdio>

#include "base/Numbers.hpp"
#include "orbit/Calendar.hpp"

namespace orbit {

namespace {
// Below this many hours past the shown day's start, the rounding to the minute
// cannot carry the shown time into the next day.
constexpr double shownDayTurnHours = 23.5;
}  // namespace

PassTableStatus PassTable::setUp(const datafiles::ElementRecord& record,
                                 const datafiles::Station& station, const pc::DateTime& startUtc,
                                 const datafiles::FullElementSet* full) {
    if (satellite.prepareElements(record) != Preparation::Ready) return PassTableStatus::NoOrbit;
    satellite.sgp4.reset();
    if (full && !satellite.useSgp4(*full)) return PassTableStatus::Sgp4Refused;
    name.assign(record.name.view());
    time = TimeKeeper{};
    time.setClockDate(startUtc);
    time.computeSiderealRef();
    time.setClockTime(startUtc.hour, startUtc.minute, startUtc.second, satellite.elements, 0, true);
    if (time.currentTime < satellite.elements.epochDay) return PassTableStatus::BeforeEpoch;
    time.startShownDate();
    satellite.attitude = Attitude{};
    satellite.prepareSatellite(time.currentTime, station);
    satellite.resetOrbit();
    search = PassSearch{};
    search.maxElevation = -100;
    search.shownTimeOnDemand = true;
    startTime = time.currentTime;
    return PassTableStatus::Ready;
}

PassTableStatus PassTable::predict(double days, std::vector<PassPrediction>& out) {
    const double end = startTime + days;
    // A pass still going a day after the span is left unfinished.
    const double limit = end + 1;
    const double fineStep = 0.002 / satellite.elements.meanMotion;
    for (;;) {
        search.startPassSearch(time);
        double aosAzimuth = 0;
        double stepAzimuth = 0;
        for (;;) {
            time.applyTimeFloor();  // each step is a search pass of the cycle
            // The cycle's search step without its map track: a table has none.
            satellite.propagateForSearch(time);
            satellite.lookAngles();
            // The shown time turns the day, and with it the time floor, only from
            // 23:30 of the shown day on; before that its text is read by nobody
            // but the search, which brings it up where it records a time.
            if (!search.shownTimeOnDemand ||
                (time.currentTime - time.displayStartDay) * 24 >= shownDayTurnHours)
                time.updateShownTime();
            const bool aosRecorded = search.riseMarker > -9 || search.aosFound;
            if (!aosRecorded && time.currentTime >= end) {
                search.restoreTime(time);
                return PassTableStatus::Ready;
            }
            if (time.currentTime > limit) {
                search.restoreTime(time);
                return PassTableStatus::StillInView;
            }
            ++steps;
            const double stepTime = time.currentTime;
            stepAzimuth = satellite.look.azimuth;
            if (search.passSearchStep(satellite, time, name, name, name) == SearchStep::Finished)
                break;
            if (search.slots[0].aosTime == stepTime) aosAzimuth = stepAzimuth;
        }
        const PassSlot& slot = search.slots[0];
        out.push_back(PassPrediction{slot.aosTime, search.maxTime, slot.maxElevation, slot.losTime,
                                     slot.passMinutes, aosAzimuth, stepAzimuth});
        // As the cycle does after a pass: the next search starts once the rounded
        // elevation is below 0.
        time.currentTime = slot.losTime;
        do {
            time.currentTime += fineStep;
            time.applyTimeFloor();
            satellite.propagateForSearch(time);
            satellite.lookAngles();
        } while (satellite.look.elevation >= 0 && time.currentTime <= limit);
    }
}

pc::DateTime PassTable::toUtc(double dayNumber) const {
    pc::DateTime newYear;
    newYear.year = time.epochYearFull;
    const double seconds = std::round((dayNumber - 1) * 86400.0);
    return pc::fromEpochMs(pc::toEpochMs(newYear) + static_cast<std::int64_t>(seconds) * 1000);
}

std::string formatUtc(const pc::DateTime& t, bool isoForm) {
    const auto within = [](int v, int top) { return v >= 0 && v <= top; };
    if (!within(t.year, 9999) || !within(t.month, 99) || !within(t.day, 99) ||
        !within(t.hour, 99) || !within(t.minute, 99) || !within(t.second, 99)) {
        char text[48];
        std::snprintf(text, sizeof text,
                      isoForm ? "%04d-%02d-%02dT%02d:%02d:%02dZ" : "%04d-%02d-%02d %02d:%02d:%02d",
                      t.year, t.month, t.day, t.hour, t.minute, t.second);
        return text;
    }
    // The digits put in place: a table's lines are mostly times, and printf's
    // parsing of the format would be most of their cost.
    std::string text(isoForm ? "0000-00-00T00:00:00Z" : "0000-00-00 00:00:00");
    const auto put = [&text](std::size_t at, int v, int digits) {
        for (int k = digits - 1; k >= 0; --k, v /= 10)
            text[at + static_cast<std::size_t>(k)] = static_cast<char>('0' + v % 10);
    };
    put(0, t.year, 4);
    put(5, t.month, 2);
    put(8, t.day, 2);
    put(11, t.hour, 2);
    put(14, t.minute, 2);
    put(17, t.second, 2);
    return text;
}

namespace {
// Numbers such as passMinutes are padded to a width, and the padding must not get into the CSV
// fields.
std::string withoutBlanks(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}
}  // namespace

std::string PassTable::csvLine(const PassPrediction& p) const {
    return formatUtc(toUtc(p.aosTime), true) + "," + formatUtc(toUtc(p.maxTime), true) + "," +
           withoutBlanks(base::formatReal(p.maxElevation, 0, 1)) + "," +
           formatUtc(toUtc(p.losTime), true) + "," + withoutBlanks(p.passMinutes.view()) + "," +
           withoutBlanks(base::formatReal(p.aosAzimuth, 0, 0)) + "," +
           withoutBlanks(base::formatReal(p.losAzimuth, 0, 0));
}

std::string PassTable::textLine(const PassPrediction& p) const {
    return formatUtc(toUtc(p.aosTime), false) + "  " + formatUtc(toUtc(p.maxTime), false) + " " +
           base::formatReal(p.maxElevation, 6, 1) + "  " + formatUtc(toUtc(p.losTime), false) +
           " " + std::string(p.passMinutes.view()) + "  " + base::formatReal(p.aosAzimuth, 6, 0) +
           "  " + base::formatReal(p.losAzimuth, 6, 0);
}

double PassTable::elementAgeDays() const {
    // Uses the start of the table, not the clock, which predict moves. The orbit:: prefix is
    // needed because the member hides the free function of the same name.
    return orbit::elementAgeDays(satellite.elements.epochDay, startTime);
}

}  // namespace orbit
