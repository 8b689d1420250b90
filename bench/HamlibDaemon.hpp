#pragma once
// A Debian Hamlib daemon (rotctld or rigctld) with its dummy device on
// 127.0.0.1 at a free port, for the benchmarks that follow a pass through one;
// stopped by its PID.

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/Loopback.hpp"

extern char** environ;

namespace bench {

class HamlibDaemon {
  public:
    explicit HamlibDaemon(const char* program)
        : port(std::to_string(testsupport::freeLoopbackPort())) {
        std::vector<std::string> args = {program, "-m", "1", "-T", "127.0.0.1", "-t", port};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid, program, nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
    }
    ~HamlibDaemon() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    HamlibDaemon(const HamlibDaemon&) = delete;
    HamlibDaemon& operator=(const HamlibDaemon&) = delete;
    bool started() const { return pid > 0; }

    const std::string port;

  private:
    pid_t pid = -1;
};

}  // namespace bench
