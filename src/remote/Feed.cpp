/*
 * Sends the latest snapshot to one receiver as a line of JSON in a UDP datagram about once a
 * second. start() resolves the address and connects the socket before the sending thread exists,
 * and stop() joins that thread before closing the socket, so run() uses socketFd without the lock.
 * The lock guards the stop flag and the error text, and takeError() hands the first send failure
 * to a caller that polls for it.
 */
#include "remote/Feed.hpp"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "remote/StatusJson.hpp"

namespace remote {

namespace {

// IN_MULTICAST wants host byte order, hence ntohl; the IPv6 macro reads the address as stored.
bool isMulticast(const sockaddr* a) {
    if (a->sa_family == AF_INET)
        return IN_MULTICAST(ntohl(reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr));
    if (a->sa_family == AF_INET6)
        return IN6_IS_ADDR_MULTICAST(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr);
    return false;
}

}  // namespace

Feed::~Feed() {
    stop();
}

bool Feed::start(const std::string& host, int port, std::string& why) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        why = "feed address " + host + ": " + gai_strerror(rc);
        return false;
    }
    socketFd = socket(found->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    bool ok = socketFd >= 0;
    if (ok && isMulticast(found->ai_addr)) {
        // One hop: the group stays on the station's own network.
        const int hops = 1;
        // The IPv4 option is given a byte and the IPv6 one an int, hence the two variables.
        if (found->ai_family == AF_INET) {
            const unsigned char ttl = 1;
            setsockopt(socketFd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
        } else {
            setsockopt(socketFd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &hops, sizeof hops);
        }
    }
    // connect() fixes the receiver, so that send() needs no address each time.
    ok = ok && connect(socketFd, found->ai_addr, found->ai_addrlen) == 0;
    freeaddrinfo(found);
    if (!ok) {
        why = "cannot send the feed to " + host + ":" + service + ": " + std::strerror(errno);
        if (socketFd >= 0) close(socketFd);
        socketFd = -1;
        return false;
    }
    thread = std::thread([this] { run(); });
    return true;
}

void Feed::run() {
    std::unique_lock guard(lock);
    while (!stopping) {
        // Unlocked while reading and sending, so that stop() and takeError() need not wait for the
        // network call.
        guard.unlock();
        // The latest snapshot every second, a repeated one too while the cycle
        // searches: a receiver sees that the station is there.
        const Snapshot s = snapshots.read();
        if (s.pass != 0) {
            const std::string line = statusJson(s, false) + "\n";
            // A receiver that is not listening yet refuses; that is no fault of ours.
            if (send(socketFd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0 &&
                errno != ECONNREFUSED) {
                // Kept first, since locking and building the text may change errno.
                const int e = errno;
                std::lock_guard g(lock);
                // errorShown is never cleared, so later failures stay silent while the sending
                // goes on.
                if (!errorShown) {
                    errorShown = true;
                    error = std::string("Feed: ") + std::strerror(e);
                    errorPending.store(true, std::memory_order_release);
                }
            }
        }
        guard.lock();
        stopSignal.wait_for(guard, std::chrono::seconds(1), [this] { return stopping; });
    }
}

std::string Feed::takeError() {
    // The atomic flag spares a caller that polls on every pass the lock while there is nothing to
    // report.
    if (!errorPending.load(std::memory_order_acquire)) return {};
    std::lock_guard guard(lock);
    errorPending.store(false, std::memory_order_relaxed);
    return error;
}

// The flag is set under the lock so that run() cannot miss it between its test and its wait. A
// second call finds no joinable thread and socketFd at -1, so the destructor may follow an
// explicit stop.
void Feed::stop() {
    {
        std::lock_guard guard(lock);
        stopping = true;
    }
    stopSignal.notify_all();
    if (thread.joinable()) thread.join();
    if (socketFd >= 0) close(socketFd);
    socketFd = -1;
}

}  // namespace remote
