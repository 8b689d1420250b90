/*
 * Computes the list of coming passes on a worker thread and leaves it as JSON for the web view.
 * setSky() stores the station and element sets under the lock and counts the set-up. run() looks
 * at the newest snapshot about once a second, asks passListDue() whether the list is out of date,
 * and if so copies its input, computes without the lock and sets the shared text. stop() ends the
 * thread, cutting a computation short between two satellites.
 */
#include "remote/UpcomingPasses.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>

#include "base/Cp437.hpp"
#include "orbit/PassTable.hpp"
#include "remote/StatusJson.hpp"

namespace remote {

namespace {

constexpr double degreesPerRadian = 57.295779;
// The searches start this long before the list's time, so that a pass in
// progress is found from its AOS.
constexpr double lookBackSeconds = 3 * 3600.0;
// The list is made again after this much station time at the latest.
constexpr double remakeSeconds = 600;
// Points of the sky plot's track from AOS to LOS.
constexpr int trackPoints = 60;

double unixSeconds(const orbit::PassTable& table, double day) {
    return static_cast<double>(pc::toEpochMs(table.toUtc(day))) / 1000.0;
}

// The satellite's direction at a day number of the table's time scale.
SkyPoint lookAt(orbit::PassTable& table, double day) {
    table.time.currentTime = day;
    table.time.applyTimeFloor();
    table.satellite.propagate(table.time);
    table.satellite.lookAngles();
    return {unixSeconds(table, day), table.satellite.look.azimuthRad * degreesPerRadian,
            table.satellite.look.elevationExact};
}

// Ready ends in the default too, when no pass was found or none fell within the list's span.
// StillInView has its own text at the call.
const char* skipReason(orbit::PassTableStatus s) {
    switch (s) {
        case orbit::PassTableStatus::NoOrbit:
            return "no orbit";
        case orbit::PassTableStatus::BeforeEpoch:
            return "element set newer than the time";
        default:
            return "no pass";
    }
}

}  // namespace

PassList computePassList(const std::vector<datafiles::ElementRecord>& records,
                         const datafiles::Station& station, double from,
                         const std::vector<std::string>& tracked, const std::string& current,
                         const std::atomic<bool>* cancel) {
    PassList list;
    list.from = from;
    list.to = from + passListHours * 3600;
    // The tracker loads a name's last record; the list follows it, in file order.
    std::map<std::string, const datafiles::ElementRecord*> byName;
    std::vector<std::string> order;
    for (const auto& r : records) {
        const std::string name(datafiles::PString<13>(r.name.view()).view());
        // The order keeps a name's first place while the map keeps its last record: A, B, A gives
        // A, B with A taken from the third record. The pointers lead into records, which must not
        // change meanwhile.
        if (!byName.count(name)) order.push_back(name);
        byName[name] = &r;
    }
    const auto start = pc::fromEpochMs(static_cast<std::int64_t>(from - lookBackSeconds) * 1000);
    // The look-back is added so that the search still reaches the end of the list: (86400 + 10800)
    // / 86400 = 1.125 days.
    const double days = (passListHours * 3600 + lookBackSeconds) / 86400;
    for (const auto& name : order) {
        // A cancelled list is incomplete; run() sees the same flag and drops it.
        if (cancel && cancel->load()) break;
        const std::string shown = base::cp437ToUtf8(name);
        orbit::PassTable table;
        std::vector<orbit::PassPrediction> found;
        auto status = table.setUp(*byName[name], station, start);
        if (status == orbit::PassTableStatus::Ready) status = table.predict(days, found);
        const bool isTracked = std::find(tracked.begin(), tracked.end(), name) != tracked.end();
        std::size_t shownPasses = 0;
        for (const auto& p : found) {
            UpcomingPass u;
            u.satellite = shown;
            u.tracked = isTracked;
            u.aos = unixSeconds(table, p.aosTime);
            u.culmination = unixSeconds(table, p.maxTime);
            u.los = unixSeconds(table, p.losTime);
            // Keeps what overlaps the span. With from at 12:00, a pass from 11:50 to 12:05 stays
            // with its real AOS, and one that ends at 12:00 sharp goes.
            if (u.los <= from || u.aos >= list.to) continue;
            u.maxElevation = p.maxElevation;
            u.aosAzimuth = p.aosAzimuth;
            u.losAzimuth = p.losAzimuth;
            u.culminationAzimuth = lookAt(table, p.maxTime).azimuth;
            // Only the first pass kept gets a track. The loop includes both ends, so there are 61
            // points; a pass of ten minutes has one every 10 seconds.
            if (name == current && list.trackSatellite.empty()) {
                list.trackSatellite = shown;
                for (int i = 0; i <= trackPoints; ++i)
                    list.track.push_back(
                        lookAt(table, p.aosTime + (p.losTime - p.aosTime) * i / trackPoints));
            }
            list.passes.push_back(std::move(u));
            ++shownPasses;
        }
        if (shownPasses == 0)
            list.skipped.push_back({shown, status == orbit::PassTableStatus::StillInView
                                               ? "always above the horizon"
                                               : skipReason(status)});
    }
    // The passes were gathered satellite by satellite; those with equal AOS stay in file order.
    std::stable_sort(list.passes.begin(), list.passes.end(),
                     [](const UpcomingPass& a, const UpcomingPass& b) { return a.aos < b.aos; });
    return list;
}

std::string passListJson(const PassList& list) {
    nlohmann::json passes = nlohmann::json::array();
    for (const auto& p : list.passes)
        passes.push_back({{"satellite", p.satellite},
                          {"tracked", p.tracked},
                          {"aos", isoTime(p.aos)},
                          {"aosAzimuth", std::round(p.aosAzimuth)},
                          {"culmination", isoTime(p.culmination)},
                          {"maxElevation", std::round(p.maxElevation * 10) / 10},
                          {"culminationAzimuth", std::round(p.culminationAzimuth)},
                          {"los", isoTime(p.los)},
                          {"losAzimuth", std::round(p.losAzimuth)}});
    nlohmann::json skipped = nlohmann::json::array();
    for (const auto& s : list.skipped)
        skipped.push_back({{"satellite", s.satellite}, {"why", s.why}});
    // Stays null when the current satellite has no pass in the span, so the key is there either
    // way.
    nlohmann::json track = nullptr;
    if (!list.trackSatellite.empty()) {
        nlohmann::json points = nlohmann::json::array();
        for (const auto& p : list.track)
            points.push_back({{"time", isoTime(p.time)},
                              {"azimuth", std::round(p.azimuth * 10) / 10},
                              {"elevation", std::round(p.elevation * 10) / 10}});
        track = {{"satellite", list.trackSatellite}, {"points", points}};
    }
    return nlohmann::json{{"from", isoTime(list.from)},
                          {"to", isoTime(list.to)},
                          {"passes", passes},
                          {"skipped", skipped},
                          {"track", track}}
        .dump();
}

bool passListDue(PassListBasis& basis, const Snapshot& s, std::uint64_t sky) {
    const bool up = s.elevation >= 0;
    const bool sameSatellite = s.satellite == basis.satellite;
    // The tracked satellite's LOS: its pass leaves the list.
    const bool passEnded = sameSatellite && basis.satelliteUp && !up;
    // Updated before any return, also when nothing is due: the end of a pass is seen as a change
    // from the last look. Elevation 2 and then -1 gives passEnded once, and the next look finds
    // the satellite already down.
    basis.satelliteUp = up;
    if (sky == 0 || s.pass == 0) return false;
    // A clock that went backwards also makes the list due, as it was made for a later time.
    // Otherwise a list made at 1000 s is due again at 1600 s.
    return !basis.made || sky != basis.sky || !sameSatellite || passEnded || s.utc < basis.utc ||
           s.utc - basis.utc >= remakeSeconds;
}

UpcomingPasses::UpcomingPasses(SnapshotBuffer& source) : snapshots(source) {}

UpcomingPasses::~UpcomingPasses() {
    stop();
}

// For one call per object: stopping is not cleared again, so a thread started after stop() would
// end at once.
void UpcomingPasses::start() {
    thread = std::thread([this] { run(); });
}

void UpcomingPasses::stop() {
    {
        // Set under the lock so that the worker cannot miss the wake-up between its check and its
        // wait. The flag is atomic because the computation reads it without the lock.
        std::lock_guard guard(lock);
        stopping = true;
    }
    wake.notify_all();
    // The check lets stop() be called again, as the destructor does, or without a start().
    if (thread.joinable()) thread.join();
}

void UpcomingPasses::setSky(const datafiles::Station& where,
                            std::vector<datafiles::ElementRecord> sets) {
    {
        std::lock_guard guard(lock);
        station = where;
        records = std::move(sets);
        // Counted together with the data under one lock. Zero means that nothing was handed over
        // yet, and no list is made until then.
        ++skyCount;
    }
    wake.notify_all();
}

void UpcomingPasses::run() {
    PassListBasis basis;
    std::unique_lock guard(lock);
    while (!stopping) {
        // A look a second: the snapshot changes no faster on the real clock.
        wake.wait_for(guard, std::chrono::seconds(1));
        if (stopping) break;
        // Read before the sets are copied. If setSky() comes in between, the newer sets are listed
        // under the older count, and the next look makes the list once more instead of missing a
        // set-up.
        const std::uint64_t sky = skyCount;
        guard.unlock();
        const Snapshot s = snapshots.read();
        const bool due = passListDue(basis, s, sky);
        guard.lock();
        if (!due) continue;
        // Copies, so that the long computation runs without the lock and setSky() does not wait
        // for it.
        const auto sets = records;
        const auto where = station;
        guard.unlock();
        std::vector<std::string> tracked;
        for (const auto& p : s.passes)
            if (p.satellite.length > 0)
                tracked.emplace_back(p.satellite.bytes.data(), p.satellite.length);
        const std::string current(s.satellite.bytes.data(), s.satellite.length);
        const PassList list =
            computePassList(sets, where, std::floor(s.utc), tracked, current, &stopping);
        // Leaves without the lock, which the guard allows, and before text.set(), so that a list
        // cut short does not replace a whole one.
        if (stopping) break;
        text.set(passListJson(list));
        // The basis belongs to this thread alone and needs no lock. It takes the values of the
        // snapshot the list was made from, not of a newer one.
        basis.made = true;
        basis.sky = sky;
        basis.utc = s.utc;
        basis.satellite = s.satellite;
        guard.lock();
    }
}

}  // namespace remote
