#pragma once
// Sockets of the tests and benchmarks, on 127.0.0.1 only.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace testsupport {

// A socket of the type (SOCK_STREAM, SOCK_DGRAM, with flags) bound to 127.0.0.1
// at a port the kernel picks, which port receives.
inline int loopbackSocket(int type, int& port) {
    const int s = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return s;
}

// A TCP port free on 127.0.0.1 now, for a daemon to listen on.
inline int freeLoopbackPort() {
    int port = 0;
    ::close(loopbackSocket(SOCK_STREAM, port));
    return port;
}

// A TCP connection to 127.0.0.1 at port; -1 when nothing listens there.
inline int loopbackConnection(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    ::close(s);
    return -1;
}

}  // namespace testsupport
