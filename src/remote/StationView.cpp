#include "remote/StationView.hpp"

#include <chrono>
#include <cstring>

#include "base/Numbers.hpp"
#include "orbit/Calendar.hpp"
#include "remote/Feed.hpp"
#include "remote/HttpView.hpp"
#include "shell/Tracker.hpp"

namespace remote {

namespace {

constexpr double degreesPerRadian = 57.295779;
constexpr double secondsPerDay = 86400;
// The range rate is taken over at least this much computation time, so that the
// whole-kilometre steps of nearby passes do not show as noise.
constexpr double rangeRateSpanDays = 2.0 / secondsPerDay;

template <std::size_t N>
void copyText(FixedText<N>& to, std::string_view from) {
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

RotatorState rotatorState(std::int16_t s) {
    switch (s) {
        case 1:
            return RotatorState::Moving;
        case 2:
            return RotatorState::Overdue;
        case 3:
            return RotatorState::Stopped;
        default:
            return RotatorState::Idle;
    }
}

AxisInfo axisInfo(const rotator::Axis& x) {
    return {x.automatic, rotatorState(x.supervisionState), x.commanded};
}

// What the parallel-port unit tells of the antenna: in manual mode its read-out,
// in automatic mode the target once the unit reports it reached. Neither is
// known while an automatic axis moves.
AntennaReadBack readBack(const rotator::Rotator& r) {
    AntennaReadBack a;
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

std::optional<int> portOf(const std::string& text) {
    long port = 0;
    if (!base::parseInt(text, port) || port < 1 || port > 65535) return std::nullopt;
    return static_cast<int>(port);
}

std::optional<Endpoint> splitHostPort(const std::string& text) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const auto port = portOf(text.substr(colon + 1));
    if (host.empty() || !port) return std::nullopt;
    return Endpoint{host, *port};
}

}  // namespace

std::optional<Endpoint> parseHttpEndpoint(const std::string& text) {
    if (text.find(':') != std::string::npos) return splitHostPort(text);
    const auto port = portOf(text);
    if (!port) return std::nullopt;
    return Endpoint{"127.0.0.1", *port};
}

std::optional<Endpoint> parseFeedEndpoint(const std::string& text) {
    if (text.rfind("udp:", 0) != 0) return std::nullopt;
    return splitHostPort(text.substr(4));
}

void takeSnapshot(const shell::Tracker& t, RangeRate& rate, Snapshot& s) {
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
    const bool sameSatellite =
        rate.satellite.length == s.satellite.length &&
        std::memcmp(rate.satellite.bytes.data(), s.satellite.bytes.data(), s.satellite.length) == 0;
    if (!sameSatellite) {
        rate = RangeRate{s.satellite};
    }
    const double span = time.currentTime - rate.time;
    if (span >= rangeRateSpanDays || span < 0 || rate.time == 0) {
        if (rate.time != 0 && span > 0)
            rate.kmPerS = (look.slantRange - rate.range) / (span * secondsPerDay);
        rate.range = look.slantRange;
        rate.time = time.currentTime;
    }
    s.rangeRateKmS = rate.kmPerS;
    s.approachKmh = t.doppler.approachSpeed;
    s.rxTargetMHz = t.doppler.rxTargetFrequency;
    s.dopplerHzPerMHz = t.doppler.dopplerHzPerMHz;
    s.subLatitude = t.satellite.orbit.subLat * degreesPerRadian;
    s.subLongitude = t.satellite.orbit.subLon * degreesPerRadian;
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& slot = t.passSearch.slots[i];
        PassInfo& p = s.passes[i];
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

StationView::StationView() = default;

StationView::~StationView() {
    // The servers go before the buffers they read.
    http.reset();
    feed.reset();
    passList.stop();
}

bool StationView::startHttp(const Endpoint& where, std::string& error, std::string& warning) {
    http = std::make_unique<HttpView>(snapshots, pictures, &passList.json());
    if (!http->start(where.host, where.port, error)) {
        http.reset();
        return false;
    }
    passList.start();
    if (!isLoopback(where.host))
        warning = "the web view on " + hostAndPort(where.host, http->port()) +
                  " has no access control: anyone who reaches this address sees the station";
    return true;
}

bool StationView::startFeed(const Endpoint& where, std::string& error) {
    feed = std::make_unique<Feed>(snapshots);
    if (!feed->start(where.host, where.port, error)) {
        feed.reset();
        return false;
    }
    return true;
}

int StationView::httpPort() const {
    return http ? http->port() : 0;
}

void StationView::publish(const shell::Tracker& tracker) {
    Snapshot& s = snapshots.back();
    takeSnapshot(tracker, rate, s);
    ++passes;
    // The real clock gives whole seconds: most passes see what the one before
    // saw, and readers make their texts once per new snapshot, not per pass.
    s.pass = published.pass;
    if (s.pass == 0 || !(s == published)) {
        s.pass = passes;
        published = s;
        snapshots.publish();
    }
    pictures.offer(tracker.machine.display);
    if (feed) {
        if (const std::string e = feed->takeError(); !e.empty()) notices.raise("feed", e);
    }
}

}  // namespace remote
