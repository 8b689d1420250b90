#pragma once
// The station as other programs see it: a plain value the tracking pass fills
// once per pass, and the buffer that hands the latest complete one to readers on
// other threads without the pass ever waiting or allocating.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <type_traits>

#include "pc/Display.hpp"

namespace remote {

// CP437 text of fixed capacity, as on the screen.
template <std::size_t N>
struct FixedText {
    std::array<char, N> bytes{};
    std::uint8_t length = 0;
    bool operator==(const FixedText&) const = default;
};

using SatelliteName = FixedText<13>;

// The next pass of one satellite slot. Times are seconds of the Unix epoch.
struct PassInfo {
    SatelliteName satellite;
    bool aosKnown = false;  // a search found the rise
    double aos = 0;
    bool losKnown = false;
    double los = 0;
    double maxElevation = 0;  // degrees
    bool operator==(const PassInfo&) const = default;
};

enum class RotatorState : std::uint8_t { Idle, Moving, Overdue, Stopped };

struct AxisInfo {
    bool automatic = false;  // the unit's manual line is low
    RotatorState state = RotatorState::Idle;
    double target = 0;  // degrees: the satellite direction at the last latched move
    bool operator==(const AxisInfo&) const = default;
};

// How the rotator behind rotctld flies the next or present pass.
enum class RotatorPlanKind : std::uint8_t { None, Normal, Overlap, Flip };

struct RotatorPlanInfo {
    RotatorPlanKind kind = RotatorPlanKind::None;  // None: no pass planned
    SatelliteName satellite;
    double aos = 0;  // seconds of the Unix epoch
    double los = 0;
    double offTargetSeconds = 0;  // predicted, from AOS to LOS
    double spanLow = 0;           // physical azimuths the pass keeps to, degrees
    double spanHigh = 0;
    double startAzimuth = 0;  // physical, where the pre-point sends the antenna
    double startElevation = 0;
    bool operator==(const RotatorPlanInfo&) const = default;
};

// Where the antenna is, as the rotator reports it.
struct AntennaReadBack {
    bool known = false;
    double azimuth = 0;  // degrees: the satellite direction it points to
    double elevation = 0;
    double physicalAzimuth = 0;  // the rotator's own figures, beyond 360 or past 90 when so
    double physicalElevation = 0;
    bool operator==(const AntennaReadBack&) const = default;
};

// What a CAT rig was last sent; 0: that side is not tuned.
struct RigInfo {
    bool cat = false;
    double rxMHz = 0;
    double txMHz = 0;
    bool operator==(const RigInfo&) const = default;
};

struct Snapshot {
    std::uint64_t pass = 0;  // the tracking pass it was taken in, from 1; 0 = none yet
    double utc = 0;          // seconds of the Unix epoch, the computation time
    SatelliteName satellite;
    SatelliteName otherSatellite;  // empty in single mode
    bool twoSatellites = false;
    double azimuth = 0;          // degrees, 0..360 from north through east
    double elevation = 0;        // degrees
    double rangeKm = 0;          // slant range
    double rangeRateKmS = 0;     // at the computation time, positive while receding
    double approachKmh = 0;      // the tuning step's approach speed, positive while nearing
    double rxTargetMHz = 0;      // Doppler-corrected receive frequency
    double dopplerHzPerMHz = 0;  // shift per megahertz of carrier
    double subLatitude = 0;      // degrees
    double subLongitude = 0;     // degrees east
    std::array<PassInfo, 2> passes{};
    bool antennaControl = false;
    AxisInfo azimuthAxis;
    AxisInfo elevationAxis;
    RotatorPlanInfo rotatorPlan;
    AntennaReadBack antenna;
    RigInfo rig;
    double tunedMHz = 0;         // the receive frequency the radio is taken to be on
    int testStep = 0;            // simulated seconds per real second; 0 = real time
    double zoneOffsetHours = 0;  // the station's zone: its PC clock ahead of UTC
    double elementAgeDays = 0;   // from the element set's epoch to the computation time
    FixedText<76> notice;        // the device notice shown last, CP437; empty: none
    // The text cells, CP437 with their colours.
    std::array<std::array<pc::Cell, pc::Display::columns>, pc::Display::rows> screen{};
    bool operator==(const Snapshot&) const = default;
};
static_assert(std::is_trivially_copyable_v<Snapshot>);
static_assert(sizeof(Snapshot::screen) ==
              sizeof(pc::Cell) * pc::Display::columns * pc::Display::rows);

// A triple buffer: the writer fills its back buffer and swaps it in whole; a
// reader swaps in the newest and copies it. Readers share one lock among
// themselves; the writer never takes it.
class SnapshotBuffer {
  public:
    // The writer's buffer, to fill before publish().
    Snapshot& back() { return slots[writeIndex]; }
    void publish() {
        writeIndex = middle.exchange(static_cast<std::uint8_t>(writeIndex | fresh),
                                     std::memory_order_acq_rel) &
                     indexMask;
        published.fetch_add(1, std::memory_order_release);
    }
    // How many have been published: a reader that has seen this many needs no
    // copy to know it has the newest.
    std::uint64_t publishedCount() const { return published.load(std::memory_order_acquire); }
    // The latest published snapshot (pass 0 before the first).
    Snapshot read() {
        std::lock_guard lock(readers);
        if (middle.load(std::memory_order_relaxed) & fresh)
            readIndex = middle.exchange(readIndex, std::memory_order_acq_rel) & indexMask;
        return slots[readIndex];
    }

  private:
    static constexpr std::uint8_t fresh = 4;
    static constexpr std::uint8_t indexMask = 3;
    std::array<Snapshot, 3> slots{};
    std::uint8_t writeIndex = 0;
    std::uint8_t readIndex = 1;
    std::atomic<std::uint8_t> middle{2};
    std::atomic<std::uint64_t> published{0};
    std::mutex readers;
};

}  // namespace remote
