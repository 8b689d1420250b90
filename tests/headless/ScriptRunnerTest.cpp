#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "base/Cp437.hpp"
#include "frontends/headless/ScriptRunner.hpp"
#include "pc/Machine.hpp"
#include "support/StationDir.hpp"

namespace {

using namespace base::literals;
using frontends::headless::Command;
using frontends::headless::parseScript;
using frontends::headless::ScriptLine;
using frontends::headless::ScriptRunner;
using pc::Machine;

// Reads in binary so the sizes and bytes compared later are those on disk. A file that cannot be
// opened gives an empty string, so a dump that was not written shows up as a failed comparison.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs a small program under a script the way main() does.
class ScriptRunnerTest : public ::testing::Test {
  protected:
    // Holds the files a script writes; the machine's file system is rooted in the same folder.
    testsupport::StationDir dir;
    // Starts at a fixed moment and moves in virtual time, so the elapsed milliseconds a test
    // checks do not depend on the speed of the host.
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00")};
    std::ostringstream messages;
    // Stays -1 when the script does not parse, which no test takes for a program's own exit code.
    int exitCode = -1;
    bool finished = false;

    std::string file(const char* name) const { return (dir / name).string(); }

    // Parses, plays and finishes one script. The three-argument parse has no reader for other
    // files, so a script with a source line fails here; such a test has to build its own runner. A
    // failed ASSERT leaves only this function, and the test body goes on with exitCode still -1.
    void run(const std::string& script, const std::function<void(Machine&)>& program) {
        std::vector<ScriptLine> lines;
        std::string error;
        ASSERT_TRUE(parseScript(script, lines, error)) << error;
        // Declared before the machine, which is built on it, so it is destroyed after the machine.
        ScriptRunner runner("test.script", std::move(lines), clock, messages);
        Machine m(clock, runner, pc::FileSystem(dir));
        // A program that simply returns counts as exit code 0; only ProgramExit changes it.
        exitCode = 0;
        try {
            program(m);
        } catch (const pc::ProgramExit& e) {
            exitCode = e.code;
        }
        // Called after the program has ended but while the machine still exists, since output
        // lines left in the script are taken from its screen and speaker.
        finished = runner.finish(m);
    }
};

// Echoes every key until Esc, then ends with exit code 3.
void echoUntilEsc(Machine& m) {
    for (;;) {
        std::uint8_t c = m.readKey();
        if (c == pc::key::Esc) m.exit(3);
        // Zero announces an extended key, whose second byte follows on the next read. F1 gives 0
        // and then 59, and is echoed as <59>.
        if (c == 0) {
            m.display.write("<" + std::to_string(m.readKey()) + ">");
            continue;
        }
        m.display.writeChar(c);
    }
}

// One script of the parser's error table and the exact message expected. The number in the message
// counts blank and comment lines too: in the first case the bad command is the third line.
struct BadLine {
    const char* script;
    const char* message;
};

// The table also covers limits: 1000000000001 is one over the longest wait, and
// 9223372036854775807 is the largest signed 64-bit value, which must be refused as too long and
// not as a malformed number.
class ScriptParseErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptParseErrors, NameTheLine) {
    std::vector<ScriptLine> lines;
    std::string error;
    EXPECT_FALSE(parseScript(GetParam().script, lines, error));
    EXPECT_EQ(error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptParseErrors,
    ::testing::Values(
        BadLine{"# start\n\nfrobnicate 3\n", "3: unknown command 'frobnicate'"},
        BadLine{"key F11\n", "1: unknown key 'F11'"},
        BadLine{"key F1\nwait soon\n", "2: wait needs milliseconds, a whole number"},
        BadLine{"wait -5\n", "1: wait needs milliseconds, a whole number"},
        BadLine{"wait 9223372036854775807\n", "1: wait is limited to 1000000000000 ms"},
        BadLine{"until \"x\" 1000000000001\n", "1: until is limited to 1000000000000 ms"},
        BadLine{"until Tiedosto 100\n", "1: until needs \"TEXT\" MS"},
        BadLine{"until \"Tiedosto\"\n", "1: until needs milliseconds after the text"},
        BadLine{"until \"\" 10\n", "1: until needs a text to look for"},
        BadLine{"type\n", "1: type needs a text"},
        BadLine{"type 5 €\n", "1: character U+20AC has no CP437 code"},
        BadLine{"png\n", "1: png needs a file name"},
        BadLine{"quit now\n", "1: quit takes nothing"},
        BadLine{"key Esc\nsource pre.script\n", "2: source works only in a script file"}));

// Covers what the parser forgives: leading blanks, a lower-case key name, a CRLF line end and
// quotes inside the quoted text.
TEST(ScriptParse, KeysAndTextsBecomeCp437) {
    std::vector<ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(parseScript("  key f10\r\nkey Space\ntype  äÖ\nline\nuntil \"Käytä \"x\"\" 250\n",
                            lines, error))
        << error;
    ASSERT_EQ(lines.size(), 5u);
    // The length is given because the key starts with a zero byte, at which a plain C string would
    // end. 0x44 is the scan code of F10.
    EXPECT_EQ(lines[0].keys, std::string("\0\x44", 2));
    EXPECT_EQ(lines[1].keys, " ");
    EXPECT_EQ(lines[2].keys, " \x84\x99");  // the text starts after one space
    EXPECT_EQ(lines[3].keys, "\r");
    EXPECT_EQ(lines[4].command, Command::Until);
    // The text runs from the first quote to the last one, so the inner quotes around x stay in it.
    EXPECT_EQ(lines[4].text, "K\x84yt\x84 \"x\"");
    EXPECT_EQ(lines[4].ms, 250);
    EXPECT_EQ(lines[4].number, 5);
}

// Scripts kept in memory, read as the files of a folder would be.
struct ScriptFiles {
    std::map<std::string, std::string> files;
    // The returned function keeps a pointer to this object, so the object must outlive it. A path
    // not in the map returns false and leaves the text as it was; the lookup is exact, so the
    // parser has to resolve "./" and "../" before it asks.
    frontends::headless::ScriptReader reader() const {
        return [this](const std::string& path, std::string& text) {
            auto f = files.find(path);
            if (f == files.end()) return false;
            text = f->second;
            return true;
        };
    }
};

// run/main.script sourcing a chain of n files, each the next: run/s1.script ...
ScriptFiles chain(int n) {
    ScriptFiles s{{{"run/main.script", "source s1.script\n"}}};
    for (int i = 1; i <= n; ++i)
        s.files["run/s" + std::to_string(i) + ".script"] =
            i < n ? "source s" + std::to_string(i + 1) + ".script\n" : "quit\n";
    return s;
}

// Sourced lines are spliced in where the source line stood, and the source line itself leaves no
// entry: six lines in three files, one of them a comment and two of them source lines, plus quit,
// give four commands.
TEST(ScriptSource, NestedFilesAreReadRelativeToTheirOwnFolder) {
    const ScriptFiles s{{{"run/main.script", "key F1\nsource pre/start.script\nquit\n"},
                         {"run/pre/start.script", "# start\nline 1\n  source ./wait.script \n"},
                         {"run/pre/wait.script", "wait 10\r\n"}}};
    std::vector<ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(
        parseScript(s.files.at("run/main.script"), "run/main.script", s.reader(), lines, error))
        << error;
    ASSERT_EQ(lines.size(), 4u);
    const std::vector<std::pair<std::string, int>> from = {
        {"", 1}, {"run/pre/start.script", 2}, {"run/pre/wait.script", 1}, {"", 3}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].file, from[i].first) << i;
        EXPECT_EQ(lines[i].number, from[i].second) << i;
    }
    EXPECT_EQ(lines[2].command, Command::Wait);
}

// A set of files that starts from run/main.script, and what reading it should report.
struct SourceCase {
    const char* name;
    ScriptFiles files;
    std::string error;  // empty: the script reads
};

// A loop means a file that is still being read, the main script included. Sourcing one file twice
// in a row is therefore allowed, as the first reading is over when the second begins.
class ScriptSourceErrors : public ::testing::TestWithParam<SourceCase> {};

TEST_P(ScriptSourceErrors, NameTheFileAndLine) {
    const SourceCase& c = GetParam();
    std::vector<ScriptLine> lines;
    std::string error;
    // One expected string settles both checks: an empty one demands success and no message, any
    // other demands failure with exactly that message.
    EXPECT_EQ(parseScript(c.files.files.at("run/main.script"), "run/main.script", c.files.reader(),
                          lines, error),
              c.error.empty());
    EXPECT_EQ(error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptSourceErrors,
    ::testing::Values(
        SourceCase{"Missing",
                   {{{"run/main.script", "key F1\nsource none.script\n"}}},
                   "run/main.script:2: cannot read the sourced script run/none.script"},
        SourceCase{"NoName",
                   {{{"run/main.script", "source \n"}}},
                   "run/main.script:1: source needs a file name"},
        SourceCase{
            "Itself",
            {{{"run/main.script", "source a.script\n"}, {"run/a.script", "source a.script\n"}}},
            "run/a.script:1: source run/a.script makes a loop: it is being read already"},
        SourceCase{"BackToTheScript",
                   {{{"run/main.script", "source sub/a.script\n"},
                     {"run/sub/a.script", "# back\nsource ../main.script\n"}}},
                   "run/sub/a.script:2: source run/main.script makes a loop: it is being read "
                   "already"},
        SourceCase{
            "BadLineInASourcedFile",
            {{{"run/main.script", "source a.script\n"}, {"run/a.script", "key F1\nwiat 5\n"}}},
            "run/a.script:2: unknown command 'wiat'"},
        SourceCase{"TheSameFileTwiceInARow",
                   {{{"run/main.script", "source a.script\nsource a.script\n"},
                     {"run/a.script", "key F1\n"}}},
                   ""},
        SourceCase{"EightDeep", chain(8), ""},
        SourceCase{"NineDeep", chain(9), "run/s8.script:1: source nested deeper than 8 files"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(ScriptRunnerTest, AFailedLineOfASourcedFileNamesThatFile) {
    const ScriptFiles s{{{"test.script", "source pre.script\nquit\n"},
                         {"pre.script", "wait 100\nuntil \"valmis\" 500\n"}}};
    std::vector<ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(parseScript(s.files.at("test.script"), "test.script", s.reader(), lines, error))
        << error;
    ScriptRunner runner("test.script", std::move(lines), clock, messages);
    Machine m(clock, runner, pc::FileSystem(dir));
    try {
        // Has no end of its own. The runner throws ProgramExit out of delay once the 100 ms wait
        // and the 500 ms of until have passed.
        for (;;) m.delay(100);
    } catch (const pc::ProgramExit& e) {
        exitCode = e.code;
    }
    EXPECT_EQ(exitCode, 124);
    EXPECT_EQ(messages.str(), "pre.script:2: \"valmis\" not on the screen within 500 ms\n");
}

// The dump must come after a and b have been echoed and before F1 is sent. A blank third cell
// shows that the echo of F1, which starts with "<", was not there yet.
TEST_F(ScriptRunnerTest, InputWaitsUntilTheProgramHasReadIt) {
    run("type ab\ntext " + file("1.txt") + "\nkey F1\nline ä\nkey Esc\n", echoUntilEsc);
    EXPECT_EQ(exitCode, 3);
    EXPECT_TRUE(finished);
    std::string screen = readAll(file("1.txt"));
    // 25 rows of 80 cells and a line end each. The sum holds in bytes because this screen has only
    // ASCII on it.
    ASSERT_EQ(screen.size(), 25u * 81u);
    EXPECT_EQ(screen.substr(0, 3), "ab ");
    EXPECT_EQ(messages.str(), "");
}

// Checks both dump formats on one line of text: characters come out as UTF-8, colours as two hex
// digits a cell.
TEST_F(ScriptRunnerTest, ScreenAndColourDumps) {
    run("text " + file("t.txt") + "\nattrs " + file("a.txt") + "\nquit\n", [](Machine& m) {
        m.display.gotoXY(3, 2);
        // Adding 16 to a text colour asks for blinking. With background 1 and colour 14 the
        // attribute is 0x80 + 0x10 + 0x0E = 0x9E.
        m.display.textColor(14 + 16);
        m.display.textBackground(1);
        m.display.write("Tiedosto ä "_cp);
        m.display.writeChar(24);  // arrow up
        // The program stops here for a key, which gives the runner its turn to write the dumps and
        // quit.
        m.readKey();
    });
    EXPECT_EQ(exitCode, 0);
    std::istringstream text(readAll(file("t.txt")));
    std::string row;
    std::getline(text, row);
    std::getline(text, row);
    // Two blanks, eleven characters of text and the arrow fill 14 columns; the rest of the 80 is
    // padding.
    EXPECT_EQ(row, "  Tiedosto ä ↑" + std::string(80 - 14, ' '));
    std::istringstream attrs(readAll(file("a.txt")));
    std::getline(attrs, row);
    EXPECT_EQ(row.substr(0, 4), "0707");
    std::getline(attrs, row);
    ASSERT_EQ(row.size(), 160u);
    EXPECT_EQ(row.substr(0, 6), "07079E");  // blinking yellow on blue from column 3
}

// A program blocked on a key has nothing to do until the wait is over, so the clock may jump
// straight to its end. The few milliseconds of slack allow for time charged on the way.
TEST_F(ScriptRunnerTest, WaitSkipsAheadWhenTheProgramWaitsForAKey) {
    std::int64_t seen = -1;
    run("wait 5000\nkey Enter\n", [&](Machine& m) {
        m.readKey();
        seen = clock.elapsedMs();
        m.exit(0);
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_GE(seen, 5000);
    EXPECT_LT(seen, 5010);
}

// The number i is written at 100 * i ms, so the dump after 1000 ms shows 10. The blank after it
// rules out a longer number.
TEST_F(ScriptRunnerTest, WaitLetsABusyProgramRunInVirtualTime) {
    run("wait 1000\ntext " + file("t.txt") + "\nquit\n", [](Machine& m) {
        for (int i = 0;; ++i) {
            m.display.gotoXY(1, 1);
            m.display.write(std::to_string(i));
            m.delay(100);
        }
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(readAll(file("t.txt")).substr(0, 3), "10 ");
}

// The text appears at 3000 ms, inside the 5000 allowed. After that the program only polls the
// keyboard, and the script must still get its turn to dump and quit.
TEST_F(ScriptRunnerTest, UntilSeesTextAppear) {
    run("until \"valmis\" 5000\ntext " + file("t.txt") + "\nquit\n", [](Machine& m) {
        m.delay(3000);
        m.display.write("valmis");
        for (;;) m.keyPressed();
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(readAll(file("t.txt")).substr(0, 6), "valmis");
}

TEST_F(ScriptRunnerTest, UntilFailsWhenTimeRunsOut) {
    run("# waits\nuntil \"valmis\" 500\nquit\ntext " + file("t.txt") + "\n", [](Machine& m) {
        for (;;) m.delay(100);
    });
    EXPECT_EQ(exitCode, 124);
    EXPECT_EQ(messages.str(), "test.script:2: \"valmis\" not on the screen within 500 ms\n");
    EXPECT_TRUE(std::filesystem::exists(file("t.txt")));  // the final screen is still saved
}

// A program waiting for a key cannot draw anything more, so the runner does not sit out the 100000
// ms.
TEST_F(ScriptRunnerTest, UntilFailsAtOnceWhenTheProgramWaitsForAKey) {
    run("until \"valmis\" 100000\n", echoUntilEsc);
    EXPECT_EQ(exitCode, 124);
    EXPECT_EQ(messages.str(),
              "test.script:1: \"valmis\" not on the screen and the program waits for a key\n");
    EXPECT_LT(clock.elapsedMs(), 10);
}

// The x is read and echoed; the next readKey finds the script used up and can never be answered.
TEST_F(ScriptRunnerTest, ScriptEndingWhileTheProgramWaitsForAKey) {
    run("type x\n", echoUntilEsc);
    EXPECT_EQ(exitCode, 124);
    EXPECT_EQ(messages.str(), "test.script: script ended while the program waits for a key\n");
}

// This loop does read its key but never touches the clock, so the runner cannot rely on virtual
// time passing to stop it.
TEST_F(ScriptRunnerTest, ScriptEndingWhileTheProgramPollsOnNeverHangs) {
    run("type x\n", [](Machine& m) {
        for (;;)
            if (m.keyPressed()) m.readKey();
    });
    EXPECT_EQ(exitCode, 124);
    EXPECT_EQ(messages.str(), "test.script: script ended while the program is still running\n");
}

// Differs from the test above in that x stays unread, so the blame falls on the line that typed it
// and not on the end of the script.
TEST_F(ScriptRunnerTest, AProgramThatNeverReadsItsKeysIsStopped) {
    run("type x\n", [](Machine& m) {
        for (;;) m.keyPressed();
    });
    EXPECT_EQ(exitCode, 124);
    EXPECT_EQ(messages.str(),
              "test.script:1: the program runs on without reading the clock or a key\n");
}

// Here the clock does move, so the limit is one of virtual time. The 200 ms over 10000 leave room
// for the 100 ms steps of the loop.
TEST_F(ScriptRunnerTest, KeysTheProgramNeverReadsEndTheRun) {
    run("type x\nquit\n", [](Machine& m) {
        for (;;) m.delay(100);
    });
    EXPECT_EQ(exitCode, 124);
    EXPECT_EQ(messages.str(), "test.script:1: the program has not read the keys within 10000 ms\n");
    EXPECT_LE(clock.elapsedMs(), 10200);
}

// Reaching the end of the script is no error while the program is on its way out. F10 takes two
// reads, its zero byte and its scan code.
TEST_F(ScriptRunnerTest, ProgramMayEndByItselfAfterTheLastLine) {
    run("key F10\n", [](Machine& m) {
        while (!m.keyPressed()) m.now();
        m.readKey();
        m.readKey();
        m.delay(2000);  // a farewell pause
        m.now();
        m.exit(0);
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(messages.str(), "");
}

// The program leaves at the first line, Esc, with five lines unplayed. Of these only sounds and
// png have an effect; quit does not replace exit code 3.
TEST_F(ScriptRunnerTest, FinishSavesOnlyTheOutputLinesLeft) {
    run("key Esc\nline x\nwait 100\nsounds " + file("s.txt") + "\nquit\npng " + file("p.png") +
            "\n",
        [](Machine& m) {
            m.speaker.tone(440);
            m.delay(100);
            m.speaker.noTone();
            m.bell();
            // Left sounding on purpose: with no noTone, its length in the dump is the 30 ms until
            // the program ended.
            m.speaker.tone(1000);
            m.delay(30);
            echoUntilEsc(m);
        });
    EXPECT_EQ(exitCode, 3);
    EXPECT_TRUE(finished);
    // Each row is start, pitch and length in milliseconds. The bell is listed as 250 long but does
    // not hold up the clock, so the next tone also starts at 100.
    EXPECT_EQ(readAll(file("s.txt")), "0 440 100\n100 bell 250\n100 1000 30\n");
    EXPECT_TRUE(std::filesystem::exists(file("p.png")));
}

// The folder "none" does not exist. The run stops with the script line that asked for the file.
TEST_F(ScriptRunnerTest, UnwritableOutputEndsTheRun) {
    run("text " + file("none/t.txt") + "\nquit\n", echoUntilEsc);
    EXPECT_EQ(exitCode, 124);
    EXPECT_NE(messages.str().find("test.script:1: cannot write"), std::string::npos);
}

}  // namespace

namespace {

// Covers opening from disk, where messages carry the full path. The script is written in a block
// of its own so that the stream is closed, and the text on disk, before open reads it.
TEST(ScriptRunnerOpen, ReportsTheFileAndLine) {
    testsupport::StationDir dir;
    const std::string path = (dir / "bad.script").string();
    { std::ofstream(path) << "key Enter\nwiat 100\n"; }
    pc::VirtualClock clock(*pc::parseDateTime("2018-01-21 12:00:00"));
    std::string error;
    EXPECT_EQ(ScriptRunner::open(path, clock, error), nullptr);
    EXPECT_EQ(error, path + ":2: unknown command 'wiat'");
    EXPECT_EQ(ScriptRunner::open((dir / "none.script").string(), clock, error), nullptr);
    EXPECT_EQ(error, "cannot read the script " + (dir / "none.script").string());
}

// Each source is looked up beside the file that names it: keys.script is found in pre because
// start.script lies there. The test does not change the working directory, so a lookup from there
// would miss them.
TEST(ScriptRunnerOpen, SourcesFilesBesideTheScriptNotTheWorkingDirectory) {
    testsupport::StationDir dir;
    std::filesystem::create_directories(dir / "pre" / "folder.script");
    const std::string path = (dir / "main.script").string();
    testsupport::writeFile(path, "source pre/start.script\n");
    testsupport::writeFile(dir / "pre" / "start.script", "key Enter\nsource keys.script\n");
    testsupport::writeFile(dir / "pre" / "keys.script", "key F1\nsource folder.script\n");
    pc::VirtualClock clock(*pc::parseDateTime("2018-01-21 12:00:00"));
    std::string error;
    EXPECT_EQ(ScriptRunner::open(path, clock, error), nullptr);
    // A folder is no script, though it opens as an empty file.
    EXPECT_EQ(error, (dir / "pre" / "keys.script").string() +
                         ":2: cannot read the sourced script " +
                         (dir / "pre" / "folder.script").string());
    // Without the line naming the folder the same script opens, which shows that the rest of the
    // chain was sound.
    testsupport::writeFile(dir / "pre" / "keys.script", "key F1\n");
    EXPECT_NE(ScriptRunner::open(path, clock, error), nullptr) << error;
}

}  // namespace
