#include "shell/ViewSnapshot.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>

#include "base/Constants.hpp"
#include "orbit/Calendar.hpp"
#include "remote/StationView.hpp"
#include "shell/Tracker.hpp"

namespace shell {

namespace {

using base::degreesPerRadian;
constexpr double secondsPerDay = 86400;
constexpr double secondsPerHour = 3600;

template <std::size_t N>
void copyText(remote::FixedText<N>& to, std::string_view from) {
    to.length = static_cast<std::uint8_t>(std::min(from.size(), N));
    if (to.length > 0) std::memcpy(to.bytes.data(), from.data(), to.length);
}

// Seconds of the Unix epoch of a day number counted from 1 January of year (1.0
// is its 0 h UTC).
double unixTime(int year, double dayNumber) {
    using namespace std::chrono;
    const auto jan1 = sys_days(std::chrono::year(year) / January / 1);
    return static_cast<double>(jan1.time_since_epoch().count()) * secondsPerDay +
           (dayNumber - 1.0) * secondsPerDay;
}

remote::RotatorState rotatorState(std::int16_t s) {
    switch (s) {
        case 1:
            return remote::RotatorState::Moving;
        case 2:
            return remote::RotatorState::Overdue;
        case 3:
            return remote::RotatorState::Stopped;
        default:
            return remote::RotatorState::Idle;
    }
}

remote::AxisInfo axisInfo(const rotator::Axis& x) {
    return {x.automatic, rotatorState(x.supervisionState), x.commanded};
}

// What the parallel-port unit tells of the antenna: in manual mode its read-out,
// in automatic mode the target once the unit reports it reached. Neither is
// known while an automatic axis moves.
remote::AntennaReadBack readBack(const rotator::Rotator& r) {
    remote::AntennaReadBack a;
    const auto known = [](const rotator::Axis& x) {
        return !x.automatic || x.supervisionState == rotator::idle;
    };
    if (!r.antennaControl || !known(r.azimuth) || !known(r.elevation)) return a;
    a.known = true;
    a.azimuth = r.azimuth.automatic ? r.azimuth.commanded : r.azimuth.manualReading;
    a.elevation = r.elevation.automatic ? r.elevation.commanded : r.elevation.manualReading;
    a.physicalAzimuth = a.azimuth;
    a.physicalElevation = a.elevation;
    return a;
}

}  // namespace

void takeSnapshot(const Tracker& t, remote::Snapshot& s) {
    const auto& time = t.timeKeeper;
    const auto& look = t.satellite.look;
    const auto& st = t.state;
    const int year = time.epochYearFull;
    s.utc = unixTime(year, time.currentTime);
    copyText(s.satellite, st.currentSat.view());
    const bool currentIs1 = st.currentSat == st.sat1Name;
    s.twoSatellites = st.twoSatMode;
    copyText(s.otherSatellite,
             st.twoSatMode ? (currentIs1 ? st.sat2Name : st.sat1Name).view() : std::string_view{});
    s.azimuth = look.azimuthRad * degreesPerRadian;
    s.elevation = look.elevationExact;
    s.rangeKm = look.slantRange;
    // The CAT Doppler's own computation, at the moment the snapshot shows: smooth
    // through a new revolution, where differences of the tracking's ranges step.
    s.rangeRateKmS =
        -orbit::rangeRateAt(t.satellite, time, time.currentTime).approachSpeed / secondsPerHour;
    s.approachKmh = t.doppler.approachSpeed;
    s.rxTargetMHz = t.doppler.rxTargetFrequency;
    s.dopplerHzPerMHz = t.doppler.dopplerHzPerMHz;
    s.subLatitude = t.satellite.orbit.subLat * degreesPerRadian;
    s.subLongitude = t.satellite.orbit.subLon * degreesPerRadian;
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& slot = t.passSearch.slots[i];
        remote::PassInfo& p = s.passes[i];
        const bool used = i == 0 || st.twoSatMode;
        copyText(p.satellite,
                 used ? (i == 0 ? st.sat1Name : st.sat2Name).view() : std::string_view{});
        // 1.0 is "not computed"; a negative hhmm, a search cut off.
        p.aosKnown = used && slot.aosTime != 1.0 && slot.aosHhmm > 0;
        p.aos = unixTime(year, slot.aosTime);
        p.losKnown = p.aosKnown && slot.losTime > slot.aosTime;
        p.los = unixTime(year, slot.losTime);
        p.maxElevation = slot.maxElevation;
    }
    const auto& r = t.rotator;
    s.antennaControl = r.antennaControl;
    s.azimuthAxis = axisInfo(r.azimuth);
    s.elevationAxis = axisInfo(r.elevation);
    s.antenna = readBack(r);
    if (t.rotatorPlans.attached()) {
        // The daemon's own report beats what the old unit's lines tell.
        t.rotatorPlans.describe(s.rotatorPlan, s.antenna);
        s.rotatorPlan.aos = unixTime(year, t.rotatorPlans.aosDay);
        s.rotatorPlan.los = unixTime(year, t.rotatorPlans.losDay);
    }
    s.rig.cat = t.tuning.cat.active();
    s.rig.rxMHz = s.rig.cat ? static_cast<double>(t.tuning.cat.last.rxHz) / 1e6 : 0;
    s.rig.txMHz = s.rig.cat ? static_cast<double>(t.tuning.cat.last.txHz) / 1e6 : 0;
    // A CAT rig is on the frequency the panel shows; the pulse receiver's dial
    // stands still meanwhile.
    s.tunedMHz = t.tuning.cat.active() ? t.doppler.rxTargetFrequency : t.tuning.rxTunedFrequency;
    s.testStep = st.testStep;
    s.zoneOffsetHours = time.clockOffsetHours;
    s.elementAgeDays = orbit::elementAgeDays(t.satellite.elements.epochDay, time.currentTime);
    copyText(s.notice, t.noticeShownText);
    // The cells in one copy where the display keeps them in one block, as it
    // does; cell by cell otherwise.
    const auto& d = t.machine.display;
    constexpr int columns = pc::Display::columns;
    constexpr int rows = pc::Display::rows;
    const pc::Cell* first = &d.cell(1, 1);
    if (&d.cell(columns, rows) == first + (columns * rows - 1)) {
        std::memcpy(static_cast<void*>(s.screen.data()), first, sizeof s.screen);
    } else {
        for (int row = 1; row <= rows; ++row)
            for (int col = 1; col <= columns; ++col)
                s.screen[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)] =
                    d.cell(col, row);
    }
}

void publishToView(const Tracker& t, remote::StationView& view) {
    takeSnapshot(t, view.next());
    view.publish(t.machine.display);
}

}  // namespace shell
