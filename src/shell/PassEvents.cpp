/*
 * Turns the tracked satellite's elevation into events and starts the configured command for each.
 * PassWatch decides which events a pass brings; for a due one, Tracker::passEventFacts supplies
 * the facts, and run builds the environment, spawns the command and gives its output pipe to the
 * log. Each kind has one Command slot, whose running pid is set by run and cleared by reap, so a
 * kind's command does not overlap itself. end signals what still runs, collects it and stops the
 * log last.
 */
#include "shell/PassEvents.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

#include "base/Cp437.hpp"
#include "pc/Clock.hpp"
#include "shell/Tracker.hpp"

extern char** environ;

namespace shell {

namespace {

// Indexed by PassEventKind, so the order must follow that enum.
constexpr std::array<const char*, 3> eventNames = {"SATELLITE", "AOS", "LOS"};

// A steady clock, so a change of the system time neither shortens nor stretches the waits in
// giveTime and end.
std::int64_t realMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string degrees(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

}  // namespace

PassEventsSeen PassWatch::observe(const datafiles::PString<13>& currentSat, double elevationDeg) {
    PassEventsSeen r;
    if (!started || seen[current].name != currentSat) {
        r.satellite = true;
        // The slot not current is taken, unless the name is already in one. With A up and then B,
        // going back to A finds its slot still up and gives no second AOS; a third satellite C
        // replaces the one not current.
        std::size_t slot = started ? 1 - current : 0;
        for (std::size_t i = 0; i < seen.size(); ++i)
            if (seen[i].used && seen[i].name == currentSat) slot = i;
        // A new name starts as down, so a satellite first seen above the horizon gives satellite
        // and aos in the same call.
        if (!seen[slot].used || seen[slot].name != currentSat) seen[slot] = Seen{currentSat, true};
        current = slot;
        started = true;
    }
    Seen& s = seen[current];
    const bool up = elevationDeg >= 0;
    r.aos = up && !s.up;
    r.los = !up && s.up;
    s.up = up;
    return r;
}

std::string utcText(double currentTime, int epochYear) {
    pc::DateTime start;
    start.year = epochYear;
    // Day 1.0 is the start of the year, hence the 1 taken off: 21.5 in 2018 gives 20.5 days,
    // 1771200 s, and so 2018-01-21T12:00:00Z. Rounding keeps a time a hair under a full second
    // from being shown one second early.
    const auto seconds = std::llround((currentTime - 1) * 86400);
    const auto t = pc::fromEpochMs(pc::toEpochMs(start) + seconds * 1000);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

std::vector<std::string> eventEnvironment(PassEventKind kind, const PassEventFacts& f) {
    return {
        "ORBIKON_SAT=" + f.satellite,
        std::string("ORBIKON_EVENT=") + eventNames[static_cast<std::size_t>(kind)],
        "ORBIKON_UTC=" + utcText(f.currentTime, f.epochYear),
        "ORBIKON_AZ=" + degrees(f.azimuthDeg),
        "ORBIKON_EL=" + degrees(f.elevationDeg),
        "ORBIKON_NEXT_UTC=" + (f.nextEventTime > 0 ? utcText(f.nextEventTime, f.epochYear) : ""),
    };
}

std::vector<std::string> commandWords(const std::string& command) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < command.size()) {
        const auto start = command.find_first_not_of(" \t", i);
        if (start == std::string::npos) break;
        const auto end = std::min(command.find_first_of(" \t", start), command.size());
        words.push_back(command.substr(start, end - start));
        i = end;
    }
    return words;
}

void PassEvents::configure(const std::string& onAos, const std::string& onLos,
                           const std::string& onSatellite, std::filesystem::path logFile,
                           const pc::Clock* programClock) {
    commands[static_cast<std::size_t>(PassEventKind::Aos)].words = commandWords(onAos);
    commands[static_cast<std::size_t>(PassEventKind::Los)].words = commandWords(onLos);
    commands[static_cast<std::size_t>(PassEventKind::Satellite)].words = commandWords(onSatellite);
    log.setFile(std::move(logFile));
    clock = programClock;
}

bool PassEvents::any() const {
    for (const auto& c : commands)
        if (!c.words.empty()) return true;
    return false;
}

bool PassEvents::running() {
    for (const auto& c : commands)
        if (c.running > 0) return true;
    return log.following();
}

bool PassEvents::reap(Command& c) {
    if (c.running <= 0) return true;
    int status = 0;
    const pid_t r = ::waitpid(c.running, &status, WNOHANG);
    // Not ended, or the call was interrupted: asked again later. Other failures fall through and
    // free the slot without a log line.
    if (r == 0 || (r < 0 && errno == EINTR)) return false;
    if (r == c.running && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        log.line(c.words[0] + " (pid " + std::to_string(r) + ") ended with exit code " +
                 std::to_string(WEXITSTATUS(status)));
    else if (r == c.running && WIFSIGNALED(status))
        log.line(c.words[0] + " (pid " + std::to_string(r) + ") ended by signal " +
                 std::to_string(WTERMSIG(status)));
    c.running = -1;
    return true;
}

void PassEvents::reap() {
    for (auto& c : commands) reap(c);
}

void PassEvents::giveTime(Command& c) {
    if (!clock || !clock->isVirtual()) return;
    // Program time is read once, so the limit is fixed: 60000 ms of program time since the start
    // and 200 ms really run leave at most 59800 ms to wait.
    const std::int64_t allowedMs = clock->elapsedMs() - c.startedMs;
    while (!reap(c) && realMs() - c.startedRealMs < allowedMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void PassEvents::end() {
    bool signalled = false;
    for (auto& c : commands) {
        giveTime(c);
        if (reap(c)) continue;
        log.line(c.words[0] + " (pid " + std::to_string(c.running) +
                 ") still running at the end, sent SIGTERM");
        ::kill(-c.running, SIGTERM);
        signalled = true;
    }
    // A moment to end, so that their last output and their ends are logged.
    const auto until = realMs() + (signalled ? 500 : 0);
    for (;;) {
        bool left = false;
        // reap stands first so that it runs for each command, even when left is already true.
        for (auto& c : commands) left = !reap(c) || left;
        if (!left || realMs() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Only now, so that output written during that moment is still read.
    log.stop();
}

void PassEvents::run(PassEventKind kind, const PassEventFacts& facts) {
    Command& c = commands[static_cast<std::size_t>(kind)];
    if (c.words.empty()) return;
    const std::string head = utcText(facts.currentTime, facts.epochYear) + " " +
                             eventNames[static_cast<std::size_t>(kind)] + " " + facts.satellite +
                             ": " + c.words[0];
    giveTime(c);
    if (c.running > 0) {
        log.line(head + " still running (pid " + std::to_string(c.running) +
                 "), not started again");
        return;
    }
    // The program's own environment, with the event's variables in place of any
    // left over from outside.
    std::vector<std::string> env = eventEnvironment(kind, facts);
    for (char** e = environ; e && *e; ++e)
        if (std::string_view(*e).rfind("ORBIKON_", 0) != 0) env.emplace_back(*e);
    // argv and envp point into the strings, so both vectors are filled before the pointers are
    // taken; a later push_back could move the strings.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = c.words;
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    // Logged before the start, so that it stands above the command's output.
    log.line(head);
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        log.line(head + " cannot be started: " + std::strerror(errno));
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is empty, so a command that reads it gets the end at once and takes no keys
    // from the tracker's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // Nothing of the tracker's own reaches the command: a command still running
    // after the program ends would hold the web view's port or a daemon's link.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // A group of its own, so that the end reaches what the command started too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    // A name without a slash is looked up in PATH. The error comes back as the result, not in
    // errno.
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (rc != 0) {
        ::close(output[0]);
        log.line(head + " cannot be started: " + std::strerror(rc));
        return;
    }
    // The write end is closed above, so that the pipe ends once the command's side has closed it.
    // From here the log owns output[0].
    log.follow(output[0], head);
    c.running = pid;
    c.startedMs = clock ? clock->elapsedMs() : 0;
    c.startedRealMs = realMs();
}

// --- the tracker's side ---

PassEventFacts Tracker::passEventFacts() const {
    PassEventFacts f;
    f.satellite = base::cp437ToUtf8(state.currentSat.view());
    f.currentTime = timeKeeper.currentTime;
    const int yy = static_cast<int>(satellite.elements.epochYear);
    // 57 to 99 are 1957 to 1999, 0 to 56 are 2000 to 2056.
    f.epochYear = yy < 57 ? 2000 + yy : 1900 + yy;
    f.azimuthDeg = satellite.look.azimuthRad * 57.295779;
    f.elevationDeg = satellite.look.elevationExact;
    // Up: its LOS; down: its next AOS, when the search has found them.
    const auto& slot = passSearch.slots[currentIsSat1() ? 0 : 1];
    const double next = satellite.look.elevationExact >= 0 ? slot.losTime : slot.aosTime;
    // A time already past, such as one left from an earlier pass, stays 0 and makes
    // ORBIKON_NEXT_UTC empty.
    if (next > f.currentTime) f.nextEventTime = next;
    return f;
}

}  // namespace shell
