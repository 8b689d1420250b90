#pragma once
// Debian's real rigctld with its dummy rig (-m 1) on 127.0.0.1 at a free port,
// started and stopped by its PID, and the test's own link to it to read the rig
// back. rigctld 4.5 closes a client's descriptor twice when the client leaves,
// so a connection it accepts at that moment is cut: the test's link is opened
// before the client under test connects and held until the daemon stops, and
// no connection of the test ever comes or goes beside the one under test.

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

namespace testsupport {

class RigctldDaemon {
  public:
    explicit RigctldDaemon(int listenPort) : port(listenPort) { start(); }
    ~RigctldDaemon() { stop(); }
    RigctldDaemon(const RigctldDaemon&) = delete;
    RigctldDaemon& operator=(const RigctldDaemon&) = delete;

    // True once it answers on the test's link.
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
        for (int i = 0; i < 100 && link < 0; ++i) {
            link = testsupport::loopbackConnection(port);
            if (link < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (link >= 0) {
            timeval tv{5, 0};
            ::setsockopt(link, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        }
        return !ask("f").empty();
    }
    void stop() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
        if (link >= 0) ::close(link);
        link = -1;
        inbox.clear();
    }

    // One command ("f", "F 145800000"; a line end is dropped) in the extended
    // protocol over the test's link: the first value of the reply ("145800000"
    // for "f", "1" for "s"), or its "RPRT n" line when it has none; empty when the
    // daemon does not answer.
    std::string ask(std::string command) {
        while (!command.empty() && command.back() == '\n') command.pop_back();
        const std::string line = "+" + command + "\n";
        if (link < 0 || ::send(link, line.data(), line.size(), MSG_NOSIGNAL) !=
                            static_cast<ssize_t>(line.size()))
            return "";
        // The command's header line, its "Name: value" lines, then the RPRT line.
        std::string header, value, l;
        if (!readLine(header)) return "";
        while (readLine(l)) {
            if (l.rfind("RPRT ", 0) == 0) return value.empty() ? l : value;
            if (const auto colon = l.find(": "); value.empty() && colon != std::string::npos)
                value = l.substr(colon + 2);
        }
        return "";
    }
    // The daemon stops answering and keeps every link open, as a hung one does.
    void freeze() {
        if (pid > 0) ::kill(pid, SIGSTOP);
    }
    bool running() const { return pid > 0; }

    int port;
    pid_t pid = -1;

  private:
    bool readLine(std::string& out) {
        for (;;) {
            if (const auto nl = inbox.find('\n'); nl != std::string::npos) {
                out = inbox.substr(0, nl);
                inbox.erase(0, nl + 1);
                return true;
            }
            char buf[512];
            const ssize_t n = ::recv(link, buf, sizeof buf, 0);
            if (n <= 0) return false;
            inbox.append(buf, static_cast<std::size_t>(n));
        }
    }

    int link = -1;
    std::string inbox;
};

}  // namespace testsupport
