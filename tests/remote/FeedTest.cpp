#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "RemoteViewFixture.hpp"
#include "support/Loopback.hpp"

namespace {

using testing_remote::RemoteViewTest;

// A UDP listener of the test on 127.0.0.1 at a free port.
struct Listener {
    Listener() { fd = testsupport::loopbackSocket(SOCK_DGRAM, port); }
    ~Listener() { close(fd); }
    // One datagram, or empty after the wait.
    std::string receive(int waitMs) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, waitMs) != 1) return {};
        char buffer[65536];
        const auto n = recv(fd, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }
    int fd = -1;
    int port = 0;
};

TEST_F(RemoteViewTest, FeedSendsTheSnapshotOnceASecond) {
    Listener listener;
    std::string error;
    ASSERT_TRUE(view.startFeed({"127.0.0.1", listener.port}, error)) << error;
    atPass(3, [&](shell::Tracker&) {
        auto res = client().Get("/status.json");
        ASSERT_TRUE(res);
        const auto status = nlohmann::json::parse(res->body);
        // The first datagram may be of an earlier pass; the ones after it are of
        // this one, which stands while the check runs.
        listener.receive(1500);
        const auto first = listener.receive(1500);
        const auto t0 = std::chrono::steady_clock::now();
        const auto second = listener.receive(1500);
        const auto gap = std::chrono::steady_clock::now() - t0;
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(second.empty());
        EXPECT_EQ(first.back(), '\n');
        EXPECT_EQ(first.find('\n'), first.size() - 1);  // one line
        for (const auto& datagram : {first, second}) {
            const auto j = nlohmann::json::parse(datagram);
            EXPECT_EQ(j["satellite"], status["satellite"]);
            EXPECT_EQ(j["azimuth"], status["azimuth"]);
            EXPECT_EQ(j["pass"], status["pass"]);
            EXPECT_FALSE(j.contains("screen"));
        }
        EXPECT_GT(gap, std::chrono::milliseconds(700));
    });
}

}  // namespace
