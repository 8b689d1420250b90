// The tracking cycle: one tracking pass of the ISS over Helsinki on VGA in real
// time (panel, direction line, map items and key polls, no hardware), the same in
// test mode (mark and footprint redrawn in every pass), the real-time pass with
// the web view and the feed on, 50 clients asking its figures once a second, four
// event streams and the pass list made meanwhile, and a whole
// headless day of two-satellite tracking in test mode at a step of 59 s. Prints
// the time per pass, the allocations per pass of the tracking thread (there must
// be none) and the day's wall time. Last, the ISS's pass followed in test mode
// with the Doppler set straight on a CAT rig behind Debian's rigctld (its dummy
// rig on 127.0.0.1), beside the same pass with the pulse tuning: the longest
// tracking pass shows that the loop never waits for the rig.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BenchSupport.hpp"
#include "HamlibDaemon.hpp"
#include "MadeUpMap.hpp"
#include "datafiles/ElementFile.hpp"
#include "datafiles/FrequencyRecord.hpp"
#include "datafiles/MapRecord.hpp"
#include "datafiles/ModeScheduleRecord.hpp"
#include "datafiles/StationRecord.hpp"
#include "devices/hamlib/RigctldCat.hpp"
#include "orbit/reference/ReferenceElements.hpp"
#include "pc/Machine.hpp"
#include "pc/ParallelPort.hpp"
#include "remote/HttpView.hpp"
#include "remote/StationView.hpp"
#include "shell/Tracker.hpp"
#include "shell/ViewSnapshot.hpp"
#include "support/RecordFiles.hpp"
#include "support/TrackerConfigs.hpp"

namespace {

using testsupport::writeRecords;

std::filesystem::path writeStation() {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("orbikon-bench-pass-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    writeRecords(dir / "TRCFG.DTA", std::vector{testsupport::stationConfig()});
    std::vector<datafiles::ElementRecord> sats{orbit_test::referenceRecord("ISS"),
                                               orbit_test::referenceRecord("AO-91")};
    sats.resize(datafiles::ElementFile::recordCount);
    writeRecords(dir / "RADAT.SAT", sats);
    std::vector<datafiles::StationRecord> stations(6);
    stations[0].name.assign("Helsinki");
    stations[0].latitude = 60.17;
    stations[0].longitude = 24.94;
    stations[0].height = 20;
    writeRecords(dir / "ZOZ.DTA", stations);
    std::vector<datafiles::ModeScheduleRecord> modes(7);
    modes[0].autoStation = 1;
    writeRecords(dir / "MODESAT.DTA", modes);
    writeRecords(dir / "KARPISTE.DTA", bench::madeUpContinent());
    return dir;
}

// Start-up keys: text and extended keys by name, so that no key is cut short.
class Keys {
  public:
    Keys& type(std::string_view text) {
        for (char c : text) bytes.push_back(static_cast<std::uint8_t>(c));
        return *this;
    }
    Keys& press(std::uint8_t scanCode) {
        bytes.push_back(0);
        bytes.push_back(scanCode);
        return *this;
    }
    std::vector<std::uint8_t> bytes;
};

// The test-mode start-up at 59 s a step, then the satellite choice.
Keys testModeStart(std::string_view choice) {
    return std::move(Keys{}.type("kk59\r ").press(pc::scan::F2).type(choice));
}

// Exit codes of a start-up that went wrong.
constexpr int keysRunOut = 75;      // the program waits for a key never typed
constexpr int startupTooLong = 76;  // no tracking within startupLimitMs of virtual time
constexpr std::int64_t startupLimitMs = 10 * 60 * 1000;

// Stops the start-up at the first tracking pass after the first search, or at
// the end of a simulated day; otherwise shows nothing. A start-up that waits for
// keys or does not reach tracking in time ends rather than spins.
class BenchFrontEnd final : public pc::FrontEnd {
  public:
    void pump(pc::Machine& machine, pc::Pump why) override {
        if (!tracker) return;
        if (why == pc::Pump::KeyWait && machine.keyboard.empty()) throw pc::ProgramExit{keysRunOut};
        if (searchesSeen == 0 && machine.clock.elapsedMs() > startupLimitMs)
            throw pc::ProgramExit{startupTooLong};
        if (why != pc::Pump::ClockRead) return;
        const auto& s = tracker->passSearch;
        if (!tracker->worldMap.mapScreenOn || !s.marksEnabled || !s.losFound) return;
        if (dayEnd == 0) throw pc::ProgramExit{77};
        if (searchesSeen == 0) dayStart = tracker->timeKeeper.currentTime;
        ++searchesSeen;
        if (tracker->timeKeeper.currentTime > dayEnd + dayStart) throw pc::ProgramExit{78};
    }
    shell::Tracker* tracker = nullptr;
    double dayEnd = 0;  // 0: stop at the first tracking pass
    double dayStart = 0;
    long searchesSeen = 0;  // tracking passes after the first search
};

struct Station {
    std::filesystem::path dir = writeStation();
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00")};
    BenchFrontEnd frontEnd;
    pc::Machine machine{clock, frontEnd, pc::FileSystem(dir), pc::Adapter::Vga};
    // No rotators: the start-up check finds the unit off and is answered with F2.
    pc::UnconnectedLines nothingConnected;
    pc::ParallelPort lpt{pc::lpt::base1, nothingConnected};
    std::unique_ptr<shell::Tracker> tracker;

    // Start-up keys; then the tracker runs until the front-end stops it.
    int start(const std::vector<std::string>& words, const Keys& keys,
              devices::CatRig* rig = nullptr) {
        lpt.attachTo(machine.ports);
        for (std::uint8_t k : keys.bytes) machine.keyboard.push(k);
        tracker = std::make_unique<shell::Tracker>(machine, shell::takeParameters(words));
        tracker->tuning.cat.rig = rig;
        frontEnd.tracker = tracker.get();
        try {
            tracker->runStartup();
        } catch (const pc::ProgramExit& e) {
            return e.code;
        }
        return -1;
    }
    ~Station() { std::filesystem::remove_all(dir); }
};

// The web view on 127.0.0.1 with the clients of a busy station: four event
// streams, the picture once a second and 50 clients asking the figures once a
// second; the pass list made from the station's element sets; the feed to a
// socket of its own.
class WatchedStation {
  public:
    explicit WatchedStation(shell::Tracker& t) {
        std::string error;
        std::string warning;
        if (!view->startHttp({"127.0.0.1", 0}, error, warning)) return;
        receiver = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (bind(receiver, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(receiver, reinterpret_cast<sockaddr*>(&a), &length) != 0 ||
            !view->startFeed({"127.0.0.1", ntohs(a.sin_port)}, error))
            return;
        t.remoteView = view.get();
        view->setSky(t.station, t.elementFile.loadNamedRecords(t.machine));
        const int port = view->httpPort();
        for (int i = 0; i < remote::HttpView::maxEventStreams; ++i)
            clients.emplace_back([this, port] {
                httplib::Client c("127.0.0.1", port);
                c.Get("/events", [this](const char*, std::size_t) { return !stop.load(); });
            });
        for (int i = 0; i < 51; ++i)
            clients.emplace_back([this, port, i] {
                httplib::Client c("127.0.0.1", port);
                const char* path = i == 0 ? "/screen.png" : "/status.json";
                while (!stop) {
                    c.Get(path);
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                }
            });
        ok = true;
    }
    ~WatchedStation() {
        stop = true;
        view.reset();  // ends the event streams
        for (auto& c : clients) c.join();
        if (receiver >= 0) close(receiver);
    }
    bool ok = false;

  private:
    std::unique_ptr<remote::StationView> view = std::make_unique<remote::StationView>();
    int receiver = -1;
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
};

const char* startupFailure(int code) {
    if (code == keysRunOut) return "the start-up waits for a key the benchmark does not type";
    if (code == startupTooLong)
        return "the start-up did not reach tracking within 10 minutes of virtual time";
    return "the start-up did not reach tracking";
}

void trackingPasses(benchmark::State& state, bool testMode, bool watched = false) {
    Station st;
    const int code = testMode ? st.start({}, testModeStart("e1\r"))
                              : st.start({"s"}, Keys{}.press(pc::scan::F2).type("e1\r"));
    if (code != 77) {
        state.SkipWithError(startupFailure(code));
        return;
    }
    st.frontEnd.tracker = nullptr;
    auto& t = *st.tracker;
    std::unique_ptr<WatchedStation> watchers;
    if (watched) {
        watchers = std::make_unique<WatchedStation>(t);
        if (!watchers->ok) {
            state.SkipWithError("the web view did not start");
            return;
        }
    }
    for (int i = 0; i < 100; ++i) t.runPass();
    const long before = bench::threadAllocations;
    long passes = 0;
    std::chrono::steady_clock::duration longest{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(t.runPass());
        longest = std::max(longest, std::chrono::steady_clock::now() - start);
        ++passes;
    }
    state.counters["allocations_per_pass"] =
        static_cast<double>(bench::threadAllocations - before) / static_cast<double>(passes);
    state.counters["longestPassUs"] = std::chrono::duration<double, std::micro>(longest).count();
    t.remoteView = nullptr;
}

void BM_TrackingPassRealTime(benchmark::State& state) {
    trackingPasses(state, false);
}
void BM_TrackingPassTestMode(benchmark::State& state) {
    trackingPasses(state, true);
}
void BM_TrackingPassWatched(benchmark::State& state) {
    trackingPasses(state, false, true);
}
// The web view's share of a pass alone: the snapshot taken and published.
void BM_SnapshotPublish(benchmark::State& state) {
    Station st;
    if (st.start({"s"}, Keys{}.press(pc::scan::F2).type("e1\r")) != 77) {
        state.SkipWithError("the start-up did not reach tracking");
        return;
    }
    remote::StationView view;
    for (auto _ : state) shell::publishToView(*st.tracker, view);
}
BENCHMARK(BM_SnapshotPublish)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_TrackingPassRealTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrackingPassTestMode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrackingPassWatched)->Unit(benchmark::kMicrosecond);

void BM_HeadlessDayTwoSatellites(benchmark::State& state) {
    for (auto _ : state) {
        Station st;
        st.frontEnd.dayEnd = 1.0;
        const int code = st.start({}, testModeStart("k1\r2\r"));
        if (code != 78)
            state.SkipWithError(code == 77 ? "the day did not run to its end"
                                           : startupFailure(code));
        state.counters["tracking_passes"] = static_cast<double>(st.frontEnd.searchesSeen);
    }
}
BENCHMARK(BM_HeadlessDayTwoSatellites)->Unit(benchmark::kSecond)->Iterations(1);

// The ISS's pass of 19:06 in test mode at 5 s a second, from its rise to its
// set; the longest tracking pass, the passes and their allocations.
void followIssPass(benchmark::State& state, devices::CatRig* rig) {
    Station st;
    std::vector<datafiles::FrequencyRecord> list(21);
    list[0].satName.assign("ISS");
    list[0].uplinkMHz = 145.2;
    list[0].downlinkMHz = 145.8;
    writeRecords(st.dir / "FREQSAT.DTA", list);
    if (st.start({}, testModeStart("e1\r"), rig) != 77) {
        state.SkipWithError("the start-up did not reach tracking");
        return;
    }
    st.frontEnd.tracker = nullptr;
    auto& t = *st.tracker;
    std::chrono::steady_clock::duration longest{};
    long passes = 0;
    long allocations = 0;
    bool up = false;
    for (auto _ : state) {
        for (long i = 0; i < 5'000'000; ++i) {
            const long before = bench::allocations.load();
            const auto t0 = std::chrono::steady_clock::now();
            t.runPass();
            const auto took = std::chrono::steady_clock::now() - t0;
            if (t.satellite.look.elevationExact >= 0 && t.passSearch.marksEnabled) {
                up = true;
                longest = std::max(longest, took);
                allocations += bench::allocations.load() - before;
                ++passes;
            } else if (up) {
                break;
            }
        }
    }
    if (!up) state.SkipWithError("the pass was not reached");
    state.counters["longestPassUs"] = std::chrono::duration<double, std::micro>(longest).count();
    state.counters["passes"] = static_cast<double>(passes);
    state.counters["allocations_per_pass"] =
        static_cast<double>(allocations) / static_cast<double>(std::max(passes, 1L));
}

void BM_IssPassPulseTuning(benchmark::State& state) {
    followIssPass(state, nullptr);
}
BENCHMARK(BM_IssPassPulseTuning)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_IssPassRigDoppler(benchmark::State& state) {
    bench::HamlibDaemon daemon("rigctld");
    if (!daemon.started()) {
        state.SkipWithError("rigctld is not installed");
        return;
    }
    std::unique_ptr<devices::hamlib::RigctldCat> rig;
    std::string error;
    for (int i = 0; i < 100 && !rig; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        rig = devices::hamlib::RigctldCat::open({"127.0.0.1", daemon.port}, {}, error);
    }
    if (!rig) {
        state.SkipWithError(error.c_str());
        return;
    }
    followIssPass(state, rig.get());
    state.counters["rigCommands"] = static_cast<double>(rig->commandsSent());
}
BENCHMARK(BM_IssPassRigDoppler)->Unit(benchmark::kMillisecond)->Iterations(1);

void printFigures() {}

}  // namespace

int main(int argc, char** argv) {
    return bench::runThenPrint(argc, argv, printFigures);
}
