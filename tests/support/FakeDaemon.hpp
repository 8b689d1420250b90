/*
 * The constructor starts one thread, which accepts a client, cuts its input into lines, records
 * each line, asks the behaviour for an answer and sends it. The mutex guards the recorded lines
 * and the behaviour, which the test's thread may read or replace meanwhile. A byte in the stop
 * pipe ends the thread from any of its polls, so the destructor need not wait for a client to
 * leave or a delay to pass.
 */
#pragma once
// A daemon of the tests' own on 127.0.0.1 at a free port: each command line is
// answered as the behaviour says (late, never, with garbage, by closing), and
// every line it saw is kept. One connection at a time, as the units use it.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/Loopback.hpp"

namespace testsupport {

// The delay is served first, then close is looked at, then silent; so close with a delay of 200
// drops the link after 200 ms, and text is not sent with either flag.
struct FakeAnswer {
    std::string text;
    int delayMs = 0;
    bool silent = false;  // no answer at all
    bool close = false;   // the link closed instead
};
using FakeBehaviour = std::function<FakeAnswer(const std::string& line)>;

// What rotctld's dummy says, with the position set by each P at once.
class RotatorReplies {
  public:
    RotatorReplies(double azimuth = 0, double elevation = 0) : az(azimuth), el(elevation) {}
    FakeAnswer operator()(const std::string& line) {
        char buf[128];
        if (line.rfind("+P ", 0) == 0) {
            // "+P 180 45" stores 180 and 45, and the next "+p" reports 180.00 and 45.00. A number
            // that does not parse leaves its old value in place.
            std::sscanf(line.c_str() + 3, "%lf %lf", &az, &el);
            return {"set_pos: " + line.substr(3) + "\nRPRT 0\n"};
        }
        if (line == "+p") {
            std::snprintf(buf, sizeof buf, "get_pos:\nAzimuth: %.2f\nElevation: %.2f\nRPRT 0\n", az,
                          el);
            return {buf};
        }
        if (line.rfind("+F ", 0) == 0) return {"set_freq: " + line.substr(3) + "\nRPRT 0\n"};
        if (line == "+f") return {"get_freq:\nFrequency: 435150000\nRPRT 0\n"};
        return {"RPRT -4\n"};
    }
    double az, el;
};

class FakeDaemon {
  public:
    explicit FakeDaemon(FakeBehaviour b) : behaviour(std::move(b)) {
        // Port, listening socket and pipe are ready before the thread starts, so a client can
        // connect as soon as the constructor returns.
        listener = testsupport::loopbackSocket(SOCK_STREAM | SOCK_CLOEXEC, port);
        ::listen(listener, 4);
        [[maybe_unused]] int rc = ::pipe(stopPipe);
        server = std::thread([this] { serve(); });
    }
    ~FakeDaemon() {
        // The byte is never read, so the pipe stays readable and every later poll sees the stop
        // too. The join comes before the closes because the thread still uses these descriptors.
        [[maybe_unused]] auto n = ::write(stopPipe[1], "x", 1);
        server.join();
        ::close(listener);
        ::close(stopPipe[0]);
        ::close(stopPipe[1]);
    }
    FakeDaemon(const FakeDaemon&) = delete;
    FakeDaemon& operator=(const FakeDaemon&) = delete;

    // Takes effect from the next line handled; an answer already being delayed or sent stays as it
    // was.
    void setBehaviour(FakeBehaviour b) {
        std::lock_guard lock(mutex);
        behaviour = std::move(b);
    }
    std::vector<std::string> seen() {
        std::lock_guard lock(mutex);
        return lines;
    }
    int count(const std::string& prefix) {
        int n = 0;
        // seen() takes the lock and hands back a copy; holding the mutex here as well would
        // deadlock.
        for (const auto& l : seen()) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    int port = 0;
    std::atomic<int> connections{0};

  private:
    // Waits for fd (or only the time with fd -1); false when stopping.
    bool wait(int fd, int ms) {
        pollfd p[2] = {{stopPipe[0], POLLIN, 0}, {fd, POLLIN, 0}};
        ::poll(p, fd >= 0 ? 2 : 1, ms);
        // True after data, a hang-up or a timeout alike; the recv that follows tells the first two
        // apart.
        return !(p[0].revents & POLLIN);
    }
    void serve() {
        for (;;) {
            pollfd p[2] = {{stopPipe[0], POLLIN, 0}, {listener, POLLIN, 0}};
            ::poll(p, 2, -1);
            if (p[0].revents & POLLIN) return;
            const int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            ++connections;
            const bool going = talk(c);
            ::close(c);
            if (!going) return;
        }
    }
    bool talk(int c) {
        std::string inbox;
        for (;;) {
            if (!wait(c, -1)) return false;
            char buf[512];
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return true;
            inbox.append(buf, static_cast<std::size_t>(n));
            // One recv may bring several lines or part of one: "+p\n+f\n+" gives two answers and
            // leaves "+" for the next recv.
            for (auto nl = inbox.find('\n'); nl != std::string::npos; nl = inbox.find('\n')) {
                const std::string line = inbox.substr(0, nl);
                inbox.erase(0, nl + 1);
                FakeAnswer a;
                {
                    // The behaviour runs under the lock, so it must not call seen(), count() or
                    // setBehaviour(). The lock is released before the delay, so the test can see
                    // the line while its answer is pending.
                    std::lock_guard lock(mutex);
                    lines.push_back(line);
                    a = behaviour(line);
                }
                if (a.delayMs > 0 && !wait(-1, a.delayMs)) return false;
                if (a.close) return true;
                if (a.silent) continue;
                std::size_t done = 0;
                // send may take only part of the text. MSG_NOSIGNAL turns a departed client into
                // an error return instead of a SIGPIPE that would end the test process.
                while (done < a.text.size()) {
                    const ssize_t s =
                        ::send(c, a.text.data() + done, a.text.size() - done, MSG_NOSIGNAL);
                    if (s <= 0) return true;
                    done += static_cast<std::size_t>(s);
                }
            }
        }
    }

    std::mutex mutex;
    FakeBehaviour behaviour;
    std::vector<std::string> lines;
    int listener = -1;
    int stopPipe[2] = {-1, -1};
    std::thread server;
};

}  // namespace testsupport
