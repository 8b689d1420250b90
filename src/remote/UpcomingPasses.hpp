#pragma once
// Every satellite's passes over the next day, for the web view's pass list and
// sky plot: computed on a thread of its own from the element sets and the
// station the shell hands over at each satellite set-up, once at the start,
// after each pass of the tracked satellite and every ten minutes of station
// time. The tracking pass never waits for it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "datafiles/ElementRecord.hpp"
#include "datafiles/StationFile.hpp"
#include "remote/SharedText.hpp"
#include "remote/Snapshot.hpp"

namespace remote {

struct UpcomingPass {
    std::string satellite;  // UTF-8, the 13 characters the tracker lists
    bool tracked = false;   // one of the chosen satellites
    double aos = 0;         // seconds of the Unix epoch
    double culmination = 0;
    double los = 0;
    double maxElevation = 0;  // degrees
    double aosAzimuth = 0;    // degrees
    double culminationAzimuth = 0;
    double losAzimuth = 0;
};

struct SkyPoint {
    double time = 0;       // seconds of the Unix epoch
    double azimuth = 0;    // degrees
    double elevation = 0;  // degrees
};

struct PassList {
    double from = 0;                   // seconds of the Unix epoch: the station time it was made at
    double to = 0;                     // from plus the span
    std::vector<UpcomingPass> passes;  // by AOS
    struct Skipped {
        std::string satellite;
        std::string why;
    };
    std::vector<Skipped> skipped;  // satellites without passes to show, and why
    // The current satellite's pass in progress or next, for the sky plot;
    // satellite empty when it has none within the span.
    std::string trackSatellite;
    std::vector<SkyPoint> track;
};

// Hours of passes the list holds.
constexpr double passListHours = 24;

// The passes of every record whose LOS comes after from and whose AOS before
// from plus the span; tracked names (CP437) are marked, and current's pass
// gets its track. A name twice in the file counts once, by its last record, as
// the tracker loads it. A cancel set meanwhile ends it after the satellite in hand.
PassList computePassList(const std::vector<datafiles::ElementRecord>& records,
                         const datafiles::Station& station, double from,
                         const std::vector<std::string>& tracked, const std::string& current,
                         const std::atomic<bool>* cancel = nullptr);

// The JSON of /passes.json.
std::string passListJson(const PassList& list);

// When the worker makes the list again, decided from what it made it for and
// the newest snapshot.
struct PassListBasis {
    bool made = false;
    std::uint64_t sky = 0;  // the set-up it was made for
    double utc = 0;
    SatelliteName satellite;
    bool satelliteUp = false;  // at the last look
};
// True when it is due; basis.satelliteUp follows the snapshot.
bool passListDue(PassListBasis& basis, const Snapshot& s, std::uint64_t sky);

class UpcomingPasses {
  public:
    explicit UpcomingPasses(SnapshotBuffer& snapshots);
    ~UpcomingPasses();
    UpcomingPasses(const UpcomingPasses&) = delete;
    UpcomingPasses& operator=(const UpcomingPasses&) = delete;

    void start();
    void stop();

    // Tracking thread, at a satellite set-up: what the list is computed from.
    void setSky(const datafiles::Station& station, std::vector<datafiles::ElementRecord> records);

    const SharedText& json() const { return text; }

  private:
    void run();

    SnapshotBuffer& snapshots;
    SharedText text;
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    std::atomic<bool> stopping{false};
    std::uint64_t skyCount = 0;
    datafiles::Station station;
    std::vector<datafiles::ElementRecord> records;
};

}  // namespace remote
