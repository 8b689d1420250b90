#include "platform/hamlib/RigctldCat.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform::hamlib {

namespace {

// --- The line client: connect with a time limit, one command, one answer line. ---

bool waitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    int rc = 0;
    do rc = ::poll(&p, 1, timeoutMs);
    while (rc < 0 && errno == EINTR);
    return rc == 1 && (p.revents & events);
}

// A connected stream socket, or -1 with the reason in error.
int connectTo(const HostPort& a, int timeoutMs, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (int rc = ::getaddrinfo(a.host.c_str(), a.port.c_str(), &hints, &found); rc != 0) {
        error = ::gai_strerror(rc);
        return -1;
    }
    int fd = -1;
    error = "no address";
    for (addrinfo* ai = found; ai && fd < 0; ai = ai->ai_next) {
        fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                      ai->ai_protocol);
        if (fd < 0) continue;
        int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            int soError = ETIMEDOUT;
            if (waitFor(fd, POLLOUT, timeoutMs)) {
                socklen_t len = sizeof soError;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
            }
            errno = soError;
            rc = soError == 0 ? 0 : -1;
        }
        if (rc == 0) break;
        error = std::strerror(errno);
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    return fd;
}

bool sendAll(int fd, const std::string& text, int timeoutMs) {
    std::size_t done = 0;
    while (done < text.size()) {
        if (!waitFor(fd, POLLOUT, timeoutMs)) return false;
        ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One line, without its end; false on silence, a closed link or a flood.
bool readLine(int fd, std::string& pending, std::string& line, int timeoutMs) {
    for (;;) {
        if (auto end = pending.find('\n'); end != std::string::npos) {
            line = pending.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            pending.erase(0, end + 1);
            return true;
        }
        if (pending.size() > 4096 || !waitFor(fd, POLLIN, timeoutMs)) return false;
        char buf[256];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        pending.append(buf, static_cast<std::size_t>(n));
    }
}

// --- The rig's side of the answers. ---

bool accepted(const std::string& answer) {
    return answer == "RPRT 0";
}

// A frequency read back ("145800000" or "145800000.000000"); empty for an error.
std::optional<std::int64_t> frequencyOf(const std::string& answer) {
    if (answer.empty() || answer.rfind("RPRT", 0) == 0) return std::nullopt;
    char* end = nullptr;
    const double hz = std::strtod(answer.c_str(), &end);
    if (end == answer.c_str() || *end != '\0' || !(hz > 0) || hz > 1e12) return std::nullopt;
    return std::llround(hz);
}

std::int64_t distance(std::int64_t a, std::int64_t b) {
    return a > b ? a - b : b - a;
}

}  // namespace

std::unique_ptr<RigctldCat> RigctldCat::open(const std::string& hostPort, std::int64_t stepHz,
                                             std::string& error) {
    auto address = parseHostPort(hostPort);
    if (!address) {
        error = "--rigctld wants HOST:PORT, not \"" + hostPort + "\"";
        return nullptr;
    }
    std::string why;
    int fd = connectTo(*address, answerTimeoutMs, why);
    if (fd < 0) {
        error = "rigctld at " + hostPort + ": " + why;
        return nullptr;
    }
    return std::unique_ptr<RigctldCat>(new RigctldCat(*address, fd, stepHz));
}

RigctldCat::RigctldCat(HostPort a, int connectedSocket, std::int64_t stepHz)
    : address(std::move(a)), step(stepHz < 0 ? 0 : stepHz), fd(connectedSocket) {
    name = (address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host) +
           ":" + address.port;
    worker = std::thread([this] { run(); });
}

RigctldCat::~RigctldCat() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
    dropConnection();
}

void RigctldCat::tune(std::int64_t rxHz, std::int64_t txHz, std::uint32_t pass) {
    {
        std::lock_guard lock(mutex);
        if (wanted.posted && wanted.rxHz == rxHz && wanted.txHz == txHz && wanted.pass == pass)
            return;
        wanted = Wanted{rxHz, txHz, pass, true};
    }
    wake.notify_one();
}

std::optional<std::string> RigctldCat::takeNotice() {
    std::lock_guard lock(mutex);
    auto taken = std::move(notice);
    notice.reset();
    return taken;
}

void RigctldCat::notify(std::string text) {
    std::lock_guard lock(mutex);
    notice = std::move(text);
}

bool RigctldCat::pause(int ms) {
    std::unique_lock lock(mutex);
    wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
    return stopping;
}

void RigctldCat::dropConnection() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

bool RigctldCat::ask(const std::string& command, std::string& answer) {
    std::string pending;
    if (!sendAll(fd, command + "\n", answerTimeoutMs)) return false;
    sent.fetch_add(1, std::memory_order_relaxed);
    return readLine(fd, pending, answer, answerTimeoutMs);
}

void RigctldCat::run() {
    using Steady = std::chrono::steady_clock;
    // Worker state. What the rig was last told and acknowledged, Hz (-1: nothing
    // yet on this connection), and the operator's turns of the two dials.
    std::int64_t triedRx = -1, triedTx = -1, ackRx = -1, ackTx = -1;
    std::int64_t txOffset = 0;
    std::uint32_t pass = 0;
    bool splitOn = false;
    bool splitRefused = false;  // the rig keeps refusing: only the receive side is tuned
    bool down = false;
    Wanted seen;
    auto nextReadBack = Steady::now() + std::chrono::milliseconds(readBackMs);
    std::string answer;

    for (;;) {
        Wanted w;
        {
            std::unique_lock lock(mutex);
            wake.wait_until(lock, nextReadBack, [&] {
                return stopping ||
                       (wanted.posted && (wanted.rxHz != seen.rxHz || wanted.txHz != seen.txHz ||
                                          wanted.pass != seen.pass || !seen.posted));
            });
            if (stopping) return;
            w = wanted;
        }
        seen = w;
        const bool readBackDue = Steady::now() >= nextReadBack;
        if (readBackDue) nextReadBack = Steady::now() + std::chrono::milliseconds(readBackMs);
        if (!w.posted) continue;
        if (w.pass != pass) {
            pass = w.pass;
            rxOffset.store(0);
            txOffset = 0;
        }
        if (fd < 0) {
            std::string why;
            fd = connectTo(address, answerTimeoutMs, why);
        }
        bool answered = fd >= 0;
        // Split first, so that "I" finds the transmit VFO.
        const bool wantSplit = w.txHz > 0 && !splitRefused;
        if (answered && wantSplit != splitOn) {
            answered = ask(wantSplit ? "S 1 VFOB" : "S 0 VFOA", answer);
            if (answered && (accepted(answer) || !wantSplit)) {
                splitOn = wantSplit;
            } else if (answered) {
                splitRefused = true;
                notify("rigctld " + name + " ei salli split-tilaa: vain Rx-taajuus ohjataan");
            }
            if (splitOn) triedTx = ackTx = -1;
        }
        const std::int64_t rx = w.rxHz + rxOffset.load();
        if (answered && w.rxHz > 0 && (triedRx < 0 || distance(rx, triedRx) > step)) {
            answered = ask("F " + std::to_string(rx), answer);
            triedRx = rx;
            if (answered && accepted(answer)) ackedRx.store(ackRx = rx);
        }
        const std::int64_t tx = w.txHz + txOffset;
        if (answered && splitOn && w.txHz > 0 && (triedTx < 0 || distance(tx, triedTx) > step)) {
            answered = ask("I " + std::to_string(tx), answer);
            triedTx = tx;
            if (answered && accepted(answer)) ackedTx.store(ackTx = tx);
        }
        // A dial turned away from what the rig acknowledged is the operator's.
        const std::int64_t turn = std::max<std::int64_t>(2 * step, 50);
        if (answered && readBackDue && ackRx > 0) {
            answered = ask("f", answer);
            if (auto hz = frequencyOf(answer); answered && hz && distance(*hz, ackRx) > turn) {
                rxOffset.fetch_add(*hz - ackRx);
                ackedRx.store(ackRx = triedRx = *hz);
            }
        }
        if (answered && readBackDue && splitOn && ackTx > 0) {
            answered = ask("i", answer);
            if (auto hz = frequencyOf(answer); answered && hz && distance(*hz, ackTx) > turn) {
                txOffset += *hz - ackTx;
                ackedTx.store(ackTx = triedTx = *hz);
            }
        }
        if (!answered) {
            // A daemon that comes back is set to the latest values again.
            dropConnection();
            triedRx = triedTx = ackRx = ackTx = -1;
            splitOn = false;
            seen.posted = false;
            if (!down) {
                down = true;
                notify("rigctld " + name + " ei vastaa");
            }
            if (pause(retryMs)) return;
            continue;
        }
        down = false;
        if (pause(sendSpacingMs)) return;
    }
}

}  // namespace platform::hamlib
