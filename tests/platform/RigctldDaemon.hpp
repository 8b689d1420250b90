#pragma once
// Debian's real rigctld with its dummy rig (-m 1) on 127.0.0.1 at a free port,
// started and stopped by its PID, and a small client to read the rig back.

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/Loopback.hpp"

extern char** environ;

namespace testing_platform {

// Polls done until it holds or the real-time limit has passed.
template <typename Condition>
bool eventually(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// One command on a fresh connection, its first answer line; empty on failure.
inline std::string askRigOnce(int port, const std::string& command) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    std::string answer;
    timeval tv{2, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::send(s, command.data(), command.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(command.size())) {
        char c = 0;
        while (::recv(s, &c, 1, 0) == 1 && c != '\n') answer += c;
    }
    ::close(s);
    return answer;
}

// rigctld now and then resets a fresh connection that comes while it serves
// another client: asked again then.
inline std::string askRig(int port, const std::string& command) {
    std::string answer;
    for (int i = 0; i < 3 && answer.empty(); ++i) answer = askRigOnce(port, command);
    return answer;
}

class RigctldDaemon {
  public:
    explicit RigctldDaemon(int listenPort) : port(listenPort) { start(); }
    ~RigctldDaemon() { stop(); }
    RigctldDaemon(const RigctldDaemon&) = delete;
    RigctldDaemon& operator=(const RigctldDaemon&) = delete;

    // True once it answers.
    bool start() {
        const std::string portText = std::to_string(port);
        const char* argv[] = {"rigctld",        "-m",   "1", "-T", "127.0.0.1", "-t",
                              portText.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int rc =
            ::posix_spawnp(&pid, "rigctld", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid = -1;
            return false;
        }
        for (int i = 0; i < 100; ++i) {
            if (!askRig(port, "f\n").empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    bool running() const { return pid > 0; }

    int port;
    pid_t pid = -1;
};

}  // namespace testing_platform
