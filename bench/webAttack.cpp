// The web view under attack: holds sockets to a running program's web view on
// 127.0.0.1:PORT from 127.0.0.2 (idle, dripping a request head a byte a second,
// or event streams that never read) and times /status.json from 127.0.0.1
// meanwhile. bench/web-attack.sh runs it against two builds; it is no Google
// benchmark.
// Usage: bench_webAttack PORT SECONDS KIND:COUNT...   (KIND idle, drip or stream)
// Times three requests after 1.5 s of attack, then holds the attack for SECONDS
// more (for a stop to be timed meanwhile) and prints one line.

#include "support/WebAttack.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace std::chrono_literals;
    using testsupport::Attack;
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_webAttack PORT SECONDS KIND:COUNT...\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int hold = std::atoi(argv[2]);
    std::vector<std::unique_ptr<testsupport::WebAttacker>> attackers;
    std::string what;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto colon = arg.find(':');
        const std::string kind = arg.substr(0, colon);
        const int count = std::atoi(arg.c_str() + colon + 1);
        const Attack a = kind == "idle"   ? Attack::Idle
                         : kind == "drip" ? Attack::Drip
                                          : Attack::Stream;
        attackers.push_back(std::make_unique<testsupport::WebAttacker>(port, a, count));
        what +=
            (what.empty() ? "" : " + ") + std::to_string(count) + " " + testsupport::attackName(a);
    }
    std::this_thread::sleep_for(1500ms);
    std::string times;
    long worst = 0;
    bool failed = false;
    for (int i = 0; i < 3; ++i) {
        const auto t = testsupport::timedGet(port, "/status.json", 30000ms);
        if (t.status != 200) failed = true;
        worst = std::max(worst, static_cast<long>(t.took.count()));
        times += (i ? ", " : "") + (t.status == 200
                                        ? std::to_string(t.took.count()) + " ms"
                                        : "no answer in " + std::to_string(t.took.count()) + " ms");
    }
    std::printf("%-28s /status.json: %s%s\n", what.c_str(), times.c_str(),
                failed ? "" : (worst < 1000 ? "" : " (over 1 s)"));
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(hold));
    return 0;
}
