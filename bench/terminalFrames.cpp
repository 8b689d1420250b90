// What the terminal front-end sends and spends on the VGA map screen in symbol
// mode at 80x25: the first picture, a frame with nothing changed, and a second's
// changes of the status panel. The figures after the runs model a minute of
// tracking one satellite in real time at 20 frames a second: the distance line
// every second, elevation and azimuth every 3 s, the sub-satellite point every
// 10 s, mark and footprint every 26 s (what the tracking cycle's passes redraw,
// each at its own interval), and give the bytes a second and the share of one
// core the painting takes.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "BenchSupport.hpp"
#include "MadeUpMap.hpp"
#include "base/Cp437.hpp"
#include "base/Numbers.hpp"
#include "datafiles/MapRecord.hpp"
#include "frontends/terminal/TerminalFrontEnd.hpp"
#include "map/WorldMap.hpp"
#include "pc/Clock.hpp"
#include "pc/Machine.hpp"
#include "support/NullFrontEnd.hpp"
#include "support/RecordFiles.hpp"

namespace {

using namespace frontends::terminal;

// The map screen with the station at Helsinki, from the demo station's map when
// it is built, else from a made-up continent.
class MapScreen {
  public:
    MapScreen()
        : dir(std::filesystem::temp_directory_path() / "orbikon-bench-terminal"),
          clock(*pc::parseDateTime("2018-01-21 12:00:00")) {
        std::filesystem::create_directories(dir);
        const std::filesystem::path demoMap =
            std::filesystem::path(ORBIKON_DEMO_STATION) / "KARPISTE.DTA";
        std::error_code ec;
        if (std::filesystem::exists(demoMap, ec)) {
            std::filesystem::copy_file(demoMap, dir / "KARPISTE.DTA",
                                       std::filesystem::copy_options::overwrite_existing, ec);
        } else {
            testsupport::writeRecords(dir / "KARPISTE.DTA", bench::madeUpContinent());
        }
        machine = std::make_unique<pc::Machine>(clock, fe, pc::FileSystem(dir));
        world = std::make_unique<map::WorldMap>(*machine, marksEnabled);
        map::StationPosition station;
        station.latitude = 60.17 / map::degreesPerRadian;
        station.longitudeDeg = 24.94;
        station.longitude = 24.94 / map::degreesPerRadian;
        station.sinLatitude = std::sin(station.latitude);
        station.cosLatitude = std::cos(station.latitude);
        world->setStation(station);
        world->readMapFile();
        world->setGraphics(pc::Adapter::Vga, 2);
        world->drawMapScreen(false);
        world->setFootprintStep(7200);
        auto& d = machine->display;
        d.textColor(14);
        d.gotoXY(1, 3);
        d.write("El       Az                              Vaihe    /256  Kierros");
    }
    ~MapScreen() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The screen's changes in second s of the pass.
    void second(int s) {
        auto& d = machine->display;
        auto at = [&](int col, int row, const std::string& text) {
            d.gotoXY(col, row);
            d.write(base::utf8ToCp437(text));
        };
        d.textColor(14);
        at(1, 2,
           "Etaisyys maapallosta " + base::formatReal(820 + s % 7, 5, 0) + " km, asemasta " +
               base::formatReal(2400 - 6.5 * s, 5, 0) + " km");
        if (s % 3 == 0) {
            at(6, 3, base::formatReal(10 + s / 3, 3, 0));
            at(13, 3, base::formatReal(140 + s / 3, 3, 0));
        }
        if (s % 10 == 0) {
            at(63, 1,
               "Lev " + base::formatReal(48 + s / 10, 3, 0) + " Pit " +
                   base::formatReal(20 + s / 10, 4, 0));
            at(48, 3, base::formatReal(100 + s / 10, 3, 0));
        }
        if (s % 26 == 0) {
            const auto p = map::SubSatellitePoint::at(48 + s / 20.0, 20 + s / 15.0, 820);
            if (marked) world->eraseFootprintAndMark();
            world->drawSatelliteMark(p, true);
            world->drawFootprint(p);
            marked = true;
        }
    }

    std::filesystem::path dir;
    pc::VirtualClock clock;
    testsupport::NullFrontEnd fe;
    std::unique_ptr<pc::Machine> machine;
    bool marksEnabled = true;  // the pass search's flag
    std::unique_ptr<map::WorldMap> world;
    bool marked = false;
};

FramePainter symbolPainter() {
    return FramePainter(GraphicsProtocol::Symbols, SymbolSet::Quadrants, ColourStyle::Aixterm);
}

void firstPicture(benchmark::State& state) {
    MapScreen screen;
    auto painter = symbolPainter();
    std::string out;
    for (auto _ : state) {
        painter.forget();
        out.clear();
        painter.paint(screen.machine->display, 80, 25, 0, 0, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(firstPicture)->Unit(benchmark::kMillisecond);

void unchangedFrame(benchmark::State& state) {
    MapScreen screen;
    auto painter = symbolPainter();
    std::string out;
    painter.paint(screen.machine->display, 80, 25, 0, 0, out);
    for (auto _ : state) {
        out.clear();
        painter.paint(screen.machine->display, 80, 25, 0, 0, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(unchangedFrame)->Unit(benchmark::kMicrosecond);

void panelSecond(benchmark::State& state) {
    MapScreen screen;
    auto painter = symbolPainter();
    std::string out;
    painter.paint(screen.machine->display, 80, 25, 0, 0, out);
    int s = 1;
    for (auto _ : state) {
        if (s % 26 == 0) ++s;  // the panel only, not the mark
        screen.second(s++);
        out.clear();
        painter.paint(screen.machine->display, 80, 25, 0, 0, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(panelSecond)->Unit(benchmark::kMicrosecond);

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A minute at 20 frames a second after the first picture: the screen changes at
// the start of each second, the front-end paints every 50 ms.
void printFigures() {
    MapScreen screen;
    auto painter = symbolPainter();
    std::string out;
    painter.paint(screen.machine->display, 80, 25, 0, 0, out);
    const std::size_t first = out.size();
    std::size_t sent = 0;
    const double cpuStart = cpuSeconds();
    for (int s = 1; s <= 60; ++s) {
        screen.second(s);
        for (int frame = 0; frame < 20; ++frame) {
            out.clear();
            painter.paint(screen.machine->display, 80, 25, 0, 0, out);
            sent += out.size();
        }
    }
    const double cpu = cpuSeconds() - cpuStart;
    std::printf("terminal, VGA map screen in symbols at 80x25: first picture %zu bytes\n", first);
    std::printf(
        "terminal, a minute of modelled tracking: %.0f bytes/s on average (target < 2048)\n",
        static_cast<double>(sent) / 60.0);
    std::printf("terminal, painting it at 20 frames/s: %.3f %% of one core (target <= 2 %%)\n",
                cpu / 60.0 * 100.0);
}

// The same minute in real time on standard output, for a terminal or a pipe
// (bench/terminal-bytes.sh measures it through tmux).
int stream(int seconds) {
    MapScreen screen;
    auto painter = symbolPainter();
    std::string out = "\x1b[?25l";
    painter.paint(screen.machine->display, 80, 25, 0, 0, out);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    for (int s = 1; s <= seconds; ++s) {
        screen.second(s);
        for (int frame = 0; frame < 20; ++frame) {
            out.clear();
            painter.paint(screen.machine->display, 80, 25, 0, 0, out);
            std::fwrite(out.data(), 1, out.size(), stdout);
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    std::fputs("\x1b[0m\x1b[?25h", stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--stream")
        return stream(argc >= 3 ? std::atoi(argv[2]) : 60);
    return bench::runThenPrint(argc, argv, printFigures);
}
