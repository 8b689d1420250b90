/*
 * Serves the web view from one poll loop that owns every client socket, with a second thread that
 * only makes pictures. Received bytes go through readFrom to handleInput, which parses them and
 * calls answer; answers are queued as shared, immutable buffers and leave through writeTo. The two
 * threads meet at the picture fields under pictureLock, and the picture thread wakes the loop
 * through an eventfd when a picture is done. All other connection state belongs to the loop thread
 * and has no lock. start must set up the loop before either thread runs, and stop joins both
 * before destroying it.
 */
#include "remote/HttpView.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <list>
#include <map>

#include "remote/HttpRequest.hpp"
#include "remote/Page.hpp"
#include "remote/StatusJson.hpp"

namespace remote {

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::shared_ptr<const std::string>;

// A picture younger than this is sent as it is; an older one is made afresh.
constexpr auto pictureAge = std::chrono::milliseconds(1000);
// Snapshot events go out this often.
constexpr auto eventPeriod = std::chrono::milliseconds(1000);
// A client with this much unsent is not read from until it takes some; an event
// stream that far behind misses events until it catches up.
constexpr std::size_t backlogLimit = 256 * 1024;

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 413:
            return "Content Too Large";
        case 414:
            return "URI Too Long";
        case 431:
            return "Request Header Fields Too Large";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Error";
    }
}

// A response's status line and headers; length < 0: a chunked body follows.
Bytes responseHead(int status, const char* type, long length, bool keepAlive) {
    std::string h = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
    h += std::string("Content-Type: ") + type + "\r\n";
    // Exactly one of the two headers is sent, since a client needs one way to find the end of the
    // body on a connection that stays open.
    if (length >= 0)
        h += "Content-Length: " + std::to_string(length) + "\r\n";
    else
        h += "Transfer-Encoding: chunked\r\n";
    h += "Cache-Control: no-store\r\n";
    h += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return std::make_shared<const std::string>(std::move(h));
}

// The text is never changed after this, so any number of connections can queue the same buffer
// without copying it.
Bytes textBytes(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

// The result is the key for the per-address connection count. A family other than the two handled
// gives an empty string.
std::string peerAddress(const sockaddr_storage& a) {
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, text, sizeof text);
    } else if (a.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a).sin6_addr;
        // An IPv4 client of a dual-stack socket counts as its IPv4 address.
        if (IN6_IS_ADDR_V4MAPPED(&v6))
            inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);
        else
            inet_ntop(AF_INET6, &v6, text, sizeof text);
    }
    return text;
}

enum class Phase {
    Reading,         // between requests or in one's head or body
    WaitingPicture,  // a /screen.png waits for the picture thread
    Streaming,       // an event stream
    Closing,         // the last answer goes out, then the socket closes
};

// A buffer shared with other connections and how much of it this one has sent; the offset lives
// here because the bytes themselves are shared.
struct Piece {
    Bytes bytes;
    std::size_t offset = 0;
};

struct Connection {
    int fd = -1;
    std::string address;
    Phase phase = Phase::Reading;
    std::string in;
    std::size_t bodyLeft = 0;  // of a request's body still to be dropped
    std::deque<Piece> out;
    // The bytes still to go over all of out. queue adds and writeTo subtracts; backlog, polling
    // and closing are decided from this sum, so out must not be changed without it.
    std::size_t unsent = 0;
    bool requestStarted = true;  // the first request's time runs from the opening
    Clock::time_point requestSince;
    Clock::time_point lastProgress;  // of sending, or the end of the last request
    bool peerDone = false;           // the client will send nothing more
    bool closeAfterSend = false;
    bool headOnly = false;  // a HEAD waiting for the picture
    bool keepAlive = true;  // of the request waiting for the picture
    bool dead = false;

    void queue(Bytes b) {
        // A null body is allowed and queues nothing. Leaving out empty buffers means each piece in
        // out has bytes left to send.
        if (!b || b->empty()) return;
        unsent += b->size();
        out.push_back({std::move(b), 0});
    }

    // The moment run closes this connection unless something happens first. Unsent data comes
    // before the phase, so a stalled event stream or reader is dropped too, while one with nothing
    // to send may wait without limit for its picture or next event.
    Clock::time_point deadline() const {
        if (unsent > 0 || phase == Phase::Closing) return lastProgress + HttpView::idleLimit;
        switch (phase) {
            case Phase::WaitingPicture:
            case Phase::Streaming:
                return Clock::time_point::max();
            default:
                // A request that has begun gets a fixed time from its first byte, which trickling
                // more bytes does not extend. Between requests, or in a body being dropped, the
                // idle limit runs from lastProgress.
                return requestStarted ? requestSince + HttpView::headDeadline
                                      : lastProgress + HttpView::idleLimit;
        }
    }
};

}  // namespace

// The state of the poll loop. Apart from stopping and wake, which other threads use, its members
// are touched by the loop thread alone once that thread runs.
struct HttpView::Loop {
    HttpView& view;
    int listenFd = -1;
    int wakeFd = -1;
    // Held open only to be given up when descriptors run out; see acceptAll.
    int spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::atomic<bool> stopping{false};
    // A list, because run keeps pointers to its elements across a pass while acceptAll appends to
    // it.
    std::list<Connection> connections;
    std::map<std::string, int> perAddress;
    // How many connections are in Phase::Streaming; answer raises it and close lowers it.
    int streams = 0;
    // Made once per snapshot, sent to every client that asks.
    std::uint64_t madeCount = 0;
    std::uint64_t madePass = 0;
    Bytes json;
    Bytes page;
    Bytes pagePasses;  // the pass list the page holds
    std::string figures;
    Bytes event;  // one chunk of the event stream
    Clock::time_point nextEvent{};
    bool pictureAsked = false;

    explicit Loop(HttpView& v) : view(v) {}
    // Runs after stop has joined both threads, or in start when no thread was begun, so nothing
    // else is using the descriptors.
    ~Loop() {
        for (auto& c : connections)
            if (c.fd >= 0) ::close(c.fd);
        if (listenFd >= 0) ::close(listenFd);
        if (wakeFd >= 0) ::close(wakeFd);
        if (spareFd >= 0) ::close(spareFd);
    }

    void wake() {
        const std::uint64_t one = 1;
        // The result can be ignored: the counter only refuses a write when it is nearly full, and
        // then it is readable and poll returns anyway.
        [[maybe_unused]] const auto n = ::write(wakeFd, &one, sizeof one);
    }

    // The texts of the newest snapshot, each made once for every reader; the
    // page only when one asks for it.
    void refresh() {
        Bytes passes = view.passes ? view.passes->get() : nullptr;
        const std::uint64_t count = view.snapshots.publishedCount();
        // The test of json makes the first call build the texts even when the published count
        // still equals the initial 0.
        const bool newSnapshot = count != madeCount || !json;
        // Pass lists are compared by pointer, not by content: another buffer counts as a new list.
        if (!newSnapshot && passes == pagePasses) return;
        pagePasses = std::move(passes);
        // The page holds both the figures and the pass list, so either change drops it. pageNow
        // builds it again when it is next wanted.
        page.reset();
        if (!newSnapshot) return;
        // Counted before the copy: one published meanwhile is made at the next ask.
        madeCount = count;
        const Snapshot s = view.snapshots.read();
        madePass = s.pass;
        figures = figuresHtml(s);
        json = textBytes(statusJson(s));
        const std::string data = "data: " + *json + "\n\n";
        char size[24];
        // The chunk's size in hex covers the data but not the CR LF closing the chunk. A JSON text
        // of 100 bytes gives 6 + 100 + 2 = 108, written as 6c.
        std::snprintf(size, sizeof size, "%zx\r\n", data.size());
        event = textBytes(size + data + "\r\n");
    }

    // The reference is to the loop's own member and changes with the next refresh, so a caller has
    // to queue it, which takes a share, before calling again.
    const Bytes& pageNow() {
        refresh();
        if (!page)
            page = textBytes(pageHtml(figures, madePass != 0 ? *json : std::string(),
                                      pagePasses ? *pagePasses : std::string()));
        return page;
    }

    void run();
    void acceptAll(Clock::time_point now);
    void readFrom(Connection& c, Clock::time_point now);
    void writeTo(Connection& c, Clock::time_point now);
    void handleInput(Connection& c, Clock::time_point now);
    void answer(Connection& c, const HttpRequest& r, Clock::time_point now);
    void send(Connection& c, int status, const char* type, const Bytes& body, bool keepAlive,
              bool headOnly);
    void servePictures(Clock::time_point now);
    void close(Connection& c);
};

HttpView::HttpView(SnapshotBuffer& source, PictureExchange& pictures, const SharedText* passList)
    : snapshots(source), png(pictures), passes(passList) {}

HttpView::~HttpView() {
    stop();
}

// Only the literal name localhost and numeric addresses are recognised; other names are not looked
// up and count as not loopback.
bool isLoopback(const std::string& host) {
    if (host == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

std::string hostAndPort(const std::string& host, int port) {
    // A colon marks an IPv6 address, which needs brackets to keep its colons apart from the
    // port's: ::1 and 8080 give [::1]:8080.
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool HttpView::start(const std::string& host, int port, std::string& error) {
    // Set ahead, so that each early return below already carries the message; it is cleared once
    // nothing more can return false.
    error = "cannot serve the web view on " + hostAndPort(host, port);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    auto l = std::make_unique<Loop>(*this);
    // The first address that can be both bound and listened on is taken, and the rest are not
    // tried.
    for (const addrinfo* a = found; a && l->listenFd < 0; a = a->ai_next) {
        // Non-blocking, because acceptAll calls accept until it fails; on a blocking socket the
        // last call would hold up the loop.
        const int fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        // Not SO_REUSEPORT: a second station on the same port must fail.
        const int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 64) == 0)
            l->listenFd = fd;
        else
            ::close(fd);
    }
    freeaddrinfo(found);
    if (l->listenFd < 0) return false;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    // Asks for the port really bound, which differs from the requested one when that was 0 and the
    // system chose.
    getsockname(l->listenFd, reinterpret_cast<sockaddr*>(&bound), &length);
    boundPort =
        ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(bound).sin6_port
                                          : reinterpret_cast<const sockaddr_in&>(bound).sin_port);
    l->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (l->wakeFd < 0) return false;
    error.clear();
    // Must come before the threads: both reach the Loop through this member.
    loop = std::move(l);
    pictureThread = std::thread([this] { makePictures(); });
    thread = std::thread([this] { loop->run(); });
    return true;
}

void HttpView::stop() {
    {
        // Set under the lock, so that it cannot fall between the picture thread's test of its
        // condition and its going to sleep, where the notification would be lost.
        std::lock_guard guard(pictureLock);
        stopping = true;
    }
    pictureWanted.notify_all();
    if (loop) {
        // The flag goes before the wake, so the loop finds it set when poll returns.
        loop->stopping = true;
        loop->wake();
    }
    // The joinable tests and the test of loop let stop run again, as it does when the destructor
    // follows an explicit call. Joining the picture thread waits for a picture already under way.
    if (thread.joinable()) thread.join();
    if (pictureThread.joinable()) pictureThread.join();
    // The sockets close with the loop.
    loop.reset();
}

void HttpView::makePictures() {
    std::unique_lock guard(pictureLock);
    for (;;) {
        pictureWanted.wait(guard, [this] { return pictureAsked || stopping; });
        if (stopping) return;
        // The picture is made without the lock, since the loop thread takes it to answer
        // /screen.png and would stall every client meanwhile.
        guard.unlock();
        auto bytes = png.png();
        guard.lock();
        // Cleared only when the result is stored, in the same locked section. Requests made
        // meanwhile share this picture, and servePictures reads a cleared flag as finished.
        pictureAsked = false;
        // A null result is stored as well; servePictures answers it with 503.
        pictureBytes = std::move(bytes);
        pictureMadeAt = Clock::now();
        if (loop) loop->wake();
    }
}

// Each pass builds the poll set, sleeps until input or the nearest deadline, then serves finished
// pictures, ready clients, new clients and due events in that order. Closing only marks a
// connection dead; removal waits for the end of the pass.
void HttpView::Loop::run() {
    std::vector<pollfd> fds;
    std::vector<Connection*> polled;
    nextEvent = Clock::now();
    while (!stopping) {
        fds.clear();
        polled.clear();
        // The listening socket and the wake descriptor hold places 0 and 1, so the connection at
        // polled[i] is at fds[i + 2].
        fds.push_back({listenFd, POLLIN, 0});
        fds.push_back({wakeFd, POLLIN, 0});
        // Without a stream there is nothing to send on time.
        auto until = streams > 0 ? nextEvent : Clock::time_point::max();
        for (auto& c : connections) {
            short events = 0;
            // Input waits while the answers to earlier requests pile up, or
            // while a picture is made for the one before it.
            if (!c.peerDone && c.unsent < backlogLimit && c.phase != Phase::WaitingPicture &&
                c.in.size() < maxHeadLength + maxBodyLength)
                events |= POLLIN;
            if (c.unsent > 0) events |= POLLOUT;
            // Added even with no events wanted, because poll reports a hang-up or error
            // regardless.
            fds.push_back({c.fd, events, 0});
            polled.push_back(&c);
            until = std::min(until, c.deadline());
        }
        int timeoutMs = -1;
        if (until != Clock::time_point::max()) {
            // Rounded up: with 0.4 ms left, rounding down would give a timeout of 0 and the loop
            // would spin until the moment came.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
            // An overdue moment becomes 0, as a negative timeout would mean no limit. The top of
            // 60000 keeps the value within int; waking early only starts another pass.
            timeoutMs = static_cast<int>(std::clamp<long long>(wait.count(), 0, 60000));
        }
        ::poll(fds.data(), fds.size(), timeoutMs);
        if (stopping) break;
        auto now = Clock::now();
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            // Reading resets the eventfd's counter; left unread, it would make each later poll
            // return at once.
            [[maybe_unused]] const auto n = ::read(wakeFd, &count, sizeof count);
            servePictures(now);
        }
        for (std::size_t i = 0; i < polled.size(); ++i) {
            Connection& c = *polled[i];
            const short got = fds[i + 2].revents;
            // servePictures may have closed this connection since the poll, and its descriptor is
            // then -1.
            if (c.dead || got == 0) continue;
            // Hang-ups and errors go through readFrom too, where recv tells whether the client
            // finished or failed.
            if (got & (POLLIN | POLLHUP | POLLERR)) readFrom(c, now);
            if (!c.dead && c.unsent > 0) writeTo(c, now);
        }
        // Left until after the clients, so descriptors closed above are free for new ones. Those
        // accepted here are first polled in the next pass.
        if (fds[0].revents & POLLIN) acceptAll(now);
        if (now >= nextEvent && streams > 0) {
            refresh();
            for (auto& c : connections)
                if (c.phase == Phase::Streaming && !c.dead && c.unsent < backlogLimit) {
                    c.queue(event);
                    writeTo(c, now);
                }
        }
        // Keeps the beat without sending missed events in a burst. Due at 5.0 s and handled at
        // 5.3, the next is due at 6.0; handled only at 9.0, it becomes 9.0 instead of 6.0.
        if (now >= nextEvent) nextEvent = std::max(nextEvent + eventPeriod, now);
        // Checked after all sending, so progress made in this pass already counts.
        for (auto& c : connections)
            if (!c.dead && now >= c.deadline()) close(c);
        // Only now, as polled holds pointers into the list.
        connections.remove_if([](const Connection& c) { return c.dead; });
    }
}

void HttpView::Loop::acceptAll(Clock::time_point now) {
    for (;;) {
        sockaddr_storage from{};
        socklen_t length = sizeof from;
        const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&from), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors: the one kept spare takes the waiting client
            // off the queue, so that it is refused rather than polled for ever.
            if ((errno == EMFILE || errno == ENFILE) && spareFd >= 0) {
                ::close(spareFd);
                // This takes the descriptor number just freed; closing it frees the number again
                // for the spare. If the spare cannot be reopened, the next failure returns instead
                // of trying again.
                const int refused = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
                if (refused >= 0) ::close(refused);
                spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                continue;
            }
            return;
        }
        std::string address = peerAddress(from);
        // The lookup creates an entry of 0 for a new address, which is why a refusal must erase
        // it: otherwise each refused address would leave one behind.
        int& fromThere = perAddress[address];
        if (fromThere >= maxConnectionsPerAddress ||
            static_cast<int>(connections.size()) >= maxConnections) {
            if (fromThere == 0) perAddress.erase(address);
            ::close(fd);
            continue;
        }
        ++fromThere;
        // Head and body go out in one send; nothing waits for more to gather.
        const int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        Connection& c = connections.emplace_back();
        c.fd = fd;
        c.address = std::move(address);
        // requestStarted is true from the outset, so a client that connects and stays silent is
        // closed after the head deadline.
        c.requestSince = now;
        c.lastProgress = now;
    }
}

void HttpView::Loop::close(Connection& c) {
    // A second call does nothing, so the descriptor is closed once and the counts drop once. The
    // element stays in the list until run removes it.
    if (c.dead) return;
    c.dead = true;
    ::close(c.fd);
    c.fd = -1;
    // A stream leaves its phase only by being closed, so this is the one place its slot is given
    // back.
    if (c.phase == Phase::Streaming) --streams;
    if (const auto at = perAddress.find(c.address); at != perAddress.end() && --at->second <= 0)
        perAddress.erase(at);
}

void HttpView::Loop::readFrom(Connection& c, Clock::time_point now) {
    std::array<char, 16384> buffer;
    for (;;) {
        // The 16384-byte buffer is larger than the 12288 bytes a connection may hold before
        // reading pauses, so one full read already ends the loop for a client still collecting
        // requests.
        const auto n = ::recv(c.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n > 0) {
            // What follows an event stream's request, or a refused one, is dropped.
            if (c.phase != Phase::Streaming && c.phase != Phase::Closing)
                c.in.append(buffer.data(), static_cast<std::size_t>(n));
            // Less than a buffer full: that was all for now, and the next poll
            // tells of more without another call that finds nothing.
            if (static_cast<std::size_t>(n) < buffer.size() ||
                c.in.size() > maxHeadLength + maxBodyLength)
                break;
            continue;
        }
        if (n == 0) {
            // Only the client's sending side is known to be finished; it may still be reading, so
            // its answers go out first.
            c.peerDone = true;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            close(c);
            return;
        }
        break;
    }
    // Reached after a clean end or an empty read as well, since complete requests may already be
    // in the buffer.
    handleInput(c, now);
    // A client that has said all it will is answered what it asked, then closed.
    if (c.peerDone && !c.dead && c.phase != Phase::WaitingPicture) {
        // A client waiting for its picture is left out here and closed by servePictures or writeTo
        // after the answer.
        if (c.unsent == 0)
            close(c);
        else
            c.closeAfterSend = true;
    }
}

// Answers as many buffered requests as it can, in order. It stops at an incomplete head or body, a
// full backlog, or an answer that changes the phase, such as a wait for a picture, so answers
// never overtake each other.
void HttpView::Loop::handleInput(Connection& c, Clock::time_point now) {
    while (!c.dead && c.phase == Phase::Reading) {
        // The previous request's body goes first, or its bytes would be parsed as a request. With
        // 100 bytes to drop and 60 at hand, 40 remain for the next read.
        if (c.bodyLeft > 0) {
            const auto drop = std::min(c.bodyLeft, c.in.size());
            c.in.erase(0, drop);
            c.bodyLeft -= drop;
            if (c.bodyLeft > 0) return;
        }
        if (c.in.empty() || c.unsent >= backlogLimit) return;
        if (!c.requestStarted) {
            c.requestStarted = true;
            // Set once per request, at its first bytes, and not moved by later ones, so the head
            // deadline covers the whole head.
            c.requestSince = now;
        }
        const HttpRequest r = parseHttpRequest(c.in);
        if (r.outcome == HttpRequest::Outcome::Incomplete) return;
        if (r.outcome == HttpRequest::Outcome::Refused) {
            c.in.clear();
            send(c, r.status, "text/plain", textBytes(std::string(reason(r.status)) + "\n"), false,
                 false);
            return;
        }
        // The head is removed before answering, because an event stream clears the buffer. r keeps
        // its own copies of method and path, so it stays usable.
        c.in.erase(0, r.headLength);
        c.bodyLeft = r.bodyLength;
        c.requestStarted = false;
        answer(c, r, now);
    }
}

void HttpView::Loop::send(Connection& c, int status, const char* type, const Bytes& body,
                          bool keepAlive, bool headOnly) {
    // A HEAD answer announces the length the body would have, though the body is left out below.
    const long length = body ? static_cast<long>(body->size()) : 0;
    c.queue(responseHead(status, type, length, keepAlive));
    if (!headOnly) c.queue(body);
    // Nothing is written here; writeTo closes the socket once the queue is empty. Closing keeps
    // handleInput from answering anything further.
    if (!keepAlive) {
        c.phase = Phase::Closing;
        c.closeAfterSend = true;
    }
}

void HttpView::Loop::answer(Connection& c, const HttpRequest& r, Clock::time_point now) {
    c.lastProgress = now;
    const bool head = r.method == "HEAD";
    const bool keep = r.keepAlive;
    if (r.method != "GET" && !head) {
        // Nothing changes the station: every other method finds nothing here.
        send(c, 404, "text/plain", nullptr, keep, false);
        return;
    }
    if (r.path == "/") {
        send(c, 200, "text/html; charset=utf-8", pageNow(), keep, head);
    } else if (r.path == "/status.json") {
        refresh();
        send(c, 200, "application/json", json, keep, head);
    } else if (r.path == "/passes.json") {
        const Bytes list = view.passes ? view.passes->get() : nullptr;
        if (list)
            send(c, 200, "application/json", list, keep, head);
        else
            send(c, 503, "text/plain", textBytes("no passes yet\n"), keep, head);
    } else if (r.path == "/screen.png") {
        {
            // send only queues a share of the picture, so the lock is held briefly and the bytes
            // outlive their replacement by the picture thread.
            std::lock_guard guard(view.pictureLock);
            if (view.pictureBytes && now - view.pictureMadeAt < pictureAge) {
                send(c, 200, "image/png", view.pictureBytes, keep, head);
                return;
            }
            view.pictureAsked = true;
        }
        view.pictureWanted.notify_one();
        // Set after the notification without a race: the wake for the finished picture is handled
        // by this same thread, in a later pass.
        c.phase = Phase::WaitingPicture;
        c.headOnly = head;
        c.keepAlive = keep;
    } else if (r.path == "/events") {
        if (streams >= maxEventStreams) {
            send(c, 503, "text/plain", textBytes("too many event streams\n"), keep, head);
            return;
        }
        // A HEAD gets the headers alone and takes no stream slot.
        if (head) {
            c.queue(responseHead(200, "text/event-stream", -1, keep));
            return;
        }
        refresh();
        ++streams;
        c.phase = Phase::Streaming;
        c.queue(responseHead(200, "text/event-stream", -1, true));
        // The current snapshot goes out at once, so a new reader need not wait for the next
        // period. refresh has made sure event is not null.
        c.queue(event);
        c.in.clear();
    } else {
        send(c, 404, "text/plain", nullptr, keep, head);
    }
}

void HttpView::Loop::servePictures(Clock::time_point now) {
    Bytes picture;
    {
        std::lock_guard guard(view.pictureLock);
        // A wake can come while a picture is still under way; those waiting stay as they are until
        // the wake that follows it.
        if (view.pictureAsked) return;  // still being made
        picture = view.pictureBytes;
    }
    for (auto& c : connections) {
        if (c.dead || c.phase != Phase::WaitingPicture) continue;
        // Back to Reading before send, which may change it to Closing; the other way round, a
        // connection due to close would read on.
        c.phase = Phase::Reading;
        c.lastProgress = now;
        if (picture)
            send(c, 200, "image/png", picture, c.keepAlive, c.headOnly);
        else
            send(c, 503, "text/plain", textBytes("no picture yet\n"), c.keepAlive, c.headOnly);
        // Requests sent behind it are answered now.
        handleInput(c, now);
        // Sends at once, as poll was not asked about writing for these connections.
        writeTo(c, now);
        if (c.peerDone && !c.dead && c.unsent == 0) close(c);
    }
}

void HttpView::Loop::writeTo(Connection& c, Clock::time_point now) {
    while (c.unsent > 0) {
        // Up to eight pieces go in one call, so a head and its body usually leave together; the
        // outer loop takes any that remain.
        std::array<iovec, 8> pieces{};
        std::size_t count = 0;
        for (auto it = c.out.begin(); it != c.out.end() && count < pieces.size(); ++it, ++count) {
            // iovec has no const form, but sendmsg only reads from it, so the shared bytes stay
            // unchanged.
            pieces[count].iov_base = const_cast<char*>(it->bytes->data() + it->offset);
            pieces[count].iov_len = it->bytes->size() - it->offset;
        }
        msghdr message{};
        message.msg_iov = pieces.data();
        message.msg_iovlen = count;
        // MSG_NOSIGNAL turns a write to a client that has gone into an error return; by default it
        // would raise SIGPIPE, which ends the process.
        const auto n = ::sendmsg(c.fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            // A full socket keeps the rest queued, and run asks for POLLOUT as long as unsent is
            // above 0.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
            close(c);
            return;
        }
        c.lastProgress = now;
        auto sent = static_cast<std::size_t>(n);
        c.unsent -= sent;
        // Takes the sent bytes off the front. With pieces of 200 and 5000 bytes and 1200 sent, the
        // first is removed and the second keeps an offset of 1000.
        while (sent > 0) {
            Piece& p = c.out.front();
            const auto left = p.bytes->size() - p.offset;
            if (sent < left) {
                p.offset += sent;
                break;
            }
            sent -= left;
            c.out.pop_front();
        }
    }
    // Reached only with everything sent, so the last answer is handed to the system in full before
    // the socket closes.
    if (c.closeAfterSend) {
        close(c);
        return;
    }
    // Room again: requests waiting behind the backlog are read.
    if (c.phase == Phase::Reading && !c.in.empty()) handleInput(c, now);
}

}  // namespace remote
