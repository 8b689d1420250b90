/*
 * Estimates how fast a range is closing from its recent samples and turns that speed into
 * Doppler-corrected receive and transmit frequencies in whole hertz. RangeHistory keeps timed
 * ranges in a ring, and approachSpeed fits the newest of them; its result, in km/h and positive
 * while the range shrinks, is the form catFrequencies expects.
 */
#include "tuning/CatDoppler.hpp"

#include <cmath>

#include "orbit/Doppler.hpp"

namespace tuning {

namespace {
constexpr double secondsPerHour = 3600;
}

// Age 0 is the newest sample; age must be below count. Adding capacity first keeps the unsigned
// index from wrapping below zero.
const RangeHistory::Sample& RangeHistory::back(std::size_t age) const {
    return ring[(next + capacity - 1 - age) % capacity];
}

void RangeHistory::add(double hours, double rangeKm) {
    if (count > 0) {
        const double newest = back(0).hours;
        // A repeated time replaces the range, since two samples at one time would give a zero
        // span.
        if (hours == newest) {
            ring[(next + capacity - 1) % capacity].rangeKm = rangeKm;
            return;
        }
        // Time has gone backwards, so the old samples no longer precede this one and the history
        // starts over.
        if (hours < newest) count = 0;
    }
    ring[next] = Sample{hours, rangeKm};
    next = (next + 1) % capacity;
    if (count < capacity) ++count;
    ++added;
}

std::optional<double> RangeHistory::approachSpeed() const {
    if (count < 2) return std::nullopt;
    const Sample& s0 = back(0);
    const double maxAge = maxAgeSeconds / secondsPerHour;
    const double minSpan = minSpanSeconds / secondsPerHour;
    // The newest sample at least minSpan old, else the oldest one there is.
    std::size_t far = 1;
    while (far + 1 < count && s0.hours - back(far).hours < minSpan) ++far;
    const Sample& s2 = back(far);
    const double span = s0.hours - s2.hours;
    // Written as a negation so that a NaN span is refused too.
    if (!(span > 0) || span > maxAge) return std::nullopt;
    // The sample between them nearest the middle, for the parabola.
    std::size_t mid = 0;
    // Any sample between the ends beats this start value, so mid stays 0 only when there is none.
    double best = span;
    for (std::size_t i = 1; i < far; ++i) {
        const double off = std::fabs(s0.hours - back(i).hours - span / 2);
        if (off < best) {
            best = off;
            mid = i;
        }
    }
    // The straight slope lags when the speed changes: ranges 4, 1, 0 at times -2, -1, 0 give -2,
    // while the parabola gives the true 0 at the newest time.
    double rate = (s0.rangeKm - s2.rangeKm) / span;  // km/h
    if (mid != 0) {
        const Sample& s1 = back(mid);
        const double t1 = s1.hours - s0.hours;
        const double t2 = s2.hours - s0.hours;
        // The derivative at the newest time of the parabola through the three.
        rate = s0.rangeKm * (-t1 - t2) / (t1 * t2) + s1.rangeKm * t2 / (t1 * (t2 - t1)) -
               s2.rangeKm * t1 / (t2 * (t2 - t1));
    }
    return -rate;
}

CatFrequencies catFrequencies(double downlinkMHz, double offsetMHz, double uplinkMHz,
                              double approachSpeed) {
    CatFrequencies f;
    // At 27000 km/h the shift is about 0.000025, so 145 MHz is received some 3.6 kHz higher; the
    // uplink is lowered by the same share to arrive near its nominal frequency.
    const double shift = approachSpeed / orbit::lightSpeedKmH;
    if (downlinkMHz > 0)
        f.rxHz = std::llround((downlinkMHz + offsetMHz + downlinkMHz * shift) * 1e6);
    if (uplinkMHz > 0) f.txHz = std::llround(uplinkMHz * (1 - shift) * 1e6);
    return f;
}

}  // namespace tuning
