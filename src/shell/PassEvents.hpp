#pragma once
// Pass events for the station's own scripts (--on-aos, --on-los, --on-satellite):
// when the tracked satellite rises, sets or becomes the current one, a command
// is started without a shell, with the event in ORBIKON_* environment variables.
// The tracking cycle calls observe once per tracking pass; the times are the
// computation time, so test mode runs the events on its own clock. Each command
// has a process group of its own, which gets SIGTERM if it still runs at the end.

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/PString.hpp"
#include "shell/PassEventLog.hpp"

namespace pc {
class Clock;
}

namespace shell {

enum class PassEventKind { Satellite, Aos, Los };

// Which events a tracking pass brings, in the order they are run: a satellite
// that becomes the current one above the horizon is announced, then rises.
struct PassEventsSeen {
    bool satellite = false;
    bool aos = false;
    bool los = false;
};

// Remembers, for the last two satellites tracked, whether each was above the
// horizon when last seen, so that a satellite left during its pass and taken
// up again in the same pass rises only once.
class PassWatch {
  public:
    PassEventsSeen observe(const datafiles::PString<13>& currentSat, double elevationDeg);

  private:
    struct Seen {
        datafiles::PString<13> name;
        bool used = false;
        bool up = false;
    };
    std::array<Seen, 2> seen{};
    std::size_t current = 0;
    bool started = false;
};

// What the event's command is told.
struct PassEventFacts {
    std::string satellite;   // UTF-8
    double currentTime = 0;  // days of the epoch year, 1.0 = 1 January 0 h UTC
    int epochYear = 0;       // four digits
    double azimuthDeg = 0;
    double elevationDeg = 0;
    double nextEventTime = 0;  // the same scale; 0 = not known
};

// "2018-01-21T12:00:00Z" for a time of the scale above.
std::string utcText(double currentTime, int epochYear);
// The event's variables: ORBIKON_SAT, ORBIKON_EVENT, ORBIKON_UTC, ORBIKON_AZ,
// ORBIKON_EL and ORBIKON_NEXT_UTC (empty when not known).
std::vector<std::string> eventEnvironment(PassEventKind kind, const PassEventFacts& facts);
// A command line as its words, split at blanks; nothing is interpreted.
std::vector<std::string> commandWords(const std::string& command);

class PassEvents {
  public:
    PassEvents() = default;
    PassEvents(const PassEvents&) = delete;
    PassEvents& operator=(const PassEvents&) = delete;
    ~PassEvents() { end(); }

    // The commands (empty: none), the log their output goes to, and the
    // program's clock (none: the real one). On a virtual clock a command still
    // running when its next event comes, or when the program ends, is given, in
    // real time, the program time that has passed since its start, as a run in
    // real time would have given it.
    void configure(const std::string& onAos, const std::string& onLos,
                   const std::string& onSatellite, std::filesystem::path logFile,
                   const pc::Clock* clock = nullptr);
    bool any() const;
    // Once per tracking pass. Facts are made only when an event is due.
    template <typename MakeFacts>
    void observe(const datafiles::PString<13>& currentSat, double elevationDeg,
                 MakeFacts makeFacts) {
        reap();
        if (!any()) return;
        const PassEventsSeen s = watch.observe(currentSat, elevationDeg);
        if (!s.satellite && !s.aos && !s.los) return;
        const PassEventFacts facts = makeFacts();
        if (s.satellite) run(PassEventKind::Satellite, facts);
        if (s.los) run(PassEventKind::Los, facts);
        if (s.aos) run(PassEventKind::Aos, facts);
    }
    // Collects the commands that have ended; never waits.
    void reap();
    // A command started for an event has not ended yet (as last reaped), or its
    // output is still being read.
    bool running();
    // Sends SIGTERM to the commands still running, gives them a moment to end,
    // and closes the log.
    void end();

  private:
    struct Command {
        std::vector<std::string> words;
        pid_t running = -1;
        std::int64_t startedMs = 0;  // program time
        std::int64_t startedRealMs = 0;
    };
    void run(PassEventKind kind, const PassEventFacts& facts);
    // Collects the command if it has ended; true then.
    bool reap(Command& c);
    // On a virtual clock: waits for the command as long as a real run would have.
    void giveTime(Command& c);

    std::array<Command, 3> commands{};  // by PassEventKind
    PassEventLog log;
    const pc::Clock* clock = nullptr;
    PassWatch watch;
};

}  // namespace shell
