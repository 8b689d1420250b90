// Viewers of the web view on 127.0.0.1:PORT for bench/web-view-cpu.sh: POLLERS
// clients that each ask /status.json once a second on a kept connection, as a
// page or a script would, and STREAMS that follow /events, for SECONDS. Prints
// what they were answered; it is no Google benchmark.
// Usage: bench_webViewers PORT SECONDS POLLERS STREAMS

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s PORT SECONDS POLLERS STREAMS\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    std::atomic<long> answered{0};
    std::atomic<long> failed{0};
    std::atomic<long> events{0};
    std::vector<std::thread> viewers;
    for (int i = 0; i < std::atoi(argv[3]); ++i)
        viewers.emplace_back([&, i] {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            // Spread over the second, as independent viewers are.
            std::this_thread::sleep_for(std::chrono::milliseconds(i * 997 % 1000));
            for (auto next = std::chrono::steady_clock::now(); next < end;
                 next += std::chrono::seconds(1)) {
                const auto res = c.Get("/status.json");
                ++(res && res->status == 200 ? answered : failed);
                std::this_thread::sleep_until(next + std::chrono::seconds(1));
            }
        });
    for (int i = 0; i < std::atoi(argv[4]); ++i)
        viewers.emplace_back([&] {
            httplib::Client c("127.0.0.1", port);
            c.set_read_timeout(5, 0);
            c.Get("/events", [&](const char* data, std::size_t length) {
                for (std::size_t k = 0; k + 1 < length; ++k)
                    if (data[k] == '\n' && data[k + 1] == '\n') ++events;
                return std::chrono::steady_clock::now() < end;
            });
        });
    for (auto& v : viewers) v.join();
    std::printf("viewers: %ld figures answered, %ld failed, %ld events\n", answered.load(),
                failed.load(), events.load());
    return 0;
}
