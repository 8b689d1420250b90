// The antenna decision and execution of one tracking pass: with the simulated
// rotators standing at their targets, and a pass followed through the rotctld
// emulation (Debian's rotctld with its dummy rotator on 127.0.0.1), where the
// longest pass shows that the loop never waits on the network.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.hpp"
#include "HamlibDaemon.hpp"
#include "datafiles/Messages.hpp"
#include "devices/hamlib/RotctldUnit.hpp"
#include "devices/sim/SimStation.hpp"
#include "map/WorldMap.hpp"
#include "orbit/Satellite.hpp"
#include "pc/Machine.hpp"
#include "pc/ParallelPort.hpp"
#include "rotator/Rotator.hpp"
#include "support/Loopback.hpp"
#include "support/NullFrontEnd.hpp"

namespace {

datafiles::LoadedConfig benchConfig() {
    datafiles::LoadedConfig c;
    c.file.antennaThreshold = 5;
    c.azTurnHours = 60.0 / 3600;
    c.elTurnHours = 40.0 / 3600;
    c.lptDataPort = 0x378;
    c.lptStatusPort = 0x379;
    c.lptControlPort = 0x37A;
    return c;
}

rotator::Calibration benchCalibration() {
    datafiles::AzCalibrationRecord az;
    az.azCountLow = 10;
    az.azCountHigh = 250;
    az.azCountsPerDeg = 0.6667;
    az.azRefDeg = 180;
    az.azEndMargin = 2;
    datafiles::ElCalibrationRecord el;
    el.elControlMinDeg = 3;
    el.elMaxDeg = 90;
    el.elCountZero = 20;
    el.elCountsPerDeg = 2;
    return rotator::Calibration::from(az, el);
}

// The rotator on a machine and a port, as the tracker holds them.
struct Rig {
    explicit Rig(pc::Clock& clock, pc::ParallelLines& lines)
        : machine(clock, frontEnd),
          port(0x378, lines),
          worldMap(machine, marksEnabled),
          rot(machine, config, messages, satellite, worldMap) {
        port.attachTo(machine.ports);
        machine.display.openGraphics();
        worldMap.setGraphics(pc::Adapter::Vga, 2);
        rot.calibration = benchCalibration();
        rot.controlMinElevation = rot.controlMinElevationBase = 3;
        rot.antennaControl = true;
    }
    testsupport::NullFrontEnd frontEnd;
    pc::Machine machine;
    pc::ParallelPort port;
    datafiles::LoadedConfig config = benchConfig();
    datafiles::MessageLines messages;
    orbit::Satellite satellite;
    bool marksEnabled = true;
    map::WorldMap worldMap;
    rotator::Rotator rot;
};

void decisionAtTarget(benchmark::State& state) {
    pc::VirtualClock clock(*pc::parseDateTime("2018-01-21 12:00:00"), 0);
    const rotator::CalibrationScale scale(benchCalibration());
    devices::sim::SimSettings s;
    s.scale = &scale;
    devices::sim::SimStation station(clock, s);
    Rig rig(clock, station);
    rig.satellite.look.azimuth = 100;
    rig.satellite.look.elevation = 20;
    rig.rot.resetForNewSatellite();
    // Commanded, then turned there: every later pass finds both at target.
    for (int i = 0; i < 3; ++i) rig.rot.antennaDecision();
    clock.advanceMicros(120'000'000);
    rig.rot.antennaDecision();
    const long before = bench::allocations.load();
    for (auto _ : state) {
        rig.rot.antennaDecision();
        benchmark::DoNotOptimize(rig.rot.azimuth.supervisionState);
    }
    state.counters["allocations"] = static_cast<double>(bench::allocations.load() - before);
    if (rig.rot.azimuth.moveRequest || rig.rot.azimuth.supervisionState != rotator::idle)
        state.SkipWithError("the rotators were not at their targets");
}
BENCHMARK(decisionAtTarget)->Unit(benchmark::kMicrosecond);

// A pass of 3000 tracking passes a millisecond apart, the azimuth sweeping 180
// degrees and the elevation rising to 60 and back; the longest pass is the figure.
std::chrono::steady_clock::duration followPass(pc::Clock& clock, pc::ParallelLines& lines) {
    Rig rig(clock, lines);
    std::chrono::steady_clock::duration longest{};
    rig.rot.resetForNewSatellite();
    for (int i = 0; i < 3000; ++i) {
        rig.satellite.look.azimuth = std::round(90 + i * 0.06);
        rig.satellite.look.elevation = std::round(60 - std::abs(i - 1500) * 0.038);
        const auto t0 = std::chrono::steady_clock::now();
        rig.rot.antennaDecision();
        longest = std::max(longest, std::chrono::steady_clock::now() - t0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return longest;
}

// The same pass on the simulated station, for comparison: what the drawing of
// the direction line and the markers costs without any network behind the port.
void simulatedPass(benchmark::State& state) {
    pc::RealClock clock;
    const rotator::CalibrationScale scale(benchCalibration());
    devices::sim::SimSettings s;
    s.scale = &scale;
    devices::sim::SimStation station(clock, s);
    std::chrono::steady_clock::duration longest{};
    for (auto _ : state) longest = followPass(clock, station);
    state.counters["longestPassUs"] = std::chrono::duration<double, std::micro>(longest).count();
}
BENCHMARK(simulatedPass)->Unit(benchmark::kMillisecond)->Iterations(1);

// The pass in real time through a unit in front of a daemon: its longest
// tracking pass and the targets it sent.
void followPassThrough(benchmark::State& state, devices::hamlib::RotctldUnit& unit) {
    pc::RealClock clock;
    std::chrono::steady_clock::duration longest{};
    for (auto _ : state) longest = followPass(clock, unit);
    state.counters["longestPassUs"] = std::chrono::duration<double, std::micro>(longest).count();
    state.counters["targetsSent"] = unit.positionCommandsSent();
}

void rotctldPass(benchmark::State& state) {
    bench::HamlibDaemon daemon("rotctld");
    if (!daemon.started()) {
        state.SkipWithError("rotctld is not installed");
        return;
    }
    const rotator::CalibrationScale scale(benchCalibration());
    std::unique_ptr<devices::hamlib::RotctldUnit> unit;
    std::string error;
    for (int i = 0; i < 100 && !unit; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        unit = devices::hamlib::RotctldUnit::open({"127.0.0.1", daemon.port}, scale, error);
    }
    if (!unit) {
        state.SkipWithError(error.c_str());
        return;
    }
    followPassThrough(state, *unit);
}
BENCHMARK(rotctldPass)->Unit(benchmark::kMillisecond)->Iterations(1);

// A rotator daemon of our own that answers every P 5 s late, as a slow serial
// rotator does, and the position at once.
class SlowDaemon {
  public:
    SlowDaemon() {
        listener = testsupport::loopbackSocket(SOCK_STREAM | SOCK_CLOEXEC, port);
        listen(listener, 1);
        server = std::thread([this] { serve(); });
    }
    ~SlowDaemon() {
        stopping = true;
        shutdown(listener, SHUT_RDWR);
        if (client >= 0) shutdown(client, SHUT_RDWR);
        server.join();
        close(listener);
    }
    int port = 0;

  private:
    void serve() {
        client = accept(listener, nullptr, nullptr);
        if (client < 0) return;
        std::string inbox;
        double az = 0, el = 0;
        char buf[256];
        for (ssize_t n; !stopping && (n = recv(client, buf, sizeof buf, 0)) > 0;) {
            inbox.append(buf, static_cast<std::size_t>(n));
            for (auto nl = inbox.find('\n'); nl != std::string::npos; nl = inbox.find('\n')) {
                const std::string line = inbox.substr(0, nl);
                inbox.erase(0, nl + 1);
                std::string reply = "RPRT -4\n";
                if (line.rfind("+P ", 0) == 0) {
                    for (int i = 0; i < 100 && !stopping; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    std::sscanf(line.c_str() + 3, "%lf %lf", &az, &el);
                    reply = "set_pos: " + line.substr(3) + "\nRPRT 0\n";
                } else if (line == "+p") {
                    std::snprintf(buf, sizeof buf,
                                  "get_pos:\nAzimuth: %.2f\nElevation: %.2f\nRPRT 0\n", az, el);
                    reply = buf;
                }
                send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        }
        close(client);
    }
    int listener = -1;
    int client = -1;
    std::atomic<bool> stopping{false};
    std::thread server;
};

// The same pass with every target answered 5 s late: the longest pass stays
// that of the simulated station, since the loop never waits on the daemon.
void slowDaemonPass(benchmark::State& state) {
    SlowDaemon daemon;
    const rotator::CalibrationScale scale(benchCalibration());
    std::string error;
    auto unit = devices::hamlib::RotctldUnit::open({"127.0.0.1", std::to_string(daemon.port)},
                                                   scale, error);
    if (!unit) {
        state.SkipWithError(error.c_str());
        return;
    }
    followPassThrough(state, *unit);
    state.counters["unitOn"] = unit->answering();
}
BENCHMARK(slowDaemonPass)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return bench::runThenPrint(argc, argv, [] {});
}
