#include "platform/hamlib/RotctldUnit.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform::hamlib {

namespace {

// A socket connected within timeoutMs, or -1.
int connectTo(const std::string& host, int port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            bool ok = false;
            if (errno == EINPROGRESS) {
                pollfd p{fd, POLLOUT, 0};
                int err = 0;
                socklen_t len = sizeof err;
                ok = poll(&p, 1, timeoutMs) == 1 &&
                     getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
            }
            if (!ok) {
                ::close(fd);
                fd = -1;
            }
        }
    }
    freeaddrinfo(found);
    return fd;
}

// Degrees with a '.' decimal point whatever the locale.
std::string degrees(double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
}

bool parseNumber(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    while (b < e && *b == ' ') ++b;
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc{} && std::isfinite(out);
}

}  // namespace

std::unique_ptr<RotctldUnit> RotctldUnit::open(const std::string& host, int port,
                                               const CountScale& scale, std::string& error,
                                               RotctldTiming timing) {
    const int fd = connectTo(host, port, timing.timeoutMs);
    if (fd < 0) {
        error = "no rotctld answers at " + host + ":" + std::to_string(port) +
                " (start it first, for example rotctld -m MODEL -r DEVICE)";
        return nullptr;
    }
    std::unique_ptr<RotctldUnit> unit(new RotctldUnit(host, port, scale, timing, fd));
    // The position is known before the first register read, so the start-up
    // check finds the rotators at once.
    if (!unit->pollPosition() || !unit->positionKnown) {
        error = "rotctld at " + host + ":" + std::to_string(port) + " does not report a position";
        return nullptr;
    }
    unit->lastPoll = Clock::now();
    unit->worker = std::thread([u = unit.get()] { u->run(); });
    return unit;
}

RotctldUnit::RotctldUnit(std::string h, int p, const CountScale& s, RotctldTiming t, int socket)
    : host(std::move(h)), port(p), scale(s), timing(t), fd(socket) {
    connected = true;
}

RotctldUnit::~RotctldUnit() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
    disconnect();
}

void RotctldUnit::writeControl(std::uint8_t value) {
    const int ch = latches.writeControl(value);
    if (ch < 0) return;
    std::lock_guard lock(mutex);
    const auto i = static_cast<std::size_t>(ch);
    target[i] = latches.target[i];
    latched[i] = true;
    latchedAt[i] = Clock::now();
}

std::uint8_t RotctldUnit::readStatus() {
    std::string shown;
    bool atTarget = false;
    {
        std::lock_guard lock(mutex);
        shown.swap(message);
        const int ch = latches.selected();
        const auto i = static_cast<std::size_t>(ch);
        if (positionKnown) {
            const double t = latches.target[i];
            const double count = ch == ControlUnitLatches::azimuth
                                     ? scale.azimuthToPosition(positionDeg[i], t)
                                     : scale.elevationToPosition(positionDeg[i]);
            atTarget = std::fabs(count - t) <= 0.5;
        }
    }
    if (!shown.empty() && showMessage) showMessage(shown);
    const bool on = connected.load();
    return ControlUnitLatches::status(on, on && atTarget, false);
}

void RotctldUnit::disconnect() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    inbox.clear();
    connected = false;
    sentOnce = false;  // a daemon that comes back gets the target again
}

bool RotctldUnit::connectNow() {
    fd = connectTo(host, port, timing.timeoutMs);
    return fd >= 0;
}

bool RotctldUnit::sendLine(const std::string& line) {
    std::size_t done = 0;
    while (done < line.size()) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, timing.timeoutMs) != 1) return false;
        const ssize_t n = ::send(fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool RotctldUnit::readLine(std::string& out) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timing.timeoutMs);
    for (;;) {
        const auto nl = inbox.find('\n');
        if (nl != std::string::npos) {
            out = inbox.substr(0, nl);
            inbox.erase(0, nl + 1);
            if (!out.empty() && out.back() == '\r') out.pop_back();
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) != 1) return false;
        char buf[256];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        inbox.append(buf, static_cast<std::size_t>(n));
        if (inbox.size() > 4096) return false;  // not a rotctld
    }
}

// One "P" when a latched target has settled. False when the daemon did not answer.
bool RotctldUnit::sendSettledTarget() {
    std::array<double, 2> want{};
    bool send = false;
    {
        std::lock_guard lock(mutex);
        const auto now = Clock::now();
        const auto settle = std::chrono::milliseconds(timing.settleMs);
        bool settled = true, any = false;
        for (std::size_t i = 0; i < 2; ++i) {
            if (latched[i]) {
                any = true;
                if (now - latchedAt[i] < settle) settled = false;
                want[i] =
                    i == 0 ? scale.countToAzimuth(target[i]) : scale.countToElevation(target[i]);
            } else if (positionKnown) {
                want[i] = positionDeg[i];  // an axis never latched stays where it is
            } else {
                settled = false;
            }
        }
        send = any && settled && (!sentOnce || want != lastSentDeg);
    }
    if (!send) return true;
    {
        const std::string line = "P " + degrees(want[0]) + " " + degrees(want[1]);
        std::string reply;
        if (!sendLine(line + "\n") || !readLine(reply)) return false;
        pCommands.fetch_add(1);
        sentOnce = true;
        lastSentDeg = want;  // a refused target is not sent again
        if (reply.rfind("RPRT ", 0) == 0 && std::atoi(reply.c_str() + 5) != 0) {
            std::lock_guard lock(mutex);
            message = "rotctld: " + line + " -> " + reply;
        }
    }
    return true;
}

// One "p": the position for the at-target line.
bool RotctldUnit::pollPosition() {
    std::string az, el;
    if (!sendLine("p\n") || !readLine(az)) return false;
    if (az.rfind("RPRT", 0) == 0) return true;  // answered, without a position
    if (!readLine(el)) return false;
    double a = 0, e = 0;
    if (parseNumber(az, a) && parseNumber(el, e)) {
        std::lock_guard lock(mutex);
        positionDeg = {a, e};
        positionKnown = true;
    }
    return true;
}

void RotctldUnit::run() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        lock.unlock();
        bool ok = fd >= 0 || connectNow();
        const auto now = Clock::now();
        if (ok && now - lastTarget >= std::chrono::milliseconds(timing.targetMs)) {
            const int before = pCommands.load();
            ok = sendSettledTarget();
            if (pCommands.load() != before) lastTarget = now;
        }
        if (ok && now - lastPoll >= std::chrono::milliseconds(timing.pollMs)) {
            ok = pollPosition();
            lastPoll = now;
        }
        if (!ok)
            disconnect();
        else
            connected = true;
        lock.lock();
        // A wait of one settling time: a target is sent soon after it has stood.
        wake.wait_for(lock, std::chrono::milliseconds(ok ? timing.settleMs : timing.pollMs),
                      [this] { return stopping; });
    }
}

}  // namespace platform::hamlib
