/*
 * Turns control-port pulses into a dial frequency and passes it to the rig daemon over a socket.
 * The tracking thread moves the dial and publishes it in wantedHz; the worker in run() sends it,
 * checks an idle link and reconnects after a failure. The mutex and the condition variable carry
 * new dial values and the stop request to the worker, and outage notices travel back under the
 * same mutex. Once the worker has started, the socket is its own until the destructor has joined
 * it.
 */
#include "platform/hamlib/RigctldReceiver.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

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
    for (addrinfo* ai = found; ai; ai = ai->ai_next) {
        // Non-blocking, so that connect returns at once and the poll below limits the wait. Each
        // address gets the full timeout: two silent ones take 3000 ms at 1500 each.
        fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                      ai->ai_protocol);
        if (fd < 0) continue;
        int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            rc = ::poll(&p, 1, timeoutMs);
            if (rc == 1) {
                // A writable socket only means that the attempt has ended. SO_ERROR holds its
                // result, which goes into errno for the message below.
                int soError = 0;
                socklen_t len = sizeof soError;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
                errno = soError;
                rc = soError == 0 ? 0 : -1;
            } else {
                errno = ETIMEDOUT;
                rc = -1;
            }
        }
        if (rc == 0) break;
        error = std::strerror(errno);
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    return fd;
}

// An interrupted poll starts again with the full timeout. A hang-up or error reported without the
// requested event gives false.
bool waitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    int rc = 0;
    do rc = ::poll(&p, 1, timeoutMs);
    while (rc < 0 && errno == EINTR);
    return rc == 1 && (p.revents & events);
}

}  // namespace

std::optional<HostPort> parseHostPort(const std::string& text) {
    // The last colon divides the text, so "[::1]:4532" gives "[::1]" and "4532".
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
    HostPort hp{text.substr(0, colon), text.substr(colon + 1)};
    if (hp.host.front() == '[') {
        // The length test refuses empty brackets.
        if (hp.host.size() < 3 || hp.host.back() != ']') return std::nullopt;
        hp.host = hp.host.substr(1, hp.host.size() - 2);
    } else if (hp.host.find(':') != std::string::npos) {
        return std::nullopt;  // an IPv6 address needs its brackets
    }
    // Five digits at most, so the sum below cannot overflow; 99999 still fits and is refused by
    // the range test.
    if (hp.port.size() > 5) return std::nullopt;
    long port = 0;
    for (char c : hp.port) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return hp;
}

std::unique_ptr<RigctldReceiver> RigctldReceiver::open(const std::string& hostPort,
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
    return std::unique_ptr<RigctldReceiver>(new RigctldReceiver(*address, fd));
}

RigctldReceiver::RigctldReceiver(HostPort a, int connectedSocket)
    : address(std::move(a)), fd(connectedSocket) {
    // Parsing removed the brackets of an IPv6 host; they are put back, so "::1" and "4532" read
    // "[::1]:4532".
    name = (address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host) +
           ":" + address.port;
    // Started last, because run() uses the other members at once.
    worker = std::thread([this] { run(); });
}

RigctldReceiver::~RigctldReceiver() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    // The worker uses fd without a lock, so the socket is closed only after the join. This can
    // wait for an exchange in progress to finish or time out.
    worker.join();
    dropConnection();
}

void RigctldReceiver::controlWritten(std::uint8_t control) {
    // The atomic flag spares the usual control write the lock; takeNotice() decides under the
    // mutex.
    if (showMessage && noticeWaiting.load(std::memory_order_relaxed))
        if (auto notice = takeNotice()) showMessage(*notice);
    if (dial.controlWritten(control) == PulseDial::Edge::None) return;
    {
        // Stored under the mutex although it is atomic: otherwise the change could fall between
        // the worker's test and its sleep, and the wake-up would be lost.
        std::lock_guard lock(mutex);
        wantedHz.store(dial.dialHz());
    }
    wake.notify_one();
}

void RigctldReceiver::setStepMHz(double mhz) {
    dial.setStepMHz(mhz);
}

std::optional<std::string> RigctldReceiver::takeNotice() {
    std::lock_guard lock(mutex);
    if (!noticeDue) return std::nullopt;
    noticeDue = false;
    noticeWaiting.store(false);
    return "rigctld " + name + " ei vastaa";
}

bool RigctldReceiver::pause(int ms) {
    std::unique_lock lock(mutex);
    // Only stopping ends this wait early. A new dial value does not, which keeps the spacing
    // between commands during a burst of pulses.
    wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
    return stopping;
}

void RigctldReceiver::dropConnection() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// One command and its one-line answer; false when the daemon does not answer.
bool RigctldReceiver::ask(const std::string& command, std::string& answer) {
    std::size_t done = 0;
    while (done < command.size()) {
        if (!waitFor(fd, POLLOUT, answerTimeoutMs)) return false;
        // send may take only part of the command, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return instead of a SIGPIPE that would end the program.
        ssize_t n = ::send(fd, command.data() + done, command.size() - done, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    answer.clear();
    // The answer may come in pieces, and the timeout applies to each wait, not to the whole line.
    // The size limit below stops a stream that has no newline.
    while (answer.find('\n') == std::string::npos) {
        if (!waitFor(fd, POLLIN, answerTimeoutMs)) return false;
        char buf[128];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        answer.append(buf, static_cast<std::size_t>(n));
        if (answer.size() > 4096) return false;
    }
    return true;
}

void RigctldReceiver::run() {
    // -1 differs from the dial, so the first round sends the starting frequency without waiting.
    std::int64_t sentHz = -1;
    std::string answer;
    for (;;) {
        bool idle = false;
        {
            std::unique_lock lock(mutex);
            // Idle means that the whole keep-alive time passed with the dial still equal to
            // sentHz.
            idle = !wake.wait_for(lock, std::chrono::milliseconds(keepAliveMs),
                                  [&] { return stopping || wantedHz.load() != sentHz; });
            if (stopping) return;
        }
        if (fd < 0) {
            std::string why;
            fd = connectTo(address, answerTimeoutMs, why);
        }
        // Read once, so that the value sent is also the one recorded. Pulses during the exchange
        // leave wantedHz different from sentHz, and the next wait ends at once.
        const std::int64_t hz = wantedHz.load();
        bool answered = false;
        if (fd >= 0) {
            // Idle, a frequency query tells whether the daemon is still there; a
            // frequency refused by the rig ("RPRT -n") is answered all the same.
            answered = idle ? ask("f\n", answer)
                            : ask("F " + std::to_string(hz) + "\n", answer) &&
                                  answer.rfind("RPRT", 0) == 0;
        }
        if (!answered) {
            dropConnection();
            sentHz = -1;  // a daemon that comes back gets the latest dial
            // Failed retries in the same outage find down already set and raise no second notice;
            // an answer clears it.
            if (!down) {
                down = true;
                std::lock_guard lock(mutex);
                noticeDue = true;
                noticeWaiting.store(true);
            }
            if (pause(retryMs)) return;
            continue;
        }
        down = false;
        if (idle) continue;
        sentHz = hz;
        ackedHz.store(hz);
        if (pause(sendSpacingMs)) return;
    }
}

}  // namespace platform
