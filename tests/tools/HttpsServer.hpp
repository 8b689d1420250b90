#pragma once
// The tests' own HTTPS server (https-server.py) on 127.0.0.1 at a free port, with
// a certificate made for it; started and stopped by its PID. While it runs, the
// tool trusts that certificate, and only it, through its test CA variable.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "Download.hpp"
#include "support/StationDir.hpp"

extern char** environ;

namespace tooltest {

class HttpsServer {
  public:
    HttpsServer() {
        std::filesystem::create_directories(files());
        const std::string script = testsupport::sourcePath("tests/tools/https-server.py").string();
        const std::string root = dir.path().string();
        const char* argv[] = {"python3", script.c_str(), root.c_str(), nullptr};
        if (::posix_spawnp(&pid, "python3", nullptr, nullptr, const_cast<char**>(argv), environ) !=
            0)
            pid = -1;
        for (int i = 0; pid > 0 && i < 200 && !std::filesystem::exists(dir.path() / "port"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        port = std::atoi(testsupport::readFile(dir.path() / "port").c_str());
        ::setenv(tool::testCaVariable, (dir.path() / "cert.pem").c_str(), 1);
    }
    ~HttpsServer() {
        ::unsetenv(tool::testCaVariable);
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    bool running() const { return port > 0; }
    std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port) + "/" + path;
    }
    // What it serves: a file here is at url(its name).
    std::filesystem::path files() const { return dir.path() / "files"; }
    // One line a request: the path and the If-None-Match it sent ("-" for none).
    std::string requests() const { return testsupport::readFile(dir.path() / "requests.log"); }

  private:
    testsupport::StationDir dir{"https"};
    pid_t pid = -1;
    int port = 0;
};

}  // namespace tooltest
