#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "remote/HttpRequest.hpp"
#include "remote/HttpView.hpp"
#include "support/WebAttack.hpp"

// The web view under clients that hold its sockets, and requests it must refuse.

namespace {

using namespace std::chrono_literals;
using testsupport::Attack;
using testsupport::WebAttacker;

class HttpViewUnderAttack : public ::testing::Test {
  protected:
    void SetUp() override {
        remote::Snapshot& s = snapshots.back();
        s.pass = 1;
        s.utc = 1516528800;
        snapshots.publish();
        std::string error;
        ASSERT_TRUE(view.start("127.0.0.1", 0, error)) << error;
        port = view.port();
    }

    // What a single request on a fresh connection answers, read raw.
    std::string exchange(const std::string& request) {
        const int s = testsupport::loopbackClient(port, "127.0.0.1");
        ::send(s, request.data(), request.size(), MSG_NOSIGNAL);
        std::string reply;
        char buffer[4096];
        pollfd p{s, POLLIN, 0};
        // The server closes after the answer; a keep-alive one is read until idle.
        while (::poll(&p, 1, 3000) > 0) {
            const auto n = ::recv(s, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            reply.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(s);
        return reply;
    }

    remote::SnapshotBuffer snapshots;
    remote::PictureExchange pictures;
    remote::HttpView view{snapshots, pictures};
    int port = 0;
};

struct AttackCase {
    std::string name;
    std::vector<std::pair<Attack, int>> sockets;
};

class HeldSockets : public HttpViewUnderAttack, public ::testing::WithParamInterface<AttackCase> {};

// Every attack is held for as long as the client's request takes: the figures
// come at once beside it.
TEST_P(HeldSockets, StatusIsServedWithinASecond) {
    std::vector<std::unique_ptr<WebAttacker>> attackers;
    for (const auto& [kind, count] : GetParam().sockets)
        attackers.push_back(std::make_unique<WebAttacker>(port, kind, count));
    // Let the drips get under way, as an attacker's would be by the time a viewer comes.
    std::this_thread::sleep_for(1500ms);
    for (int i = 0; i < 3; ++i) {
        const auto t = testsupport::timedGet(port, "/status.json", 5000ms);
        EXPECT_EQ(t.status, 200) << "request " << i;
        EXPECT_LT(t.took, 1000ms) << "request " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Attacks, HeldSockets,
                         ::testing::Values(AttackCase{"EightDrips", {{Attack::Drip, 8}}},
                                           AttackCase{"HundredIdle", {{Attack::Idle, 100}}},
                                           AttackCase{"HundredDrips", {{Attack::Drip, 100}}},
                                           AttackCase{"FourStreamsFourDrips",
                                                      {{Attack::Stream, 4}, {Attack::Drip, 4}}},
                                           AttackCase{"ThousandIdle", {{Attack::Idle, 1000}}}),
                         [](const auto& c) { return c.param.name; });

// A silent or dripping client is closed once its head is overdue, and one
// address gets no more than its share.
TEST_F(HttpViewUnderAttack, OverdueHeadsAreClosedAndExtraConnectionsRefused) {
    WebAttacker drips(port, Attack::Drip, 4);
    WebAttacker idle(port, Attack::Idle, remote::HttpView::maxConnectionsPerAddress + 10,
                     "127.0.0.3");
    // The idle ones beyond the share are closed at once, the rest at the deadline;
    // each is opened again by the attacker, so each attacker opened more than it holds.
    while (idle.openedSoFar() < 2 * (remote::HttpView::maxConnectionsPerAddress + 10) ||
           drips.openedSoFar() < 8)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(drips.waitAllClosed(remote::HttpView::headDeadline + 3000ms));
    EXPECT_TRUE(idle.waitAllClosed(remote::HttpView::headDeadline + 3000ms));
}

// Stopping does not wait for the clients: every socket is closed and the call
// returns within a second, whatever they hold.
TEST_F(HttpViewUnderAttack, StopClosesEveryClientAtOnce) {
    WebAttacker drips(port, Attack::Drip, 20);
    WebAttacker idle(port, Attack::Idle, 50, "127.0.0.3");
    WebAttacker streams(port, Attack::Stream, remote::HttpView::maxEventStreams, "127.0.0.4");
    std::this_thread::sleep_for(1500ms);
    const auto start = std::chrono::steady_clock::now();
    view.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
    EXPECT_TRUE(drips.waitAllClosed(2000ms));
    EXPECT_TRUE(idle.waitAllClosed(2000ms));
    EXPECT_TRUE(streams.waitAllClosed(2000ms));
}

struct Refusal {
    std::string name;
    std::string request;
    std::string status;  // the answer's status line
};

class Refusals : public HttpViewUnderAttack, public ::testing::WithParamInterface<Refusal> {};

// Each is answered and the connection closed at once: the exchange ends without
// the idle limit.
TEST_P(Refusals, AreAnsweredAndClosed) {
    const auto start = std::chrono::steady_clock::now();
    const std::string reply = exchange(GetParam().request);
    EXPECT_EQ(reply.substr(0, reply.find("\r\n")), GetParam().status) << reply;
    EXPECT_NE(reply.find("Connection: close\r\n"), std::string::npos) << reply;
    EXPECT_LT(std::chrono::steady_clock::now() - start, remote::HttpView::idleLimit);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Refusals,
    ::testing::Values(
        Refusal{"TlsHello", "\x16\x03\x01\x02\x05\x01", "HTTP/1.1 400 Bad Request"},
        Refusal{"NoVersion", "GET /\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        Refusal{"HeaderWithoutColon", "GET / HTTP/1.1\r\nHost\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        Refusal{"ChunkedBody", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
                "HTTP/1.1 400 Bad Request"},
        Refusal{"BodyTooLarge", "POST / HTTP/1.1\r\nContent-Length: 100000\r\n\r\n",
                "HTTP/1.1 413 Content Too Large"},
        Refusal{"TargetTooLong", "GET /" + std::string(5000, 'a') + " HTTP/1.1\r\n\r\n",
                "HTTP/1.1 414 URI Too Long"},
        Refusal{"TargetTooLongUnended", "GET /" + std::string(5000, 'a'),
                "HTTP/1.1 414 URI Too Long"},
        Refusal{"HeadTooLong", "GET / HTTP/1.1\r\nX: " + std::string(10000, 'a') + "\r\n\r\n",
                "HTTP/1.1 431 Request Header Fields Too Large"},
        Refusal{"HttpTwo", "GET / HTTP/2.0\r\n\r\n", "HTTP/1.1 505 HTTP Version Not Supported"}),
    [](const auto& c) { return c.param.name; });

// Requests sent back to back on one connection are answered in order; HEAD
// gets GET's head without the body.
TEST_F(HttpViewUnderAttack, PipelinedRequestsAreAnsweredInOrder) {
    const std::string reply = exchange(
        "GET /status.json HTTP/1.1\r\n\r\n"
        "HEAD /status.json HTTP/1.1\r\n\r\n"
        "POST /status.json HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcde"
        "GET /nothing HTTP/1.1\r\n\r\n"
        "GET / HTTP/1.1\r\nConnection: close\r\n\r\n");
    std::vector<std::string> statuses;
    std::vector<long> lengths;
    for (std::size_t at = reply.find("HTTP/1.1 "); at != std::string::npos;) {
        statuses.push_back(reply.substr(at + 9, 3));
        const auto length = reply.find("Content-Length: ", at);
        lengths.push_back(std::stol(reply.substr(length + 16)));
        const auto body = reply.find("\r\n\r\n", at) + 4;
        // A HEAD's length is the GET's, with no body after it.
        const bool head = statuses.size() == 2;
        at = reply.find("HTTP/1.1 ", head ? body : body + static_cast<std::size_t>(lengths.back()));
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{"200", "200", "404", "404", "200"})) << reply;
    ASSERT_EQ(lengths.size(), 5u);
    EXPECT_EQ(lengths[0], lengths[1]);
    EXPECT_NE(reply.find("<!DOCTYPE html>"), std::string::npos);
}

// The head's parse, case by case.
TEST(HttpRequest, ReadsWhatTheViewActsOn) {
    using O = remote::HttpRequest::Outcome;
    auto r = remote::parseHttpRequest("GET /screen.png?123 HTTP/1.1\r\nConnection: Close\r\n\r\n");
    EXPECT_EQ(r.outcome, O::Complete);
    EXPECT_EQ(r.path, "/screen.png");
    EXPECT_FALSE(r.keepAlive);
    r = remote::parseHttpRequest("GET / HTTP/1.0\r\n\r\n");
    EXPECT_FALSE(r.keepAlive);
    r = remote::parseHttpRequest("GET / HTTP/1.0\r\nconnection: keep-alive\r\n\r\n");
    EXPECT_TRUE(r.keepAlive);
    r = remote::parseHttpRequest("\r\nGET / HTTP/1.1\nHost: x\n\nGET");
    EXPECT_EQ(r.outcome, O::Complete);
    EXPECT_EQ(r.headLength, 26u);
    EXPECT_EQ(remote::parseHttpRequest("GET / HTTP/1.1\r\nHost: x\r\n").outcome, O::Incomplete);
    EXPECT_EQ(remote::parseHttpRequest("GE").outcome, O::Incomplete);
    r = remote::parseHttpRequest("POST / HTTP/1.1\r\nContent-Length: 12\r\n\r\n");
    EXPECT_EQ(r.bodyLength, 12u);
    r = remote::parseHttpRequest(
        "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n");
    EXPECT_EQ(r.status, 400);
    r = remote::parseHttpRequest("POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n");
    EXPECT_EQ(r.status, 400);
    r = remote::parseHttpRequest("GET / HTTP/1.1\r\n Folded: x\r\n\r\n");
    EXPECT_EQ(r.status, 400);
}

TEST(HttpView, AddressesAreWrittenAsInAUrl) {
    EXPECT_EQ(remote::hostAndPort("::", 8073), "[::]:8073");
    EXPECT_EQ(remote::hostAndPort("0.0.0.0", 8073), "0.0.0.0:8073");
}

}  // namespace
