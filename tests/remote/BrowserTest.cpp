/*
 * Opens the served page in a real headless chromium and checks that the satellite and its azimuth
 * reach the rendered document and that a screenshot has real content. The browser is looked up on
 * PATH and run as a child process whose output comes back through a pipe. It runs twice, each time
 * with a profile directory of its own; without chromium the test is skipped.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RemoteViewFixture.hpp"
#include "platform/PngWriter.hpp"

namespace {

using testing_remote::RemoteViewTest;

// chromium on PATH, or empty.
std::string findChromium() {
    const char* path = std::getenv("PATH");
    // An unset PATH comes back as null, which a string must not be built from; it counts as an
    // empty list.
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const auto candidate = std::filesystem::path(dir) / "chromium";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// Runs chromium headless with a fresh profile and nothing but the page's own
// address to talk to; its standard output, with the exit code in code.
std::string runChromium(const std::string& chromium, const std::filesystem::path& profile,
                        std::vector<std::string> args, int& code) {
    std::vector<std::string> argv = {chromium,
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile.string()};
    // Chromium refuses to start as root while its sandbox is on.
    if (::geteuid() == 0) argv.push_back("--no-sandbox");
    argv.insert(argv.end(), args.begin(), args.end());
    // Made before the fork: the server's threads may hold the allocator's lock.
    std::vector<char*> c;
    // The pointers lead into argv's own strings, so argv must not change from here on; that is why
    // args went in first.
    for (auto& a : argv) c.push_back(a.data());
    c.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return {};
    // Between fork and exec the child makes plain system calls only. If exec fails it leaves with
    // 127, as a shell does for a command not found.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execv(c[0], c.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    // Read to the end before waiting: a child blocked on a full pipe would never exit. The end
    // comes only because the parent has closed its own write end above.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A browser killed by a signal has no exit code and gives -1.
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return text;
}

TEST_F(RemoteViewTest, ChromiumShowsTheSatelliteAndItsAzimuth) {
    const std::string chromium = findChromium();
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
    const auto url = "http://127.0.0.1:" + std::to_string(port) + "/";
    atPass(3, [&](shell::Tracker& t) {
        const auto azimuth =
            "Azimuth " + std::to_string(shown(t.satellite.look.azimuthRad * 57.295779)) + "\u00b0";
        // Stays -1 if the pipe cannot be made, so that failure is not taken for success.
        int code = -1;
        const auto dom = runChromium(chromium, dir / "profile-dom", {"--dump-dom", url}, code);
        EXPECT_EQ(code, 0);
        EXPECT_NE(dom.find("Satellite ISS"), std::string::npos) << dom;
        EXPECT_NE(dom.find(azimuth), std::string::npos) << dom;

        const auto shot = dir / "page.png";
        runChromium(chromium, dir / "profile-shot",
                    {"--window-size=1024,640", "--screenshot=" + shot.string(), url}, code);
        EXPECT_EQ(code, 0);
        std::ifstream in(shot, std::ios::binary);
        std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // Far more than a blank page: the screen picture and the figures are on it.
        EXPECT_GT(png.size(), 20000u);
    });
}

}  // namespace
