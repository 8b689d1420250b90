#pragma once
// The PC speaker: a tone at a frequency until silenced, and the console bell.
// Every tone and bell is logged with its program time so that tests can read them;
// the window front-end plays the current tone as a square wave; the terminal
// front-end rings the terminal's bell for a bell (and, with --terminal-tones,
// for each tone).

#include <atomic>
#include <cstdint>
#include <vector>

namespace pc {

class Clock;

struct SoundEvent {
    std::int64_t startMs = 0;
    int frequencyHz = 0;  // 0 = the bell
    std::int64_t durationMs = 0;
};

class Speaker {
  public:
    static constexpr int bellHz = 800;
    static constexpr int bellMs = 250;

    explicit Speaker(Clock& programClock) : clock(programClock) {}
    void tone(int frequencyHz);
    void noTone();
    void bell();
    const std::vector<SoundEvent>& log() const { return events; }
    // True for the log entry of the tone that is sounding now.
    bool sounding(std::size_t i) const { return open && i == openTone; }
    // What is sounding now, for the audio callback (0 = silence).
    int currentHz() const { return playing.load(std::memory_order_relaxed); }
    // Start of the last bell, for a front-end that plays it.
    std::uint64_t bellCount() const { return bells.load(std::memory_order_relaxed); }

  private:
    void closeOpenTone();
    Clock& clock;
    std::vector<SoundEvent> events;
    bool open = false;
    std::size_t openTone = 0;  // index of the tone still sounding
    std::atomic<int> playing{0};
    std::atomic<std::uint64_t> bells{0};
};

}  // namespace pc
