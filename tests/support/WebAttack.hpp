#pragma once
// A small attacker of the web view, for the tests and the attack measure: it
// holds sockets to 127.0.0.1:PORT open from another loopback address (another
// client, as far as the server can tell) and keeps them so, opening a new one
// whenever the server closes one. And a plain client that times one request.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

enum class Attack {
    Idle,    // connects and sends nothing
    Drip,    // sends a request head one byte a second, never ending it
    Stream,  // opens /events and never reads
};

inline const char* attackName(Attack a) {
    switch (a) {
        case Attack::Idle:
            return "idle";
        case Attack::Drip:
            return "drip";
        case Attack::Stream:
            return "stream";
    }
    return "?";
}

// A TCP socket from source (a 127.x address) connected to 127.0.0.1:port; -1
// when it cannot connect.
inline int loopbackClient(int port, const char* source) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

class WebAttacker {
  public:
    WebAttacker(int port, Attack kind, int count, const char* source = "127.0.0.2")
        : serverPort(port),
          attack(kind),
          from(source),
          sockets(static_cast<std::size_t>(count), -1) {
        for (auto& s : sockets) s = open();
        opened = count;
        thread = std::thread([this] { run(); });
    }
    ~WebAttacker() { stop(); }
    WebAttacker(const WebAttacker&) = delete;
    WebAttacker& operator=(const WebAttacker&) = delete;

    // Ends the attack; true when every socket had been closed by the server by
    // then (none was still open from its side).
    bool stop() {
        if (thread.joinable()) {
            done = true;
            thread.join();
        }
        bool allClosed = true;
        for (auto& s : sockets) {
            if (s >= 0) allClosed = allClosed && closedByPeer(s);
            if (s >= 0) ::close(s);
            s = -1;
        }
        return allClosed;
    }
    // Sockets opened so far, the reopened ones included.
    int openedSoFar() const { return opened; }

    // Stops reopening what the server closes, and waits until it has closed
    // every socket, for at most limit; true when it did.
    bool waitAllClosed(std::chrono::milliseconds limit) {
        if (thread.joinable()) {
            done = true;
            thread.join();
        }
        const auto end = std::chrono::steady_clock::now() + limit;
        for (auto& s : sockets) {
            while (s >= 0 && !closedByPeer(s)) {
                if (std::chrono::steady_clock::now() > end) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        return true;
    }

  private:
    static bool closedByPeer(int s) {
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return false;
        char c[4096];
        const auto n = ::recv(s, c, sizeof c, MSG_DONTWAIT);
        // A stream's bytes may come first; its end shows on the next read.
        if (n > 0) return closedByPeer(s);
        return n == 0 || (n < 0 && errno != EAGAIN);
    }

    int open() {
        const int s = loopbackClient(serverPort, from);
        if (s >= 0 && attack == Attack::Stream) {
            const char request[] = "GET /events HTTP/1.1\r\nHost: x\r\n\r\n";
            [[maybe_unused]] const auto n = ::send(s, request, sizeof request - 1, MSG_NOSIGNAL);
        }
        return s;
    }

    void run() {
        static constexpr char head[] = "GET /status.json HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: ";
        std::size_t at = 0;
        while (!done) {
            for (auto& s : sockets) {
                if (s >= 0 && attack != Attack::Stream && closedByPeer(s)) {
                    ::close(s);
                    s = -1;
                }
                if (s < 0) {
                    s = open();
                    ++opened;
                }
                if (s >= 0 && attack == Attack::Drip) {
                    const char c = at < sizeof head - 1 ? head[at] : 'x';
                    ::send(s, &c, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                }
            }
            ++at;
            for (int i = 0; i < 20 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    int serverPort;
    Attack attack;
    const char* from;
    std::vector<int> sockets;
    std::atomic<int> opened{0};
    std::atomic<bool> done{false};
    std::thread thread;
};

// One GET from 127.0.0.1 on a fresh connection: the status code (0 when no whole
// answer came within limit) and the time it took.
struct Timed {
    int status = 0;
    std::chrono::milliseconds took{0};
    std::string body;
};
inline Timed timedGet(int port, const std::string& path, std::chrono::milliseconds limit) {
    Timed t;
    const auto start = std::chrono::steady_clock::now();
    const int s = loopbackClient(port, "127.0.0.1");
    if (s < 0) return t;
    const std::string request =
        "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ::send(s, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            start + limit - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[16384];
        const auto n = ::recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) {
            const auto end = reply.find("\r\n\r\n");
            if (reply.rfind("HTTP/1.1 ", 0) == 0 && end != std::string::npos) {
                t.status = std::stoi(reply.substr(9, 3));
                t.body = reply.substr(end + 4);
            }
            break;
        }
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(s);
    t.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    return t;
}

}  // namespace testsupport
