/*
 * Keeps a timed list of tones and bells in which at most one tone is open. Its length stays 0
 * until closeOpenTone fills it in, which relies on the open tone being the last event.
 */
#include "platform/Speaker.hpp"

#include "platform/Clock.hpp"

namespace platform {

void Speaker::closeOpenTone() {
    if (!open) return;
    auto& last = events.back();
    last.durationMs = clock.elapsedMs() - last.startMs;
    open = false;
}

void Speaker::tone(int frequencyHz) {
    // Repeating the sounding frequency lengthens the open event instead of adding another.
    if (open && events.back().frequencyHz == frequencyHz) return;
    closeOpenTone();
    events.push_back(SoundEvent{clock.elapsedMs(), frequencyHz, 0});
    open = true;
    playing.store(frequencyHz, std::memory_order_relaxed);
}

void Speaker::noTone() {
    closeOpenTone();
    playing.store(0, std::memory_order_relaxed);
}

void Speaker::bell() {
    events.push_back(SoundEvent{clock.elapsedMs(), 0, bellMs});
    // A tone still sounding stays the last open event.
    if (open) std::swap(events[events.size() - 1], events[events.size() - 2]);
    bells.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace platform
