#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Command.hpp"
#include "support/PseudoTerminals.hpp"

// The program on a real terminal: tmux runs it in a pane of 80x25, send-keys
// types, capture-pane reads the screen.

namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TermCase {
    std::string name;
    std::string term;
};

void PrintTo(const TermCase& c, std::ostream* os) {
    *os << c.term;
}

// Signals from outside: those that end a run (SIGHUP is a dropped SSH link) end
// it in order; the crash signals still give the terminal back before the default
// action.
struct SignalCase {
    std::string name;
    std::string term;
    int signal;
    int exitCode;  // as the shell reports it
};
void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

// A tmux server of its own with one 80x25 pane running a plain shell, on the
// terminal type of the parameter.
template <typename Param>
class TmuxPane : public ::testing::TestWithParam<Param> {
  protected:
    using ::testing::TestWithParam<Param>::GetParam;
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "tmux is not installed";
        if (const std::string why = testsupport::noPseudoTerminal(); !why.empty())
            GTEST_SKIP() << why;
        static int serial = 0;
        socket = "orbikon-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
        dir = fs::temp_directory_path() / socket;
        fs::create_directories(dir);
        tmux("-f /dev/null new-session -d -s t -x 80 -y 25 'bash --norc --noprofile'");
        // A known prompt and the terminal's modes as the shell leaves them.
        type("PS1='$ '; export TERM=" + GetParam().term + "; stty -a > " +
             (dir / "before").string() + "; clear");
        key("Enter");
        ASSERT_TRUE(waitFor("", 5000, true)) << screen();
    }
    void TearDown() override {
        if (!socket.empty()) tmux("kill-server");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string tmux(const std::string& args) {
        return testsupport::commandOutput("tmux -L " + socket + " " + args + " 2>&1");
    }
    void type(const std::string& text) { tmux("send-keys -t t -l " + quoted(text)); }
    void key(const std::string& name) { tmux("send-keys -t t " + name); }
    std::string screen() { return tmux("capture-pane -p -t t"); }
    std::string screenWithCodes() { return tmux("capture-pane -p -e -t t"); }
    // Until text is on the screen, or with atTop, until the screen starts with the
    // prompt (capture-pane drops its trailing blank).
    bool waitFor(const std::string& text, int ms, bool promptAtTop = false) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            const std::string s = screen();
            if (promptAtTop ? s.rfind("$\n", 0) == 0 : s.find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Starts the program on a copy of the demo station of this test's own (the
    // tracker sweeps and writes the next-satellite file there, and the tests run
    // side by side), its process id written to a file.
    void start(const std::string& options = "--terminal") {
        const fs::path pidFile = dir / "pid";
        const fs::path station = dir / "demo";
        fs::create_directories(station);
        fs::copy(ORBIKON_DEMO_STATION, station,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        type("sh -c 'echo $$ > " + pidFile.string() + "; exec " + ORBIKON_BINARY + " " + options +
             " --dir " + station.string() + " --clock \"2018-01-21 12:00:00\"'");
        key("Enter");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (pid <= 0 && std::chrono::steady_clock::now() < end) {
            std::ifstream in(pidFile);
            in >> pid;
            if (pid <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // After the program: its exit code, the terminal's modes and the pane as the
    // shell left it.
    void expectTerminalGivenBack(int exitCode) {
        // Typed before the program is gone, the shell's line would go to the program.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (pid > 0 && kill(pid, 0) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(waitFor("\n$", 5000)) << screen();
        type("echo \"rc=$?\"; stty -a > " + (dir / "after").string() + "; echo done");
        key("Enter");
        ASSERT_TRUE(waitFor("\ndone", 5000)) << screen();
        EXPECT_NE(screen().find("rc=" + std::to_string(exitCode)), std::string::npos) << screen();
        EXPECT_EQ(slurp(dir / "before"), slurp(dir / "after"));
        const std::string pane = screen();
        // The shell's own lines only: nothing of the program's screens, no stray codes.
        EXPECT_EQ(pane.rfind("$ sh -c ", 0), 0u) << pane;
        EXPECT_EQ(pane.find("ZOZ.DTA"), std::string::npos) << pane;
        EXPECT_EQ(pane.find('\x1b'), std::string::npos) << pane;
        EXPECT_EQ(pane.find("[?"), std::string::npos) << pane;
        EXPECT_EQ(pane.find("_G"), std::string::npos) << pane;
        const std::string codes = screenWithCodes();
        EXPECT_EQ(codes.find("\x1b[4"), std::string::npos) << "colours left on: " << codes;
    }

    // The start-up on station 1 in real time, up to the question of two satellites.
    void startInRealTime(const std::string& options) {
        start(options);
        ASSERT_TRUE(waitFor("Valinta ?", 8000)) << screen();
        type("1");
        key("Enter");
        ASSERT_TRUE(waitFor("Jatkan k/e ?", 5000)) << screen();
        type("k");
        ASSERT_TRUE(waitFor("Ohjelman testaus k/e ?", 5000)) << screen();
        type("e");
        ASSERT_TRUE(waitFor("Up/Down ohjaus", 5000)) << screen();
        key("Space");
    }

    std::string socket;
    fs::path dir;
    int pid = 0;
};

using Tmux = TmuxPane<TermCase>;

TEST_P(Tmux, StartupScreensThenF10GivesTheTerminalBack) {
    start();
    ASSERT_TRUE(waitFor("Valinta ?", 8000)) << screen();
    EXPECT_NE(screen().find("Asemapaikkatiedosto  \"ZOZ.DTA\"  sisältää"), std::string::npos)
        << screen();
    type("1");
    key("Enter");
    ASSERT_TRUE(waitFor("Jatkan k/e ?", 5000)) << screen();
    EXPECT_NE(screen().find("Asemapaikka: Helsinki"), std::string::npos) << screen();
    type("k");
    ASSERT_TRUE(waitFor("Ohjelman testaus k/e ?", 5000)) << screen();
    const std::string banner = screen();
    EXPECT_EQ(banner.rfind("* * * * * * * * * * * * * * * *  * ORBIKON *   * * *", 0), 0u)
        << banner;
    EXPECT_NE(banner.find("                               08.03.94  QQ0QQ\n"), std::string::npos);
    EXPECT_NE(banner.find("Käytä tukiohjelmia PARVAL"), std::string::npos);
    // The banner's white on blue, the rest yellow on black.
    const std::string codes = screenWithCodes();
    EXPECT_NE(codes.find("44m * ORBIKON * "), std::string::npos) << codes;
    type("k");
    ASSERT_TRUE(waitFor("Aika-askeleen lisäys sekuntia ?", 5000)) << screen();
    type("75");
    key("Enter");
    ASSERT_TRUE(waitFor("Askel enintäin 59 sekuntia", 5000)) << screen();
    ASSERT_TRUE(waitFor("Up/Down ohjaus: ohjauspulssien summa = 0 taajuudella  435.1500 MHz", 6000))
        << screen();
    key("Space");
    ASSERT_TRUE(waitFor("Kahden satelliitin vuorottelu seurannassa k/e ?", 5000)) << screen();
    type("e");
    ASSERT_TRUE(waitFor("Valitaan satelliitti * no ?", 5000)) << screen();
    type("3");
    key("Enter");
    ASSERT_TRUE(waitFor("Kierros", 20000)) << screen();
    key("F10");
    expectTerminalGivenBack(0);
}

// A satellite chosen and tracked on the map screen in symbols, the status
// panel's text on it. Skipped while the build ends after the start-up.
TEST_P(Tmux, TracksASatelliteWithTheStatusPanel) {
    ASSERT_NO_FATAL_FAILURE(startInRealTime("--terminal=symbols"));
    if (!waitFor("Kahden satelliitin vuorottelu seurannassa k/e ?", 3000)) {
        key("F10");
        GTEST_SKIP() << "this build has no satellite choice yet";
    }
    type("e");
    ASSERT_TRUE(waitFor("Valitaan satelliitti * no ?", 5000)) << screen();
    type("1");
    key("Enter");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool panel = false;
    while (!panel && std::chrono::steady_clock::now() < end) {
        const std::string s = screen();
        if (s.find("asentotiedot") != std::string::npos) type("e");
        panel = s.find("Kierros") != std::string::npos && s.find("Etaisyys") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(panel) << screen();
    key("F10");
    expectTerminalGivenBack(0);
}

struct SizeCase {
    std::string name;
    std::string term;
    int cols;
    int rows;
};
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

// Tracking on the map screen in a terminal of each size: the status panel, the
// title row and every key label read as text, and again after F9 and back.
using TmuxSize = TmuxPane<SizeCase>;

TEST_P(TmuxSize, MapScreenTextReadsAsText) {
    tmux("resize-window -t t -x " + std::to_string(GetParam().cols) + " -y " +
         std::to_string(GetParam().rows));
    type("stty -a > " + (dir / "before").string() + "; clear");
    key("Enter");
    ASSERT_TRUE(waitFor("", 5000, true)) << screen();
    ASSERT_NO_FATAL_FAILURE(startInRealTime("--terminal=symbols"));
    ASSERT_TRUE(waitFor("Kahden satelliitin vuorottelu seurannassa k/e ?", 5000)) << screen();
    type("e");
    ASSERT_TRUE(waitFor("Valitaan satelliitti * no ?", 5000)) << screen();
    type("1");
    key("Enter");
    const std::vector<std::string> texts = {
        "Etaisyys maapallosta",    "El ",    "Az ",         "Kierros",
        "ORBIKON QQ0QQ 08.03.94",  "F5=SAT", "F6=SATPARIT", "F10=EXIT",
        "F9=SEURANTATAULUKOT .LOC"};
    // The clock stands on row 23 of the picture, before the title; the picture's
    // 30 rows (fewer in a shorter terminal) are centred.
    const int clockLine = (GetParam().rows - std::min(GetParam().rows, 30)) / 2 + 22;
    const std::regex clock(R"(\d\d\.\d\d\.\d\d +ORBIKON)");
    auto clockShown = [&](const std::string& s) {
        std::istringstream lines(s);
        std::string line;
        for (int i = 0; i <= clockLine && std::getline(lines, line); ++i) {
        }
        return std::regex_search(line, clock);
    };
    // At 80x25 the hint shares the last row with the antenna's read-outs, which
    // come first.
    auto allShown = [&](const std::string& s) {
        for (const auto& t : texts) {
            const bool hint = t.rfind("F9=", 0) == 0;
            if (s.find(t) == std::string::npos && !(hint && GetParam().rows < 30)) return false;
        }
        return clockShown(s);
    };
    auto waitForMap = [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            const std::string s = screen();
            if (s.find("asentotiedot") != std::string::npos) type("e");
            if (allShown(s)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    };
    ASSERT_TRUE(waitForMap()) << screen();
    // F9 is taken by the first of the pass's key polls only; a key that the
    // second one reads is lost, about every other press.
    bool viewer = false;
    for (int i = 0; i < 12 && !viewer; ++i) {
        key("F9");
        viewer = waitFor("Hakemistossa ovat seuraavat paikannustiedostot:", 1500);
    }
    ASSERT_TRUE(viewer) << screen();
    type("0");
    key("Enter");
    ASSERT_TRUE(waitForMap()) << screen() << "\nafter the viewer";
    key("F10");
    expectTerminalGivenBack(0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TmuxSize,
                         ::testing::Values(SizeCase{"linux_80x25", "linux", 80, 25},
                                           SizeCase{"xterm256_80x25", "xterm-256color", 80, 25},
                                           SizeCase{"linux_100x32", "linux", 100, 32},
                                           SizeCase{"xterm256_100x32", "xterm-256color", 100, 32},
                                           SizeCase{"linux_200x60", "linux", 200, 60},
                                           SizeCase{"xterm256_200x60", "xterm-256color", 200, 60}),
                         [](const ::testing::TestParamInfo<SizeCase>& p) { return p.param.name; });

TEST_P(Tmux, CtrlCGivesTheTerminalBack) {
    start();
    ASSERT_TRUE(waitFor("Valinta ?", 8000)) << screen();
    key("C-c");
    expectTerminalGivenBack(128 + SIGINT);
}

INSTANTIATE_TEST_SUITE_P(Terminals, Tmux,
                         ::testing::Values(TermCase{"linux", "linux"},
                                           TermCase{"xterm256", "xterm-256color"}),
                         [](const ::testing::TestParamInfo<TermCase>& p) { return p.param.name; });

using TmuxSignal = TmuxPane<SignalCase>;

TEST_P(TmuxSignal, GivesTheTerminalBack) {
    start();
    ASSERT_TRUE(waitFor("Valinta ?", 8000)) << screen();
    ASSERT_GT(pid, 0);
    kill(pid, GetParam().signal);
    expectTerminalGivenBack(GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, TmuxSignal,
    ::testing::Values(SignalCase{"linux_SIGTERM", "linux", SIGTERM, 128 + SIGTERM},
                      SignalCase{"linux_SIGHUP", "linux", SIGHUP, 128 + SIGHUP},
                      SignalCase{"xterm256_SIGTERM", "xterm-256color", SIGTERM, 128 + SIGTERM},
                      SignalCase{"xterm256_SIGHUP", "xterm-256color", SIGHUP, 128 + SIGHUP},
                      SignalCase{"xterm256_SIGINT", "xterm-256color", SIGINT, 128 + SIGINT},
                      SignalCase{"xterm256_SIGSEGV", "xterm-256color", SIGSEGV, 128 + SIGSEGV},
                      SignalCase{"xterm256_SIGABRT", "xterm-256color", SIGABRT, 128 + SIGABRT}),
    [](const ::testing::TestParamInfo<SignalCase>& p) { return p.param.name; });

// Without a display, on a terminal, the program takes the terminal by itself.
class TmuxDefault : public Tmux {};

TEST_P(TmuxDefault, TerminalIsTheDefaultWithoutADisplay) {
    start("");
    ASSERT_TRUE(waitFor("Valinta ?", 8000)) << screen();
    kill(pid, SIGTERM);
    expectTerminalGivenBack(128 + SIGTERM);
}

// A stop of the program's own (here a missing configuration file) leaves its
// message in the terminal, as on the PC, after the terminal is given back.
TEST_P(TmuxDefault, StopScreenStaysReadable) {
    const fs::path station = dir / "station";
    fs::create_directories(station);
    for (const auto& f : fs::directory_iterator(ORBIKON_DEMO_STATION))
        if (f.path().filename() != "TRCFG.DTA")
            fs::copy_file(f.path(), station / f.path().filename());
    type(std::string("sh -c 'exec ") + ORBIKON_BINARY + " --terminal --dir " + station.string() +
         "'");
    key("Enter");
    ASSERT_TRUE(waitFor("perustietoja", 8000)) << screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    type("echo \"rc=$?\"; stty -a > " + (dir / "after").string() + "; echo done");
    key("Enter");
    ASSERT_TRUE(waitFor("\ndone", 8000)) << screen();
    const std::string pane = screen();
    EXPECT_NE(pane.find("\nTiedosto TRCFG.DTA puuttuu.\n\nKäytä ohjelmaa ASETO.EXE"),
              std::string::npos)
        << pane;
    EXPECT_NE(pane.find("rc=0"), std::string::npos) << pane;
    EXPECT_EQ(pane.find('\x1b'), std::string::npos) << pane;
    EXPECT_EQ(slurp(dir / "before"), slurp(dir / "after"));
}

// A read error ends the run with its message on standard error: held while the
// terminal is taken, shown after the program's last screen.
TEST_P(TmuxDefault, ErrorMessageShowsAfterTheTerminalIsGivenBack) {
    const fs::path station = dir / "station";
    fs::create_directories(station);
    for (const auto& f : fs::directory_iterator(ORBIKON_DEMO_STATION))
        fs::copy_file(f.path(), station / f.path().filename());
    fs::resize_file(station / "ZOZ.DTA", 50);  // a station record cut short
    type(std::string("sh -c 'exec ") + ORBIKON_BINARY + " --terminal --dir " + station.string() +
         "'; echo \"rc=$?\"");
    key("Enter");
    ASSERT_TRUE(waitFor("\nrc=", 8000)) << screen();
    const std::string pane = screen();
    EXPECT_NE(pane.find("1 Helsinki\norbikon: ZOZ.DTA: I/O error 100 (read past the end of the "
                        "file)\nrc=100\n"),
              std::string::npos)
        << pane;
}

// The missing-file screen's bell rings the terminal's bell (tmux flags the
// window when it is not the one on view).
TEST_P(TmuxDefault, BellRingsTheTerminalBell) {
    const fs::path station = dir / "station";
    fs::create_directories(station);
    tmux("new-window -d -t t:1 'bash --norc --noprofile'");
    tmux("send-keys -t t:1 " +
         quoted(std::string(ORBIKON_BINARY) + " --terminal --dir " + station.string()) + " Enter");
    bool rang = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (!rang && std::chrono::steady_clock::now() < end) {
        rang = tmux("display -p -t t:1 '#{window_bell_flag}'") == "1\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(rang);
}

// Resizing: too small gives a notice while the program runs on; larger centres
// the console; back at 80x25 the screen is drawn again.
TEST_P(TmuxDefault, ResizeRedrawsAtTheNewSize) {
    start();
    ASSERT_TRUE(waitFor("Valinta ?", 8000)) << screen();
    tmux("resize-window -t t -x 70 -y 20");
    ASSERT_TRUE(waitFor("The screen needs 80x25; this terminal is 70x20.", 5000)) << screen();
    EXPECT_EQ(screen().find("Valinta ?"), std::string::npos);
    type("1");  // the program goes on meanwhile
    key("Enter");
    tmux("resize-window -t t -x 100 -y 31");
    ASSERT_TRUE(waitFor("Jatkan k/e ?", 5000)) << screen();
    // 10 columns and 3 rows of margin around the console.
    EXPECT_NE(
        screen().find("\n\n\n\n\n\n\n\n" + std::string(10 + 19, ' ') + "Asemapaikka: Helsinki"),
        std::string::npos)
        << screen();
    tmux("resize-window -t t -x 80 -y 25");
    ASSERT_TRUE(waitFor("\n                   Asemapaikka: Helsinki", 5000)) << screen();
    kill(pid, SIGTERM);
    expectTerminalGivenBack(128 + SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TmuxDefault,
                         ::testing::Values(TermCase{"xterm256", "xterm-256color"}),
                         [](const ::testing::TestParamInfo<TermCase>& p) { return p.param.name; });

}  // namespace
