#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remote/StationView.hpp"
#include "shell/Options.hpp"

namespace {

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

TEST(RemoteOptions, APortInUseIsAnError) {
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

}  // namespace
