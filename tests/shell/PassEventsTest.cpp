// Pass events for the station's scripts: when they are due, what the command is
// told, how it is started, and a whole day of two-satellite tracking in test
// mode with a script that records every event.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "shell/CycleFixture.hpp"
#include "shell/PassEvents.hpp"
#include "support/StationDir.hpp"

namespace {

using namespace std::chrono_literals;
using testing_shell::CycleTest;

// The passes of a case go to one watch in order, and the expected text has one token for each
// pass, each followed by a space. A new row therefore needs that trailing space too.
struct WatchCase {
    const char* name;
    std::vector<std::pair<const char*, double>> passes;  // current satellite, elevation
    const char* events;                                  // S, A, L per pass, '.' for none
};

class PassWatchTable : public ::testing::TestWithParam<WatchCase> {};

TEST_P(PassWatchTable, Events) {
    shell::PassWatch w;
    std::string got;
    for (const auto& [name, el] : GetParam().passes) {
        const auto s = w.observe(datafiles::PString<13>(name), el);
        // The flags are joined in the fixed order S, L, A. A pass that changes the satellite and
        // also finds that it has set reads "SL", and one that reports nothing becomes ".".
        std::string one =
            std::string(s.satellite ? "S" : "") + (s.los ? "L" : "") + (s.aos ? "A" : "");
        got += (one.empty() ? "." : one) + " ";
    }
    EXPECT_EQ(got, GetParam().events);
}

// RiseAndSet fixes the horizon: 0 degrees counts as up, so -1 to 0 is the rise and 0 to -1 the
// set. In the last row the watch remembers two satellites: FO-29 pushes out AO-7, whose second 5
// degrees is then reported as a new rise, while AO-91 in the third row is still remembered and
// gives only "S".
INSTANTIATE_TEST_SUITE_P(
    Sequences, PassWatchTable,
    ::testing::Values(
        WatchCase{"RiseAndSet",
                  {{"ISS", -3}, {"ISS", -1}, {"ISS", 0}, {"ISS", 40}, {"ISS", 0}, {"ISS", -1}},
                  "S . A . . L "},
        WatchCase{"TakenUpAboveTheHorizon", {{"ISS", 12}, {"ISS", 10}, {"ISS", -2}}, "SA . L "},
        // AO-91 left during its pass and taken up again in it rises once.
        WatchCase{"LeftAndTakenUpInThePass",
                  {{"AO-91", 5}, {"ISS", 1}, {"ISS", -1}, {"AO-91", 8}, {"AO-91", -1}},
                  "SA SA L S L "},
        // Left during its pass and taken up after it: it has set meanwhile.
        WatchCase{"LeftAndTakenUpAfterThePass",
                  {{"AO-91", 5}, {"ISS", 1}, {"AO-91", -20}, {"AO-91", 3}},
                  "SA SA SL A "},
        WatchCase{"AThirdSatelliteForgetsTheOldest",
                  {{"AO-7", 5}, {"ISS", 5}, {"FO-29", -1}, {"AO-7", 5}},
                  "SA SA S SA "}),
    [](const ::testing::TestParamInfo<WatchCase>& i) { return std::string(i.param.name); });

TEST(PassEventTexts, TimesWordsAndVariables) {
    // Day 1.0 is the midnight that begins 1 January, so 21.5 is noon on the 21st. 2018 has 365
    // days, which makes day 366 the first of 2019, and 0.99999 of a day is 0.864 s short of
    // midnight. In the leap year 2020 day 60 is 29 February, and the quarter day is 06:00.
    EXPECT_EQ(shell::utcText(21.5, 2018), "2018-01-21T12:00:00Z");
    EXPECT_EQ(shell::utcText(366.99999, 2018), "2019-01-01T23:59:59Z");  // a day past the year
    EXPECT_EQ(shell::utcText(60.25, 2020), "2020-02-29T06:00:00Z");
    // Blanks before the first word make no empty word, and a run of spaces or a tab separates like
    // a single space.
    EXPECT_EQ(shell::commandWords("  /usr/bin/logger  -t\torbikon "),
              (std::vector<std::string>{"/usr/bin/logger", "-t", "orbikon"}));
    shell::PassEventFacts f;
    f.satellite = "AO-91";
    f.currentTime = 21.5;
    f.epochYear = 2018;
    f.azimuthDeg = 123.456;
    f.elevationDeg = -0.04;
    // Angles are given to one decimal, so 123.456 becomes 123.5 and -0.04 keeps its sign as
    // "-0.0". No next event was set, yet its variable is still passed, with an empty value.
    EXPECT_EQ(shell::eventEnvironment(shell::PassEventKind::Los, f),
              (std::vector<std::string>{"ORBIKON_SAT=AO-91", "ORBIKON_EVENT=LOS",
                                        "ORBIKON_UTC=2018-01-21T12:00:00Z", "ORBIKON_AZ=123.5",
                                        "ORBIKON_EL=-0.0", "ORBIKON_NEXT_UTC="}));
}

// A script that appends its arguments' count and its ORBIKON_ variables, one
// line per run, to the file its first argument names.
void writeScript(const std::filesystem::path& path, const std::string& extra = "") {
    // The temporary stream closes at the end of this statement. The script must not be open for
    // writing when it is started, or exec fails with "Text file busy". The extra text runs before
    // the line is recorded, so a sleep there delays the record as well.
    std::ofstream(path) << "#!/bin/sh\n"
                        << extra
                        << "printf '%s|%s|%s|%s|%s|%s|%s\\n' \"$#\" \"$ORBIKON_EVENT\" "
                           "\"$ORBIKON_SAT\" \"$ORBIKON_UTC\" \"$ORBIKON_AZ\" "
                           "\"$ORBIKON_EL\" \"$ORBIKON_NEXT_UTC\" >> \"$1\"\n"
                           "echo output of the script\n";
    ::chmod(path.c_str(), 0755);
}

std::vector<std::string> lines(const std::filesystem::path& file) {
    // A file that does not exist gives an empty vector, so a script that never ran looks the same
    // as one that recorded nothing.
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The ISS at noon of 21 January 2018 UTC.
shell::PassEventFacts issFacts() {
    // Handed to observe() as a function that supplies the facts. The angles and the next event
    // keep their defaults.
    shell::PassEventFacts f;
    f.satellite = "ISS";
    f.currentTime = 21.5;
    f.epochYear = 2018;
    return f;
}

// A directory with the recording script.
class PassEventsRun : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep apart tests that run at the same time in
        // separate processes.
        dir = std::filesystem::temp_directory_path() /
              ("orbikon-events-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        writeScript(dir / "record.sh");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::vector<std::string> recorded() const { return lines(dir / "events.txt"); }
    std::string command() const {
        // The events file is the script's first argument, so a recorded line begins with the count
        // 1. The command is split at blanks, so the directory's path must not contain one.
        return (dir / "record.sh").string() + " " + (dir / "events.txt").string();
    }
    // A script of the directory, executable.
    std::string script(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name) << "#!/bin/sh\n" << text;
        ::chmod((dir / name).c_str(), 0755);
        return (dir / name).string();
    }
    // The ISS rises: an AOS.
    static void rise(shell::PassEvents& e) {
        const datafiles::PString<13> name("ISS");
        // Going below the horizon first makes the next call a rise even if an earlier call left
        // the ISS up. The set that this then gives starts nothing in the tests that use it,
        // because their LOS command is empty.
        e.observe(name, -1, issFacts);
        e.observe(name, 5, issFacts);
    }
    static void waitForEnd(shell::PassEvents& e) {
        // reap() has to come before running() in each round, since it is what notices that a
        // command has ended. The wait gives up after 6000 rounds of 10 ms, about a minute, and
        // leaves it to the test's own checks to fail.
        for (int i = 0; i < 6000 && (e.reap(), e.running()); ++i) std::this_thread::sleep_for(10ms);
    }
    std::filesystem::path dir;
};

TEST_F(PassEventsRun, ANameFullOfShellReachesTheScriptUnchangedAsOneVariable) {
    shell::PassEvents e;
    // The commands are given in the order AOS, LOS, satellite change. Only the last is set here,
    // and at -5 degrees the satellite does not rise, so exactly one run is expected.
    e.configure("", "", command(), dir / "orbikon-events.log");
    const datafiles::PString<13> name(";$(id)'a `b\"");
    ASSERT_FALSE(std::filesystem::exists(dir / "id"));
    e.observe(name, -5, [&] {
        shell::PassEventFacts f;
        f.satellite = base::cp437ToUtf8(name.view());
        f.currentTime = 21.5;
        f.epochYear = 2018;
        f.nextEventTime = 21.75;
        return f;
    });
    waitForEnd(e);
    // The count stays 1 although the name has a space and quotes in it: the name travels in the
    // environment and not on the command line. Day 21.75 gives the 18:00 of the last field.
    EXPECT_EQ(recorded(),
              (std::vector<std::string>{"1|SATELLITE|;$(id)'a `b\"|2018-01-21T12:00:00Z|0.0|0.0|"
                                        "2018-01-21T18:00:00Z"}));
    std::ifstream log(dir / "orbikon-events.log");
    std::stringstream text;
    text << log.rdbuf();
    // The heading line names the program without its arguments, and what the script printed
    // follows it.
    EXPECT_EQ(text.str(), "2018-01-21T12:00:00Z SATELLITE ;$(id)'a `b\": " +
                              (dir / "record.sh").string() + "\noutput of the script\n");
}

TEST_F(PassEventsRun, ACommandStillRunningIsNotStartedTwiceAndAMissingOneIsLogged) {
    // Half a second keeps the first run alive while the observations below follow one another at
    // once.
    writeScript(dir / "slow.sh", "sleep 0.5\n");
    shell::PassEvents e;
    e.configure((dir / "slow.sh").string() + " " + (dir / "events.txt").string(),
                (dir / "absent.sh").string(), "", dir / "orbikon-events.log");
    const datafiles::PString<13> name("ISS");
    // The first 5 starts slow.sh, the -1 tries the absent script, and the second 5 is a new rise
    // that finds slow.sh still running.
    for (double el : {5.0, -1.0, 5.0}) e.observe(name, el, issFacts);
    EXPECT_TRUE(e.running());
    waitForEnd(e);
    EXPECT_FALSE(e.running());
    e.observe(name, -1, issFacts);
    e.observe(name, 5, issFacts);
    waitForEnd(e);
    // Three rises gave two records: the second was skipped while the first command ran, and the
    // third came after it had ended.
    EXPECT_EQ(recorded().size(), 2u);
    std::ifstream log(dir / "orbikon-events.log");
    std::vector<std::string> lines;
    for (std::string l; std::getline(log, l);) lines.push_back(l);
    const std::string slow = (dir / "slow.sh").string();
    const std::string absent = (dir / "absent.sh").string();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "2018-01-21T12:00:00Z AOS ISS: " + slow);
    EXPECT_EQ(lines[1], "2018-01-21T12:00:00Z LOS ISS: " + absent);
    EXPECT_EQ(lines[2], "2018-01-21T12:00:00Z LOS ISS: " + absent +
                            " cannot be started: No such file or directory");
    // The process id differs from run to run, so only the text before it is compared; rfind with
    // position 0 matches at the start of the line alone.
    EXPECT_EQ(lines[3].rfind("2018-01-21T12:00:00Z AOS ISS: " + slow + " still running (pid ", 0),
              0u);
}

TEST_F(PassEventsRun, TheCommandGetsNoDescriptorOfTheTrackersButItsThree) {
    // A descriptor left open across exec, as a library's socket may be.
    int pipeEnds[2];
    // A plain pipe() does not set close-on-exec, so both ends would pass to a started program
    // unless they are closed for it.
    ASSERT_EQ(::pipe(pipeEnds), 0);
    struct stat pipeStat {};
    ASSERT_EQ(::fstat(pipeEnds[0], &pipeStat), 0);
    // Linux shows a pipe's descriptor as a link with this text. Both ends share one inode number,
    // so the one name finds either of them.
    const std::string pipeName = "pipe:[" + std::to_string(pipeStat.st_ino) + "]";
    // The shell lists its own descriptors. It may hold more than the three standard ones, such as
    // the script it is reading, so their number has only a lower bound.
    const std::string fds =
        script("fds.sh", "for f in /proc/$$/fd/*; do readlink \"$f\"; done > \"$1\"\n");
    shell::PassEvents e;
    e.configure(fds + " " + (dir / "fds.txt").string(), "", "", dir / "orbikon-events.log");
    rise(e);
    waitForEnd(e);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    const auto open = lines(dir / "fds.txt");
    ASSERT_GE(open.size(), 3u);  // its input, its output and its errors at least
    for (const auto& target : open) EXPECT_NE(target, pipeName);
}

// The process has ended (a zombie has too).
bool gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The state letter follows the program's name, as in "4711 (sleep) Z 1". The name may itself
    // hold a bracket or a space, so the last closing bracket is looked for, and the letter stands
    // two places after it.
    const auto close = text.rfind(')');
    return !stat || close == std::string::npos || text.substr(close + 2, 1) == "Z";
}

TEST_F(PassEventsRun, EachEventsOutputIsCappedAndTheLogRotatesAtItsSize) {
    shell::PassEvents e;
    e.configure("head -c 100000000 /dev/zero", "", "", dir / "orbikon-events.log");
    rise(e);
    waitForEnd(e);
    const std::string head = "2018-01-21T12:00:00Z AOS ISS: head";
    // The cap is 65536 bytes, and 100000000 - 65536 = 99934464 are counted as left out. The zero
    // bytes end without a newline, so one is added before the closing line.
    EXPECT_EQ(testsupport::readFile(dir / "orbikon-events.log"),
              head + "\n" + std::string(shell::PassEventLog::outputCap, '\0') + "\n" + head +
                  ": 99934464 more bytes of output left out\n");
    // Every event keeps its 64 KiB: the log is renamed before it passes its size.
    e.configure("head -c 1000000 /dev/zero", "", "", dir / "orbikon-events.log");
    for (int i = 0; i < 20; ++i) {
        rise(e);
        waitForEnd(e);
    }
    const auto size = std::filesystem::file_size(dir / "orbikon-events.log");
    const auto old = std::filesystem::file_size(dir / "orbikon-events.log.1");
    EXPECT_LE(size, shell::PassEventLog::rotateSize);
    EXPECT_LE(old, shell::PassEventLog::rotateSize);
    // Rotation must not lose too much: of the 21 capped outputs written, the two files together
    // still hold more than ten.
    EXPECT_GT(size + old, 10 * shell::PassEventLog::outputCap);
    const std::string last = testsupport::readFile(dir / "orbikon-events.log");
    // 1000000 - 65536 = 934464, and 39 is the length of this ending with its newline.
    EXPECT_EQ(last.substr(last.size() - 39), ": 934464 more bytes of output left out\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "orbikon-events.log.2"));
}

TEST_F(PassEventsRun, ACommandStillRunningAtTheEndGetsSigtermAndSoDoesWhatItStarted) {
    // The script waits for its background sleep, so two processes are alive, and the recorded id
    // is that of the inner one, which the test did not start itself.
    const std::string longScript = script("long.sh", "sleep 300 &\necho $! > \"$1\"\nwait\n");
    shell::PassEvents e;
    e.configure(longScript + " " + (dir / "sleep.pid").string(), "", "",
                dir / "orbikon-events.log");
    rise(e);
    pid_t sleeper = 0;
    for (int i = 0; i < 1000 && sleeper == 0; ++i) {
        std::this_thread::sleep_for(10ms);
        // Until the script has written the id, the read fails and leaves sleeper at 0, which keeps
        // the loop going for up to ten seconds.
        std::ifstream(dir / "sleep.pid") >> sleeper;
    }
    ASSERT_GT(sleeper, 0);
    e.reap();
    ASSERT_TRUE(e.running());
    e.end();
    // The ten seconds allowed here are far below the sleep's 300, so its end cannot be taken for a
    // natural one.
    for (int i = 0; i < 1000 && !gone(sleeper); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(gone(sleeper));
    const auto logged = lines(dir / "orbikon-events.log");
    ASSERT_GE(logged.size(), 2u);
    EXPECT_EQ(logged[1].rfind(longScript + " (pid ", 0), 0u);
    EXPECT_NE(logged[1].find(") still running at the end, sent SIGTERM"), std::string::npos);
}

class PassEventsDay : public CycleTest {};

TEST_F(PassEventsDay, AWholeTestModeDayOfTwoSatellitesGivesEachEventOnce) {
    writeStation({});
    const std::string tool = ORBIKON_DATA_TOOL;
    const std::string elements =
        std::string(ORBIKON_SOURCE_DIR) + "/tests/tools/data/amateur-2018-01.tle";
    ASSERT_EQ(std::system((tool + " elements --dir " + dir.string() +
                           " --select ISS --select AO-91 " + elements + " 2>/dev/null")
                              .c_str()),
              0);
    // A script slower than the run through the virtual day, as any is headless.
    writeScript(dir / "record.sh", "sleep 0.2\n");
    const std::string cmd = (dir / "record.sh").string() + " " + (dir / "events.txt").string();
    testModeStartKeys(59);
    keys("k1\r2\r");  // two satellites: ISS, then AO-91
    auto& t = tracker({});
    t.events.configure(cmd, cmd, cmd, dir / "orbikon-events.log", &machine().clock);
    std::vector<std::string> current;  // the satellite of each tracking pass, on a change
    double start = 0;
    frontEnd.pumpLimit = 2'000'000'000;
    frontEnd.observe = [&](shell::Tracker& tr, pc::Pump why) {
        const auto& s = tr.passSearch;
        // Passes count only once the map is up, marks are enabled and an LOS has been found.
        // Repeats of the same name are dropped, so the list holds changes, as the SATELLITE events
        // do.
        if (why != pc::Pump::ClockRead || !tr.worldMap.mapScreenOn || !s.marksEnabled ||
            !s.losFound)
            return;
        if (current.empty() || current.back() != tr.state.currentSat.str())
            current.push_back(tr.state.currentSat.str());
        if (start == 0) start = tr.timeKeeper.currentTime;
        // Times are in days, so this ends the run a day after the first counted pass. The code 77
        // comes back from run() and tells this end from another.
        if (tr.timeKeeper.currentTime > start + 1) throw pc::ProgramExit{77};
    };
    ASSERT_EQ(run({}), 77);
    // The last commands may outlive the run, so they are waited for before their records are read.
    for (int i = 0; i < 6000 && (t.events.reap(), t.events.running()); ++i)
        std::this_thread::sleep_for(10ms);
    // Test mode runs on the virtual clock, yet no event finds its command still
    // running: each had the time a real run gives it.
    EXPECT_EQ(testsupport::readFile(dir / "orbikon-events.log").find("still running"),
              std::string::npos);

    std::map<std::string, std::string> lastOf;  // satellite: its last AOS or LOS
    std::set<std::string> seen;
    std::vector<std::string> changes;
    int aos = 0, los = 0;
    const auto recorded = lines(dir / "events.txt");
    for (const auto& line : recorded) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(seen.insert(line).second);  // once each
        std::vector<std::string> f;
        std::istringstream fields(line + "|");  // the last field may be empty
        for (std::string x; std::getline(fields, x, '|');) f.push_back(x);
        // The fields are the argument count, event, satellite, UTC, azimuth, elevation and the
        // time of the next event.
        ASSERT_EQ(f.size(), 7u);
        EXPECT_EQ(f[0], "1");
        EXPECT_EQ(f[3].substr(0, 8), "2018-01-");
        if (f[1] == "SATELLITE") {
            changes.push_back(f[2]);
            continue;
        }
        // Rises and sets of a satellite take turns; a rise tells its set.
        EXPECT_NE(lastOf[f[2]], f[1]);
        // A satellite's entry starts out empty, so its first event may be either a rise or a set.
        lastOf[f[2]] = f[1];
        if (f[1] == "AOS") {
            ++aos;
            EXPECT_GE(std::stod(f[5]), 0);
            // Both times have the same fixed-width form, so comparing them as text orders them in
            // time. An empty next time would fail here.
            EXPECT_GT(f[6], f[3]);
        } else {
            ++los;
            EXPECT_LE(std::stod(f[5]), 0);  // -0.0 at one decimal
        }
    }
    EXPECT_EQ(changes, current);
    EXPECT_GE(aos, 8);
    // Each of the two satellites may still be up when the day ends, so up to two rises can lack
    // their set.
    EXPECT_GE(los, aos - 2);
    RecordProperty("events", std::to_string(recorded.size()));
}

}  // namespace
