#pragma once
// The headless front-end: a script types keys, waits in virtual time, waits for
// texts on the screen and saves the screen, colours, sounds and picture.
// shell/Program.cpp builds it for --headless runs; scenario tests drive the
// program through it.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devices/sim/SimStation.hpp"
#include "pc/Clock.hpp"
#include "pc/FrontEnd.hpp"

namespace frontends::headless {

enum class Command { Key, Type, Line, Wait, Until, Text, Attrs, Sounds, Png, Quit, Station };

// A hand on the simulated station: "station unit on|off", "station manual|auto
// az|el", "station turn az|el COUNT" or "... DEGREES deg", "station jam|free
// az|el", "station save FILE".
enum class StationVerb { UnitOn, UnitOff, Manual, Auto, TurnCount, TurnDegrees, Jam, Free, Save };
struct StationAction {
    StationVerb verb = StationVerb::UnitOn;
    int channel = 0;  // 0 azimuth, 1 elevation
    double value = 0;
};

struct ScriptLine {
    int number = 0;    // line in its file, from 1
    std::string file;  // the sourced file the line comes from; empty in the script itself
    Command command = Command::Quit;
    std::string keys;       // Key, Type, Line: the CP437 bytes to queue (extended keys as 0, scan)
    std::string text;       // Until: CP437 text to look for
    std::string path;       // Text, Attrs, Sounds, Png: output file (UTF-8, relative to the cwd)
    std::int64_t ms = 0;    // Wait, Until: virtual milliseconds
    StationAction station;  // Station (Save writes to path)
};

// Reads a script given as text; on the first bad line false, with "LINE: what is
// wrong" in error. Text alone reads no file: its source lines fail.
bool parseScript(std::string_view script, std::vector<ScriptLine>& out, std::string& error);

// Reads the file path into text; false when it cannot.
using ScriptReader = std::function<bool(const std::string& path, std::string& text)>;

// How deep source lines may nest: deeper ones fail.
constexpr int maxSourceDepth = 8;

// Reads the script read from the file path. "source FILE" puts the lines of FILE,
// relative to the file holding the line and read through read, in its place. On
// the first bad line false, with "FILE:LINE: what is wrong" in error, FILE the
// file that holds the line.
bool parseScript(std::string_view script, const std::string& path, const ScriptReader& read,
                 std::vector<ScriptLine>& out, std::string& error);

// Exit code of a run the script could not finish (failed until, bad line, script
// ended while the program still wanted input).
constexpr int scriptFailure = 124;

class ScriptRunner final : public pc::FrontEnd {
  public:
    // The script file; empty with a message naming the file (and line) in error.
    static std::unique_ptr<ScriptRunner> open(const std::string& path, pc::VirtualClock& clock,
                                              std::string& error);
    // name prefixes every message; messages go to the stream (stderr in the program).
    ScriptRunner(std::string name, std::vector<ScriptLine> lines, pc::VirtualClock& clock,
                 std::ostream& messages);

    void pump(pc::Machine& machine, pc::Pump why) override;
    // The station the script's station lines operate; without one they fail.
    void attachStation(devices::sim::SimStation* simStation) { station = simStation; }

    // Called once the program has ended, by return or ProgramExit: saves what the
    // script's remaining text, attrs, sounds and png lines ask for, skipping the
    // rest. False (with a message) when a file could not be written.
    bool finish(pc::Machine& machine);

    // A program that runs on after the last line gets this much virtual time, or
    // this many front-end calls, to end by itself; typed keys must be read within
    // the same time.
    static constexpr std::int64_t graceMs = 10000;
    static constexpr std::int64_t gracePumps = 2000000;
    // Calls in a row without virtual time passing or a key being read, while the
    // script waits on the program, before the run is given up as stuck.
    static constexpr std::int64_t stallPumps = 20000000;

  private:
    enum class State { Ready, Draining, Waiting, Until, Ended };

    [[noreturn]] void fail(const ScriptLine* line, const std::string& message);
    const std::string& fileOf(const ScriptLine& line) const {
        return line.file.empty() ? name : line.file;
    }
    bool save(pc::Machine& machine, const ScriptLine& line);
    void start(pc::Machine& machine, const ScriptLine& line);
    void operateStation(const ScriptLine& line);

    std::string name;
    std::vector<ScriptLine> lines;
    pc::VirtualClock& clock;
    std::ostream& messages;
    std::size_t next = 0;
    State state = State::Ready;
    const ScriptLine* current = nullptr;
    std::int64_t targetMs = 0;
    std::uint64_t checkedChanges = 0;
    bool checked = false;
    std::int64_t endedAtMs = 0;
    std::int64_t pumpsSinceEnd = 0;
    std::int64_t lastElapsedMs = -1;
    std::size_t lastQueueSize = 0;
    std::int64_t stalled = 0;
    devices::sim::SimStation* station = nullptr;
};

}  // namespace frontends::headless
