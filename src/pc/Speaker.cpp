#include "pc/Speaker.hpp"

#include "pc/Clock.hpp"

namespace pc {

void Speaker::closeOpenTone() {
    if (!open) return;
    auto& t = events[openTone];
    t.durationMs = clock.elapsedMs() - t.startMs;
    open = false;
}

void Speaker::tone(int frequencyHz) {
    if (open && events[openTone].frequencyHz == frequencyHz) return;
    closeOpenTone();
    openTone = events.size();
    events.push_back(SoundEvent{clock.elapsedMs(), frequencyHz, 0});
    open = true;
    playing.store(frequencyHz, std::memory_order_relaxed);
}

void Speaker::noTone() {
    closeOpenTone();
    playing.store(0, std::memory_order_relaxed);
}

void Speaker::bell() {
    // In time order; a tone still sounding keeps its place and is closed later.
    events.push_back(SoundEvent{clock.elapsedMs(), 0, bellMs});
    bells.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace pc
