#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "RemoteViewFixture.hpp"
#include "base/Png.hpp"
#include "remote/StatusJson.hpp"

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

// The width and height of a PNG file's first image.
std::pair<unsigned, unsigned> pngSize(const std::string& png) {
    auto be32 = [&](std::size_t at) {
        unsigned v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png[at + i]);
        return v;
    };
    if (png.size() < 24 || png.substr(1, 3) != "PNG") return {0, 0};
    return {be32(16), be32(20)};
}

// During a test-mode pass of the ISS: the page in a desktop window and on a
// phone's screen, and its text as the browser built it from the snapshot and the
// pass list of the same moment.
TEST_F(RemoteViewTest, DashboardShowsThePassOnADesktopAndAPhone) {
    const std::string chromium = findChromium();
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
    const auto url = "http://127.0.0.1:" + std::to_string(port) + "/";
    writeStation({orbit_test::referenceRecord("ISS"), orbit_test::referenceRecord("AO-91")});
    testModeStartKeys(30);
    keys("e1\r");
    tracker({}).remoteView = &view;
    bool checked = false;
    frontEnd.steps.push_back(
        {[this](shell::Tracker& t) {
             // Up and in the list the worker made for this pass.
             if (!tracking(t) || t.satellite.look.elevationExact < 5) return false;
             const auto list = view.passList.json().get();
             if (!list) return false;
             // Made for a moment close enough that the worker does not make it
             // again while the tracker waits for the check.
             const auto j = nlohmann::json::parse(*list);
             const double now = view.snapshots.read().utc;
             return !j["track"].is_null() && j["track"]["satellite"] == "ISS" &&
                    remote::isoTime(now) > j["track"]["points"][0]["time"] &&
                    remote::isoTime(now - 300) < j["from"];
         },
         [&](pc::Machine& m) {
             const auto status = nlohmann::json::parse(client().Get("/status.json")->body);
             const auto passes = nlohmann::json::parse(client().Get("/passes.json")->body);
             ASSERT_TRUE(status["testMode"].get<bool>());
             int code = -1;
             for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{360, 740}}) {
                 const std::string size = std::to_string(width) + "x" + std::to_string(height);
                 // Kept beside the test program for a look.
                 const auto shot = std::filesystem::current_path() / ("dashboard-" + size + ".png");
                 std::filesystem::remove(shot);
                 runChromium(
                     chromium, dir / ("profile-" + size),
                     {"--window-size=" + std::to_string(width) + "," + std::to_string(height),
                      "--screenshot=" + shot.string(), url},
                     code);
                 EXPECT_EQ(code, 0);
                 std::ifstream in(shot, std::ios::binary);
                 const std::string png((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
                 EXPECT_EQ(pngSize(png),
                           std::pair(static_cast<unsigned>(width), static_cast<unsigned>(height)));
             }
             const auto dom = runChromium(chromium, dir / "profile-dom",
                                          {"--window-size=360,740", "--dump-dom", url}, code);
             EXPECT_EQ(code, 0);
             const auto has = [&](const std::string& text) {
                 EXPECT_NE(dom.find(text), std::string::npos) << text;
             };
             has("Satellite ISS");
             has(status["time"].get<std::string>().substr(11, 8) + " UTC");
             has(status["localTime"].get<std::string>().substr(11, 8) +
                 " station time (UTC+02:00)");
             has("Azimuth " + std::to_string(shown(status["azimuth"].get<double>())) +
                 "\u00b0, elevation " + std::to_string(shown(status["elevation"].get<double>())) +
                 "\u00b0");
             // The satellite's mark on the plot, and the track of its pass with
             // AOS and LOS as the list has them.
             has("id=\"sat\" r=\"4.5\" fill=\"#ff6\" stroke=\"#000\" visibility=\"visible\"");
             const auto& points = passes["track"]["points"];
             has("AOS " + points[0]["time"].get<std::string>().substr(11, 5));
             has("LOS " + points[points.size() - 1]["time"].get<std::string>().substr(11, 5));
             has("ISS: AOS " + points[0]["time"].get<std::string>().substr(11, 5) + " UTC");
             // Every pass not over yet is a row; the tracked ones marked.
             std::size_t rows = 0;
             for (const auto& p : passes["passes"])
                 if (p["los"] > status["time"]) ++rows;
             std::size_t shownRows = 0;
             for (auto at = dom.find("<tr class=\""); at != std::string::npos;
                  at = dom.find("<tr class=\"", at + 1))
                 ++shownRows;
             EXPECT_EQ(shownRows, rows);
             has("<tr class=\"tracked now\"><td>\u2605 ISS</td>");
             has("Next AOS: ");
             checked = true;
             m.keyboard.pushExtended(pc::scan::F10);
         }});
    EXPECT_EQ(run({}), 0);
    EXPECT_TRUE(checked);
}

}  // namespace
