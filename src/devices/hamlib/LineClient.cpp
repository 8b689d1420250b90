/*
 * Keeps a TCP link to a daemon that answers commands in text lines, and restores it from a worker
 * thread. open connects and probes on the caller's thread, then starts run, which alternates the
 * supplied work with pauses. ask sends one command and feeds the received lines to a ReplyReader
 * until the closing RPRT line. A negative fd is the shared sign of a lost link: ask closes the
 * socket on failure, and run sees that and reconnects.
 */
#include "devices/hamlib/LineClient.hpp"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace devices::hamlib {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // The carriage return goes too, so lines ending in CR LF read like those ending in LF.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool validPort(std::string_view p) {
    if (p.empty() || p.size() > 5) return false;
    int v = 0;
    // The whole text must be used up, so "80a" fails, and so does "+80", since from_chars takes no
    // plus sign.
    auto r = std::from_chars(p.data(), p.data() + p.size(), v);
    return r.ec == std::errc{} && r.ptr == p.data() + p.size() && v >= 1 && v <= 65535;
}

}  // namespace

// A host with a colon gets its brackets back, so that the port stays distinguishable and the text
// can be parsed again.
std::string DaemonAddress::text() const {
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + port;
}

// Splits the text into a host and a rest that still has its colon: "[::1]:4533" gives "::1" and
// ":4533", while "localhost" leaves the rest empty and gets the default port.
std::optional<DaemonAddress> parseDaemonAddress(std::string_view text, int defaultPort) {
    DaemonAddress a;
    std::string_view rest;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        // A closing bracket at index 1 means "[]", an empty host.
        if (close == std::string_view::npos || close < 2) return std::nullopt;
        a.host = std::string(text.substr(1, close - 1));
        rest = text.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return std::nullopt;
    } else {
        const auto colon = text.find(':');
        if (colon != text.rfind(':')) return std::nullopt;  // an IPv6 address needs brackets
        a.host = std::string(text.substr(0, colon));
        if (colon != std::string_view::npos) rest = text.substr(colon);
    }
    if (a.host.empty() || a.host.find_first_of(" \t[]/") != std::string::npos) return std::nullopt;
    if (rest.empty()) {
        a.port = std::to_string(defaultPort);
    } else {
        // A colon with nothing after it is refused by validPort; the default applies only when the
        // colon is absent too.
        rest.remove_prefix(1);
        if (!validPort(rest)) return std::nullopt;
        a.port = std::string(rest);
    }
    return a;
}

std::optional<double> wholeNumber(std::string_view field) {
    field = trimmed(field);
    double v = 0;
    // Fractions pass as well, so "2.5" gives 2.5. from_chars also reads "inf" and "nan", hence the
    // finite test.
    auto r = std::from_chars(field.data(), field.data() + field.size(), v);
    if (field.empty() || r.ec != std::errc{} || r.ptr != field.data() + field.size() ||
        !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool ReplyReader::line(std::string_view text) {
    text = trimmed(text);
    // Tested before the header, so an error reply consisting only of "RPRT -1" still ends the
    // reading.
    if (text.rfind("RPRT", 0) == 0) {
        const auto code = wholeNumber(text.substr(4));
        // The code must be whole and below a million in size before the cast, because converting a
        // double outside the range of int is undefined.
        if (code && *code == std::floor(*code) && std::fabs(*code) < 1e6)
            rprt = static_cast<int>(*code);
        else
            rprt = -1, bad = true;
        return true;
    }
    if (!inReply) {
        // Lines before the reply's own header are left over from another reply.
        if (text.substr(0, header.size()) == header) inReply = true;
        return false;
    }
    // Only the part after the first colon and space is kept: "Frequency: 145800000" stores
    // "145800000". A line without that separator marks the reply malformed, but reading goes on to
    // RPRT.
    const auto colon = text.find(": ");
    if (colon == std::string_view::npos) {
        bad = true;
        return false;
    }
    fields.emplace_back(trimmed(text.substr(colon + 2)));
    return false;
}

LinkOpening LinkOpening::toldOn(const std::string& daemon, const DaemonAddress& address,
                                pc::DeviceNotices& board) {
    LinkOpening how;
    how.unreachable = [prefix = daemon + " at " + address.text() + ": "](const std::string& why) {
        return prefix + why;
    };
    // Only the pointer is kept, so the board must outlive the link's worker.
    how.notices = &board;
    how.linkKind = daemon + " link";
    return how;
}

LineClient::LineClient(DaemonAddress a, LineTiming t) : where(std::move(a)), timing(t) {
    // The event counter stays readable until it is read, so a wake sent just before a poll is not
    // lost.
    event = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

LineClient::~LineClient() {
    // The worker uses both descriptors, so it must have ended before they are closed.
    stop();
    close();
    if (event >= 0) ::close(event);
}

bool LineClient::connect(std::string& error) {
    const bool ok = connectNow(error);
    // Set without calling linkChange: run reports only a state that differs from this first
    // result.
    up = ok;
    return ok;
}

bool LineClient::open(const LinkOpening& how, Work w, LinkChange change, std::string& error) {
    std::string why;
    if (!connect(why)) {
        error = how.unreachable ? how.unreachable(why) : where.text() + ": " + why;
        return false;
    }
    // The worker does not exist yet, so the probe has the socket to itself.
    if (how.probe) {
        if (std::string failed = how.probe(); !failed.empty()) {
            error = std::move(failed);
            return false;
        }
    }
    // This callback runs on the worker thread, long after open has returned, so it holds its own
    // copies of the texts.
    start(std::move(w), [board = how.notices, kind = how.linkKind, subject = where.text(),
                         told = std::move(change)](bool isUp) {
        if (board) {
            if (isUp)
                board->clear(kind);
            else
                board->raise(kind, pc::NoticeWording::NoAnswer, subject);
        }
        if (told) told(isUp);
    });
    return true;
}

void LineClient::start(Work w, LinkChange change) {
    // Both must be in place before the thread starts, because run reads them without a lock.
    work = std::move(w);
    linkChange = std::move(change);
    worker = std::thread([this] { run(); });
}

void LineClient::stop() {
    // The flag goes up before the wake, so the woken worker finds it set. A second call, or one
    // without a worker, finds nothing to join.
    stopping = true;
    wake();
    if (worker.joinable()) worker.join();
}

void LineClient::wake() {
    if (event < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(event, &one, sizeof one);
}

void LineClient::close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    inbox.clear();
}

// True means that the socket is ready or has failed. With a negative socketFd this is a pause that
// wake can cut short, and the result is always false.
bool LineClient::waitFor(int socketFd, short events, int ms) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (stopping) return false;
        // Rounded up, so that 0.4 ms left polls for 1 ms instead of timing out early with 0.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p[2] = {{event, POLLIN, 0}, {socketFd, events, 0}};
        const nfds_t n = socketFd >= 0 ? 2 : 1;
        const int rc = ::poll(p, n, static_cast<int>(std::max<long long>(left, 0)));
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) return false;
        // A hang-up or error counts as ready; the caller's next socket call then meets the
        // failure.
        if (n == 2 && (p[1].revents & (events | POLLHUP | POLLERR))) return true;
        if (p[0].revents & POLLIN) {
            std::uint64_t v = 0;
            // Reading resets the counter; otherwise each later poll would return at once.
            [[maybe_unused]] auto r = ::read(event, &v, sizeof v);
            // A wake ends a pause; a wait for the daemon goes on.
            if (stopping || socketFd < 0) return false;
            continue;
        }
        if (rc == 0) return false;
    }
}

bool LineClient::connectNow(std::string& error) {
    close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (int rc = ::getaddrinfo(where.host.c_str(), where.port.c_str(), &hints, &found); rc != 0) {
        error = ::gai_strerror(rc);
        return false;
    }
    error = "no address";
    // Tries the addresses in turn until one connects. Each gets the full connectMs, so a host with
    // three silent addresses can take three times that.
    for (addrinfo* ai = found; ai && fd < 0; ai = ai->ai_next) {
        const int s = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                               ai->ai_protocol);
        if (s < 0) continue;
        bool ok = ::connect(s, ai->ai_addr, ai->ai_addrlen) == 0;
        if (!ok && errno == EINPROGRESS) {
            // A non-blocking connect reports its end by becoming writable, whether it succeeded or
            // not; SO_ERROR tells which.
            if (waitFor(s, POLLOUT, timing.connectMs)) {
                int soError = 0;
                socklen_t len = sizeof soError;
                ::getsockopt(s, SOL_SOCKET, SO_ERROR, &soError, &len);
                ok = soError == 0;
                if (!ok) error = std::strerror(soError);
            } else {
                error = "no answer to the connection";
            }
        } else if (!ok) {
            error = std::strerror(errno);
        }
        if (ok) {
            // Commands are short, and without this option the system could hold one back to merge
            // it with later data.
            const int on = 1;
            ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            fd = s;
        } else {
            ::close(s);
        }
    }
    ::freeaddrinfo(found);
    return fd >= 0;
}

// An empty result always leaves the link closed, which run relies on. A daemon's error code is a
// normal Answer and keeps the link open.
std::optional<LineClient::Answer> LineClient::ask(const std::string& command,
                                                  const std::string& header) {
    if (fd < 0) return std::nullopt;
    // Whatever came unasked is no part of this reply; a flood of it is no daemon.
    char buf[4096];
    for (std::size_t unasked = 0;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0 && (unasked += static_cast<std::size_t>(n)) <= timing.maxReply) continue;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        close();  // closed by the daemon, or flooding
        return std::nullopt;
    }
    inbox.clear();
    // The leading plus asks Hamlib for its extended reply: an echoed header, named values and a
    // closing RPRT line.
    const std::string line = "+" + command + "\n";
    std::size_t done = 0;
    while (done < line.size()) {
        if (!waitFor(fd, POLLOUT, timing.replyMs)) {
            close();
            return std::nullopt;
        }
        const ssize_t n = ::send(fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            close();
            return std::nullopt;
        }
        // send may take only part of the line, so the loop goes on from there.
        done += static_cast<std::size_t>(n);
    }
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole reply, so bytes trickling in do not extend it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timing.replyMs);
    ReplyReader reader(header);
    Answer answer;
    // Marks the end of the lines already read. They stay in inbox for the answer's text, and an
    // unfinished last line waits there for more bytes.
    std::size_t scanned = 0;
    for (;;) {
        for (auto nl = inbox.find('\n', scanned); nl != std::string::npos;
             nl = inbox.find('\n', scanned)) {
            const std::string_view l(inbox.data() + scanned, nl - scanned);
            scanned = nl + 1;
            if (reader.line(l)) {
                answer.code = reader.code();
                answer.values = reader.values();
                answer.malformed = reader.malformed();
                answer.text.assign(inbox.data(), scanned);
                while (!answer.text.empty() &&
                       (answer.text.back() == '\n' || answer.text.back() == '\r'))
                    answer.text.pop_back();
                // Shown to the operator: a daemon's bytes never move the cursor.
                for (char& c : answer.text)
                    if (c == '\n')
                        c = ' ';
                    else if (static_cast<unsigned char>(c) < 0x20 ||
                             static_cast<unsigned char>(c) > 0x7E)
                        c = '?';
                inbox.erase(0, scanned);
                return answer;
            }
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        // Reached only when no whole line is left, so a reply already complete in the buffer is
        // accepted even after the deadline.
        if (inbox.size() > timing.maxReply || left.count() <= 0 ||
            !waitFor(fd, POLLIN, static_cast<int>(left.count()))) {
            close();
            return std::nullopt;
        }
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            close();
            return std::nullopt;
        }
        inbox.append(buf, static_cast<std::size_t>(n));
    }
}

void LineClient::run() {
    int backoff = timing.retryMs;
    auto setUp = [this](bool v) {
        // exchange returns the old state, so the callback hears changes only, not every round.
        if (up.exchange(v) != v && linkChange) linkChange(v);
    };
    while (!stopping) {
        if (fd < 0) {
            std::string why;
            if (!connectNow(why)) {
                setUp(false);
                sleep(backoff);
                // The pause doubles up to the limit: with 1000 and 5000 ms it runs 1000, 2000,
                // 4000, 5000.
                backoff = std::min(backoff * 2, timing.retryMaxMs);
                continue;
            }
        }
        const int next = work(*this);
        // Tested before the link state, so a stop during work is not reported as a lost link.
        if (stopping) break;
        if (fd < 0) {
            setUp(false);
            sleep(backoff);
            backoff = std::min(backoff * 2, timing.retryMaxMs);
            continue;
        }
        // Reset only after work has left the link open, so a daemon that accepts connections but
        // drops each one is still retried ever more slowly.
        backoff = timing.retryMs;
        setUp(true);
        sleep(next);
    }
}

}  // namespace devices::hamlib
