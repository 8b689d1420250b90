#pragma once
// Doppler for a radio set straight to its frequencies (CAT): the range rate from
// the slant ranges of the last few seconds, and the receive and transmit
// frequencies it gives. Pure; CatTuning feeds it every tracking pass.

#include <array>
#include <cstdint>
#include <optional>

namespace tuning {

// The slant ranges of the last tracking passes, one per distinct time.
class RangeHistory {
  public:
    static constexpr std::size_t capacity = 16;
    // The estimate spans at least this much when the samples allow it, s; a
    // shorter span magnifies the clock's whole seconds.
    static constexpr double minSpanSeconds = 2;
    // Samples older than this say nothing about the satellite now, s.
    static constexpr double maxAgeSeconds = 600;

    void clear() { count = 0; }
    // hours on a scale that only grows (currentTime × 24); a time earlier than
    // the newest starts the history again, the same time replaces the newest.
    void add(double hours, double rangeKm);
    // km/h, positive while the satellite comes nearer; empty until two times are
    // known. Three samples give the rate at the newest time (a parabola through
    // them), two the mean rate between them.
    std::optional<double> approachSpeed() const;
    std::size_t size() const { return count; }
    // Bumped by every sample with a new time.
    std::uint32_t revision() const { return added; }

  private:
    struct Sample {
        double hours = 0;
        double rangeKm = 0;
    };
    const Sample& back(std::size_t age) const;  // 0 = newest
    std::array<Sample, capacity> ring{};
    std::size_t next = 0;
    std::size_t count = 0;
    std::uint32_t added = 0;
};

struct CatFrequencies {
    std::int64_t rxHz = 0;  // 0: no down-link
    std::int64_t txHz = 0;  // 0: no up-link
};

// The down-link plus the receive offset plus its Doppler shift, and the up-link
// corrected the other way (a satellite coming nearer hears the station higher,
// so the station sends lower). MHz in, whole Hz out; approachSpeed in km/h.
CatFrequencies catFrequencies(double downlinkMHz, double offsetMHz, double uplinkMHz,
                              double approachSpeed);

}  // namespace tuning
