/*
 * Checks how the command line turns into web view and feed addresses, and how the web server
 * behaves at its socket. The parser tests run argument lists through parseOptions and compare the
 * stored strings or the error text. The server tests start StationView on loopback and ask it
 * which port it got, so they need no fixed port.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "remote/StationView.hpp"
#include "shell/Options.hpp"

namespace {

// A bare --http takes the default address when it comes last or another option follows. Otherwise
// the next word is taken as its value, so a parameter can follow --http only behind an address.
TEST(RemoteOptions, WebViewAndFeedOnTheCommandLine) {
    const struct {
        std::vector<std::string> args;
        const char* http;
        const char* feed;
        std::vector<std::string> parameters;
    } cases[] = {
        {{}, "", "", {}},
        {{"--http"}, "127.0.0.1:8073", "", {}},
        {{"s", "--http"}, "127.0.0.1:8073", "", {"s"}},
        {{"--http", "--dir", "."}, "127.0.0.1:8073", "", {}},
        {{"--http", "127.0.0.1:9000", "s"}, "127.0.0.1:9000", "", {"s"}},
        {{"--http=8080", "s"}, "8080", "", {"s"}},
        {{"--feed", "udp:127.0.0.1:5000"}, "", "udp:127.0.0.1:5000", {}},
        {{"--feed=udp:[::1]:5000", "--http=[::1]:8073"}, "[::1]:8073", "udp:[::1]:5000", {}},
    };
    for (const auto& c : cases) {
        shell::Options o;
        std::string error;
        ASSERT_TRUE(shell::parseOptions(c.args, o, error)) << error;
        EXPECT_EQ(o.http, c.http);
        EXPECT_EQ(o.feed, c.feed);
        EXPECT_EQ(o.parameters, c.parameters);
    }
}

// The feed has no default address, so --feed alone is refused, unlike --http. Port 0 is refused
// here although startHttp accepts it.
TEST(RemoteOptions, MalformedAddressesAreRefusedByName) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--http", "localhost"}, "wants ADDR:PORT or PORT, not \"localhost\""},
        {{"--http=127.0.0.1:0"}, "wants ADDR:PORT or PORT"},
        {{"--feed", "127.0.0.1:5000"}, "wants udp:HOST:PORT, not \"127.0.0.1:5000\""},
        {{"--feed"}, "--feed"},
    };
    for (const auto& c : cases) {
        shell::Options o;
        std::string error;
        EXPECT_FALSE(shell::parseOptions(c.args, o, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// Port 0 lets the system pick a free port; first then holds it while second tries the same one.
TEST(WebViewServer, APortInUseIsAnError) {
    remote::StationView first;
    remote::StationView second;
    std::string error;
    std::string warning;
    ASSERT_TRUE(first.startHttp({"127.0.0.1", 0}, error, warning)) << error;
    EXPECT_FALSE(second.startHttp({"127.0.0.1", first.httpPort()}, error, warning));
    EXPECT_EQ(error, "cannot serve the web view on 127.0.0.1:" + std::to_string(first.httpPort()));
    EXPECT_FALSE(second.running());
    EXPECT_EQ(warning, "");
}

TEST(WebViewServer, AnIdleConnectionIsClosed) {
    remote::StationView view;
    std::string error;
    std::string warning;
    ASSERT_TRUE(view.startHttp({"127.0.0.1", 0}, error, warning)) << error;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(view.httpPort()));
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // Nothing sent: the server gives up on the connection by itself.
    const auto start = std::chrono::steady_clock::now();
    pollfd p{fd, POLLIN, 0};
    // poll also reports the server's close as readable. The 15 s limit keeps the test from
    // hanging; the tighter 10 s limit is checked below.
    ASSERT_EQ(poll(&p, 1, 15000), 1);
    char byte = 0;
    // Zero means an orderly close with no byte sent before it.
    EXPECT_EQ(recv(fd, &byte, 1, 0), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    close(fd);
}

}  // namespace
