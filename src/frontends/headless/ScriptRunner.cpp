/*
 * Turns a script into a list of checked lines, then plays them against a running program. The
 * whole text, sourced files included, is parsed before the first line runs, so a misspelt line
 * stops the script before it has pressed a key. Calls to pump then drive a small state machine: it
 * starts one line after another until one has to wait for keys to be read, time to pass or a text
 * to appear. A failure at run time prints a message and throws ProgramExit. finish writes the
 * files asked for by lines not yet reached.
 */
#include "frontends/headless/ScriptRunner.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include "base/Cp437.hpp"
#include "pc/Machine.hpp"
#include "pc/ScreenPng.hpp"

namespace frontends::headless {

namespace {

// A key a script can name. An extended key goes to the keyboard as two bytes, a zero and then the
// code; the others as the code alone.
struct KeyName {
    std::string_view name;
    bool extended;
    std::uint8_t code;
};

constexpr std::array<KeyName, 23> keyNames = {{
    {"F1", true, pc::scan::F1},
    {"F2", true, pc::scan::F2},
    {"F3", true, pc::scan::F3},
    {"F4", true, pc::scan::F4},
    {"F5", true, pc::scan::F5},
    {"F6", true, pc::scan::F6},
    {"F7", true, pc::scan::F7},
    {"F8", true, pc::scan::F8},
    {"F9", true, pc::scan::F9},
    {"F10", true, pc::scan::F10},
    {"Up", true, pc::scan::Up},
    {"Down", true, pc::scan::Down},
    {"Left", true, pc::scan::Left},
    {"Right", true, pc::scan::Right},
    {"PgUp", true, pc::scan::PgUp},
    {"PgDn", true, pc::scan::PgDn},
    {"Home", true, pc::scan::Home},
    {"End", true, pc::scan::End},
    {"Esc", false, pc::key::Esc},
    {"Enter", false, pc::key::Enter},
    {"Backspace", false, pc::key::Backspace},
    {"Space", false, ' '},
    {"Tab", false, 9},
}};

// Compares without regard to case. The casts matter: tolower is undefined for a negative char,
// which a byte above 127 can be.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// CP437 code of a code point, the symbols of codes 1..31 included; -1 when none.
int cp437Code(char32_t c) {
    if (c >= 32 && c < 127) return static_cast<int>(c);
    // The table is searched from 1, so code 0 is not given out, and 127 is passed over because the
    // last line maps it from U+2302, the house symbol, by itself.
    for (int i = 1; i < 256; ++i)
        if (i != 127 && base::cp437ToUnicode[static_cast<std::size_t>(i)] == c) return i;
    return c == 0x2302 ? 127 : -1;
}

// Script text (UTF-8) to CP437; false naming the first character without a code.
bool toCp437(std::string_view utf8, std::string& out, std::string& error) {
    out.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = base::decodeUtf8(utf8, i);
        // Raw control characters, a tab among them, are refused. The symbols of the low codes are
        // written as their own characters: U+2665, the heart, becomes code 3.
        int code = c < 32 ? -1 : cp437Code(c);
        if (code < 0) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "character U+%04X has no CP437 code",
                          static_cast<unsigned>(c));
            error = buf;
            return false;
        }
        out += static_cast<char>(code);
    }
    return true;
}

// Longest wait a line may ask for (about 31 years), so that the clock's
// microsecond arithmetic stays far from overflow.
constexpr std::int64_t maxMs = 1'000'000'000'000;

// The whole text must be the number: "10x" fails because the end is not reached, "+5" because
// from_chars takes no plus sign, "-1" because of the last test, and a number too big for 64 bits
// by its error code. out may have changed even when the result is false.
bool parseMs(std::string_view s, std::int64_t& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && end == s.data() + s.size() && out >= 0;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Runs of blanks separate words, so no word is empty. The words are views into s and must not
// outlive its text.
std::vector<std::string_view> splitWords(std::string_view s) {
    std::vector<std::string_view> out;
    while (!(s = trim(s)).empty()) {
        std::size_t end = s.find_first_of(" \t");
        out.push_back(s.substr(0, end));
        s = end == std::string_view::npos ? std::string_view{} : s.substr(end);
    }
    return out;
}

// Fills the station action of a line and, for save, its path. The verb and channel may be set
// already when a later check fails, so out means nothing after false.
bool parseStation(std::string_view arg, ScriptLine& out, std::string& error) {
    const auto w = splitWords(arg);
    StationAction& a = out.station;
    // This and the next helper put the verb w[0] into their messages, so they may be called only
    // after the test for an empty list.
    auto axis = [&](std::size_t i) {
        if (w.size() > i && (w[i] == "az" || w[i] == "el")) {
            a.channel = w[i] == "az" ? 0 : 1;
            return true;
        }
        error = "station " + std::string(w[0]) + " needs az or el";
        return false;
    };
    auto exactly = [&](std::size_t n) {
        if (w.size() == n) return true;
        error = "station " + std::string(w[0]) + ": wrong number of words";
        return false;
    };
    if (w.empty()) {
        error = "station needs what to do";
        return false;
    }
    const std::string_view verb = w[0];
    if (verb == "unit") {
        if (!exactly(2)) return false;
        if (w[1] != "on" && w[1] != "off") {
            error = "station unit needs on or off";
            return false;
        }
        a.verb = w[1] == "on" ? StationVerb::UnitOn : StationVerb::UnitOff;
        return true;
    }
    if (verb == "manual" || verb == "auto" || verb == "jam" || verb == "free") {
        a.verb = verb == "manual" ? StationVerb::Manual
                 : verb == "auto" ? StationVerb::Auto
                 : verb == "jam"  ? StationVerb::Jam
                                  : StationVerb::Free;
        // The word count is tested first, so "manual az now" is told as a wrong number of words.
        return exactly(2) && axis(1);
    }
    if (verb == "turn") {
        // Neither three words nor four: exactly(3) fails here for certain and is called for its
        // message.
        if (w.size() != 3 && w.size() != 4) return exactly(3);
        if (!axis(1)) return false;
        // strtod needs a terminated string, which a view into the line is not.
        const std::string number(w[2]);
        char* end = nullptr;
        a.value = std::strtod(number.c_str(), &end);
        // Text left after the number, as in "12x", is refused, and so are "nan", "inf" and a
        // number such as 1e999 that overflows to infinity.
        if (number.empty() || *end != '\0' || !std::isfinite(a.value)) {
            error = "station turn needs a number, not '" + number + "'";
            return false;
        }
        if (w.size() == 4 && w[3] != "deg") {
            error = "station turn: only 'deg' may follow the number";
            return false;
        }
        a.verb = w.size() == 4 ? StationVerb::TurnDegrees : StationVerb::TurnCount;
        // A count beyond 0..255 is a position no latch value reaches: the channel
        // never trips, as a rotator that is not connected.
        if (std::fabs(a.value) > 1e6) {
            error = "station turn: the number is too large";
            return false;
        }
        return true;
    }
    if (verb == "save") {
        if (!exactly(2)) return false;
        a.verb = StationVerb::Save;
        out.path = std::string(w[1]);
        return true;
    }
    error = "unknown station action '" + std::string(verb) + "'";
    return false;
}

struct CommandWord {
    std::string_view name;
    Command command;
};
// These words are matched with their case, unlike key names. "source" is not among them:
// parseLines handles it before a line gets here, as it stands for many lines and not one.
constexpr std::array<CommandWord, 11> commandWords = {{{"key", Command::Key},
                                                       {"station", Command::Station},
                                                       {"type", Command::Type},
                                                       {"line", Command::Line},
                                                       {"wait", Command::Wait},
                                                       {"until", Command::Until},
                                                       {"text", Command::Text},
                                                       {"attrs", Command::Attrs},
                                                       {"sounds", Command::Sounds},
                                                       {"png", Command::Png},
                                                       {"quit", Command::Quit}}};

// Adds the bytes of one named key to out.keys: F1 gives a zero and its scan code, Esc its single
// code.
bool parseKey(std::string_view arg, ScriptLine& out, std::string& error) {
    auto k = std::find_if(keyNames.begin(), keyNames.end(),
                          [&](const KeyName& x) { return sameName(x.name, arg); });
    if (k == keyNames.end()) {
        error = "unknown key '" + std::string(arg) + "'";
        return false;
    }
    if (k->extended) out.keys += '\0';
    out.keys += static_cast<char>(k->code);
    return true;
}

// The milliseconds of a wait or an until, within maxMs.
bool withinLimit(std::string_view word, std::int64_t ms, std::string& error) {
    if (ms <= maxMs) return true;
    error = std::string(word) + " is limited to " + std::to_string(maxMs) + " ms";
    return false;
}

// until "TEXT" MS: the text lies between the first and the last quote.
bool parseUntil(std::string_view arg, ScriptLine& out, std::string& error) {
    // Searching for the last quote lets the text hold quotes itself: until "say "hi"" 500 looks
    // for say "hi". A close of 0 means that the opening quote is the only one.
    std::size_t close = arg.rfind('"');
    if (arg.size() < 2 || arg.front() != '"' || close == 0) {
        error = "until needs \"TEXT\" MS";
        return false;
    }
    if (!parseMs(trim(arg.substr(close + 1)), out.ms)) {
        error = "until needs milliseconds after the text";
        return false;
    }
    if (!withinLimit("until", out.ms, error)) return false;
    // An empty text is refused, as in until "" 500, where the closing quote is at index 1.
    if (close == 1) {
        error = "until needs a text to look for";
        return false;
    }
    return toCp437(arg.substr(1, close - 1), out.text, error);
}

// One script line; false with the reason in error.
bool parseLine(std::string_view line, ScriptLine& out, std::string& error) {
    // A space ends the command word, a tab does not: "wait", a tab and "5" make one unknown word.
    // In "type  hi" with two spaces the second one belongs to the text. Commands whose blanks do
    // not matter use arg, type and line use raw.
    std::size_t space = line.find(' ');
    std::string_view word = line.substr(0, space);
    // Texts keep their spaces: everything after the one space that ends the word.
    std::string_view raw =
        space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    std::string_view arg = trim(raw);

    auto w = std::find_if(commandWords.begin(), commandWords.end(),
                          [&](const CommandWord& x) { return x.name == word; });
    if (w == commandWords.end()) {
        error = "unknown command '" + std::string(word) + "'";
        return false;
    }
    out.command = w->command;
    switch (out.command) {
        case Command::Key:
            return parseKey(arg, out, error);
        case Command::Type:
            if (raw.empty()) {
                error = "type needs a text";
                return false;
            }
            return toCp437(raw, out.keys, error);
        case Command::Line:
            // An empty text is allowed here, unlike for type: the line then presses Enter alone.
            if (!toCp437(raw, out.keys, error)) return false;
            out.keys += static_cast<char>(pc::key::Enter);
            return true;
        case Command::Wait:
            if (!parseMs(arg, out.ms)) {
                error = "wait needs milliseconds, a whole number";
                return false;
            }
            return withinLimit(word, out.ms, error);
        case Command::Until:
            return parseUntil(arg, out, error);
        case Command::Text:
        case Command::Attrs:
        case Command::Sounds:
        case Command::Png:
            if (arg.empty()) {
                error = std::string(word) + " needs a file name";
                return false;
            }
            out.path = std::string(arg);
            return true;
        case Command::Quit:
            if (!arg.empty()) {
                error = "quit takes nothing";
                return false;
            }
            return true;
        case Command::Station:
            return parseStation(arg, out, error);
    }
    return false;
}

// The file is closed before the test, so that a write error which shows up at the final flush,
// such as a full disk, is reported too.
bool writeFile(const std::string& path, const std::string& content) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << content;
    f.close();
    return static_cast<bool>(f);
}

// One line of UTF-8 per screen row, trailing blanks kept. Cells count from 1. Character 0 is
// written as a space, so that a cell with nothing in it does not put a zero byte into the file.
std::string screenText(const pc::Display& d) {
    std::string out;
    for (int r = 1; r <= pc::Display::rows; ++r) {
        for (int c = 1; c <= pc::Display::columns; ++c) {
            std::uint8_t ch = d.cell(c, r).ch;
            base::appendUtf8(out, ch == 0 ? U' ' : base::cp437ToUnicode[ch]);
        }
        out += '\n';
    }
    return out;
}

// Two hex digits per cell without separators, so the cell in column c starts at character 2 * (c -
// 1) of its line.
std::string screenAttrs(const pc::Display& d) {
    std::string out;
    char buf[4];
    for (int r = 1; r <= pc::Display::rows; ++r) {
        for (int c = 1; c <= pc::Display::columns; ++c) {
            std::snprintf(buf, sizeof buf, "%02X", d.cell(c, r).attr);
            out += buf;
        }
        out += '\n';
    }
    return out;
}

// One line per sound: start in ms, frequency or "bell" for a frequency of 0, duration in ms. A 440
// Hz tone begun at 1000 and still sounding at 1500 gives "1000 440 500".
std::string soundLog(const pc::Speaker& speaker, std::int64_t nowMs) {
    std::ostringstream out;
    const auto& log = speaker.log();
    for (std::size_t i = 0; i < log.size(); ++i) {
        const pc::SoundEvent& e = log[i];
        std::int64_t duration = e.durationMs;
        // The tone still sounding has lasted until now.
        if (speaker.sounding(i)) duration = nowMs - e.startMs;
        out << e.startMs << ' ';
        if (e.frequencyHz == 0)
            out << "bell";
        else
            out << e.frequencyHz;
        out << ' ' << duration << '\n';
    }
    return out.str();
}

// The files a script is being read from: each source line reads its file
// through read, relative to the file that holds the line.
struct Sourcing {
    const ScriptReader* read = nullptr;  // none for a script given as text alone
    std::vector<std::string> files;      // lexically normal, the script first
};

// Declared ahead because sourceFile and parseLines call each other.
bool parseLines(std::string_view script, const std::string& file, Sourcing& sourcing,
                std::vector<ScriptLine>& out, std::string& error);

// source NAME at where ("FILE:LINE: "): the lines of the file in place of this one.
bool sourceFile(std::string_view name, const std::string& file, const std::string& where,
                Sourcing& sourcing, std::vector<ScriptLine>& out, std::string& error) {
    if (!sourcing.read) {
        error = where + "source works only in a script file";
        return false;
    }
    if (name.empty()) {
        error = where + "source needs a file name";
        return false;
    }
    // Names are taken from the folder of the sourcing file: "../b.txt" in "a/main.txt" becomes
    // "b.txt". An absolute name replaces the folder. The normal form gives different spellings of
    // a path one name, which the loop test below needs.
    const std::string path =
        (std::filesystem::path(file).parent_path() / std::filesystem::path(std::string(name)))
            .lexically_normal()
            .string();
    // The files now open, from the script down to the one that holds this line. The script itself
    // counts in the size, so maxSourceDepth sourced files may be nested and the next one is
    // refused.
    const auto& files = sourcing.files;
    if (std::find(files.begin(), files.end(), path) != files.end()) {
        error = where + "source " + path + " makes a loop: it is being read already";
        return false;
    }
    // Links can make a loop that names never show; the depth ends it.
    if (files.size() > static_cast<std::size_t>(maxSourceDepth)) {
        error = where + "source nested deeper than " + std::to_string(maxSourceDepth) + " files";
        return false;
    }
    // Must live until parseLines returns, which works on views into it; the parsed lines own
    // copies of their strings.
    std::string text;
    if (!(*sourcing.read)(path, text)) {
        error = where + "cannot read the sourced script " + path;
        return false;
    }
    // Listed just while its lines are read. A file may therefore be sourced twice in a row, but
    // not from within itself.
    sourcing.files.push_back(path);
    const bool ok = parseLines(text, path, sourcing, out, error);
    sourcing.files.pop_back();
    return ok;
}

// The lines of one file (file empty for a script given as text alone); false
// with "FILE:LINE: what is wrong" in error.
bool parseLines(std::string_view script, const std::string& file, Sourcing& sourcing,
                std::vector<ScriptLine>& out, std::string& error) {
    // files holds the script first, so more than one entry means that this text came from a source
    // line.
    const bool sourced = sourcing.files.size() > 1;
    int number = 0;
    while (!script.empty()) {
        std::size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view{} : script.substr(end + 1);
        // Blank lines and comments count too, so the number is the one an editor shows.
        ++number;
        // Drops the carriage return of a CRLF file. Left in, it would make type and line fail, as
        // it is a control character without a code here.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blanks are stripped at the front but not at the end, where they may belong to the text
        // of type or line.
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::string where = (file.empty() ? "" : file + ":") + std::to_string(number) + ": ";
        // The lines of the named file go into out at this place, in order. Its error text already
        // carries a file and line, so it is passed up without a second prefix.
        if (line.substr(0, line.find(' ')) == "source") {
            // The length test keeps substr within a line that is just the word "source".
            const std::string_view name =
                line.size() > 6 ? trim(line.substr(6)) : std::string_view{};
            if (!sourceFile(name, file, where, sourcing, out, error)) return false;
            continue;
        }
        ScriptLine parsed;
        parsed.number = number;
        if (sourced) parsed.file = file;
        std::string why;
        if (!parseLine(line, parsed, why)) {
            error = where + why;
            return false;
        }
        out.push_back(std::move(parsed));
    }
    return true;
}

// The text of a file; false when it cannot be opened.
bool readText(const std::string& path, std::string& text) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    text = s.str();
    return true;
}

}  // namespace

// Parses a script that has no file. With no reader set, a source line is an error. After false,
// out holds the lines before the bad one.
bool parseScript(std::string_view script, std::vector<ScriptLine>& out, std::string& error) {
    out.clear();
    Sourcing sourcing;
    // An empty name stands in the script's place, which keeps the rule that the first entry is the
    // script.
    sourcing.files.emplace_back();
    return parseLines(script, "", sourcing, out, error);
}

bool parseScript(std::string_view script, const std::string& path, const ScriptReader& read,
                 std::vector<ScriptLine>& out, std::string& error) {
    out.clear();
    // The script's own name goes in normal form like the sourced ones, so a file that sources the
    // script again is found to make a loop.
    Sourcing sourcing{&read, {std::filesystem::path(path).lexically_normal().string()}};
    return parseLines(script, path, sourcing, out, error);
}

// Reads and parses the script in full before a runner is made; null with the reason in error when
// either step fails. The runner's messages go to the standard error stream.
std::unique_ptr<ScriptRunner> ScriptRunner::open(const std::string& path, pc::VirtualClock& clock,
                                                 std::string& error) {
    std::string text;
    if (!readText(path, text)) {
        error = "cannot read the script " + path;
        return nullptr;
    }
    // A folder opens as an empty script; a sourced one is refused.
    const ScriptReader read = [](const std::string& name, std::string& sourced) {
        return !std::filesystem::is_directory(name) && readText(name, sourced);
    };
    std::vector<ScriptLine> lines;
    if (!parseScript(text, path, read, lines, error)) return nullptr;
    return std::make_unique<ScriptRunner>(path, std::move(lines), clock, std::cerr);
}

ScriptRunner::ScriptRunner(std::string scriptName, std::vector<ScriptLine> scriptLines,
                           pc::VirtualClock& virtualClock, std::ostream& messageStream)
    : name(std::move(scriptName)),
      lines(std::move(scriptLines)),
      clock(virtualClock),
      messages(messageStream) {}

// Does not return: callers go on as if the failed condition held, as operateStation does with the
// station pointer. The message reads "FILE:LINE: reason", or "FILE: reason" with no line, and is
// flushed before the throw.
void ScriptRunner::fail(const ScriptLine* line, const std::string& message) {
    messages << (line ? fileOf(*line) : name);
    if (line) messages << ':' << line->number;
    messages << ": " << message << std::endl;
    throw pc::ProgramExit{scriptFailure};
}

// Writes the file a line asks for; false means that the write failed. Lines that write nothing
// give true, so finish can pass whatever is left of the script through here.
bool ScriptRunner::save(pc::Machine& machine, const ScriptLine& line) {
    switch (line.command) {
        case Command::Text:
            return writeFile(line.path, screenText(machine.display));
        case Command::Attrs:
            return writeFile(line.path, screenAttrs(machine.display));
        case Command::Sounds:
            return writeFile(line.path, soundLog(machine.speaker, clock.elapsedMs()));
        case Command::Png:
            return writePng(machine.display, line.path);
        case Command::Station: {
            // Without a station there is no state to write, and that is no failure here. start has
            // called operateStation before, which stops the script in that case.
            if (line.station.verb != StationVerb::Save || !station) return true;
            std::ostringstream saved;
            station->writeState(saved);
            return writeFile(line.path, saved.str());
        }
        default:
            return true;
    }
}

void ScriptRunner::operateStation(const ScriptLine& line) {
    if (!station) fail(&line, "station lines need the simulated station (--parallel sim)");
    const StationAction& a = line.station;
    switch (a.verb) {
        case StationVerb::UnitOn:
            station->setUnitOn(true);
            return;
        case StationVerb::UnitOff:
            station->setUnitOn(false);
            return;
        case StationVerb::Manual:
            station->setManual(a.channel, true);
            return;
        case StationVerb::Auto:
            station->setManual(a.channel, false);
            return;
        case StationVerb::Jam:
            station->setJammed(a.channel, true);
            return;
        case StationVerb::Free:
            station->setJammed(a.channel, false);
            return;
        case StationVerb::TurnCount:
            station->turnTo(a.channel, a.value);
            return;
        case StationVerb::TurnDegrees:
            if (!station->hasScale())
                fail(&line, "station turn in degrees needs the rotator calibration files");
            station->turnToDegrees(a.channel, a.value);
            return;
        // Nothing to operate; start calls save right after this and the file is written there.
        case StationVerb::Save:
            return;
    }
}

// Carries out a line at once or sets the state in which pump waits for it. Lines that need no
// waiting leave the state at Ready, so pump goes straight on to the next. targetMs is a deadline
// for keys and until, but for wait the moment at which it is over.
void ScriptRunner::start(pc::Machine& machine, const ScriptLine& line) {
    // Points into lines, which must not grow or move while the script runs. The waiting states
    // read it for their text and messages.
    current = &line;
    switch (line.command) {
        case Command::Key:
        case Command::Type:
        case Command::Line:
            for (char c : line.keys) machine.keyboard.push(static_cast<std::uint8_t>(c));
            targetMs = clock.elapsedMs() + graceMs;
            state = State::Draining;
            return;
        case Command::Wait:
            targetMs = clock.elapsedMs() + line.ms;
            state = State::Waiting;
            return;
        case Command::Until:
            targetMs = clock.elapsedMs() + line.ms;
            // Forces a first search, so a text already on the screen counts without a new change
            // to the display.
            checked = false;
            state = State::Until;
            return;
        case Command::Quit:
            throw pc::ProgramExit{0};
        case Command::Station:
            operateStation(line);
            if (!save(machine, line)) fail(&line, "cannot write " + line.path);
            return;
        default:
            if (!save(machine, line)) fail(&line, "cannot write " + line.path);
            return;
    }
}

// Runs the script as far as it can go and returns when the program has to do something first. why
// tells whether the program is waiting for a key, in which case it will not move on by itself.
void ScriptRunner::pump(pc::Machine& machine, pc::Pump why) {
    const std::int64_t now = clock.elapsedMs();
    // A change in the time or in the length of the key queue shows that the program is getting on.
    // Without one, the time limits below would not run out, as virtual time stands still, so calls
    // are counted instead. Ready waits for nothing, and Ended has its own count.
    if (now != lastElapsedMs || machine.keyboard.size() != lastQueueSize) {
        lastElapsedMs = now;
        lastQueueSize = machine.keyboard.size();
        stalled = 0;
    } else if (state != State::Ready && state != State::Ended && ++stalled > stallPumps) {
        fail(current, "the program runs on without reading the clock or a key");
    }

    // In this loop, continue looks at the new state at once and return gives control back to the
    // program.
    for (;;) {
        switch (state) {
            case State::Ready:
                if (next == lines.size()) {
                    state = State::Ended;
                    current = nullptr;
                    endedAtMs = clock.elapsedMs();
                    pumpsSinceEnd = 0;
                    continue;
                }
                // next moves on before the line starts, so when quit or a failure throws out of
                // start, finish begins with the line after it.
                start(machine, lines[next++]);
                if (state == State::Draining) return;  // the program reads the keys first
                continue;
            case State::Draining:
                // The next line starts once the queue is empty, so keys of two lines are not in it
                // together.
                if (!machine.keyboard.empty()) {
                    // A program that runs on in virtual time without reading its keys.
                    if (clock.elapsedMs() > targetMs)
                        fail(current, "the program has not read the keys within " +
                                          std::to_string(graceMs) + " ms");
                    return;
                }
                state = State::Ready;
                continue;
            case State::Waiting: {
                const std::int64_t t = clock.elapsedMs();
                if (t < targetMs) {
                    // While the program is busy it must use up the time by itself. In a key wait
                    // the rest is added: at 4200 with a target of 5000, that is 800 ms or 800000
                    // microseconds.
                    if (why != pc::Pump::KeyWait) return;
                    // Nothing happens while the program waits for a key: skip ahead.
                    clock.advanceMicros((targetMs - t) * 1000);
                }
                state = State::Ready;
                continue;
            }
            case State::Until:
                // The screen is searched again only after the display's change count has moved,
                // which keeps frequent calls cheap.
                if (!checked || machine.display.changes() != checkedChanges) {
                    checked = true;
                    checkedChanges = machine.display.changes();
                    if (machine.display.screenContains(current->text)) {
                        state = State::Ready;
                        continue;
                    }
                }
                // Tested after the search, so a text that shows up just as the time runs out still
                // counts.
                if (clock.elapsedMs() > targetMs)
                    fail(current, "\"" + base::cp437ToUtf8(current->text) +
                                      "\" not on the screen within " + std::to_string(current->ms) +
                                      " ms");
                // The program wants a key, and no later line can press one before this one is
                // done; waiting out the limit would not help.
                if (why == pc::Pump::KeyWait)
                    fail(current, "\"" + base::cp437ToUtf8(current->text) +
                                      "\" not on the screen and the program waits for a key");
                return;
            case State::Ended:
                if (why == pc::Pump::KeyWait)
                    fail(nullptr, "script ended while the program waits for a key");
                // The program gets a little time to end by itself. The limit in virtual time stops
                // one that uses the clock, the limit in calls one that runs on while the clock
                // stands still.
                if (clock.elapsedMs() - endedAtMs > graceMs || ++pumpsSinceEnd > gracePumps)
                    fail(nullptr, "script ended while the program is still running");
                return;
        }
    }
}

// Saves what the lines from next onwards ask for, with the screen, sounds and station as they are
// now. Keys, waits and station moves among them are passed over. A failed write is reported and
// remembered but does not throw, so the files after it are still written.
bool ScriptRunner::finish(pc::Machine& machine) {
    bool ok = true;
    for (; next < lines.size(); ++next) {
        const ScriptLine& line = lines[next];
        if (!save(machine, line)) {
            messages << fileOf(line) << ':' << line.number << ": cannot write " << line.path
                     << std::endl;
            ok = false;
        }
    }
    return ok;
}

}  // namespace frontends::headless
