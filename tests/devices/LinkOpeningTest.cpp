// How a daemon's client opens: a probe that fails is the operator's line and
// leaves no worker behind, and the link's notice is on the board before the
// owner hears of the change, both going down and coming back.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devices/hamlib/LineClient.hpp"
#include "devices/hamlib/RotctldUnit.hpp"
#include "support/CountScales.hpp"
#include "support/FakeDaemon.hpp"

namespace {

using namespace std::chrono_literals;
using devices::hamlib::DaemonAddress;
using devices::hamlib::LineClient;
using devices::hamlib::LinkOpening;
using testsupport::FakeAnswer;
using testsupport::FakeDaemon;

// The retry waits are short so that a lost link comes back well inside the 5 s the tests allow,
// while a connect or a reply still gets a whole second on a loaded machine.
devices::hamlib::LineTiming quick() {
    devices::hamlib::LineTiming t;
    t.connectMs = 1000;
    t.replyMs = 1000;
    t.retryMs = 20;
    t.retryMaxMs = 50;
    return t;
}

// The answer is the same whatever was asked: the command's name, its value, then RPRT 0 for
// success.
FakeAnswer frequency(const std::string&) {
    return {"get_freq:\nFrequency: 435150000\nRPRT 0\n"};
}

TEST(LinkOpening, FailedProbeIsTheOperatorsLineAndStartsNoWorker) {
    FakeDaemon daemon(frequency);
    LineClient client({"127.0.0.1", std::to_string(daemon.port)}, quick());
    LinkOpening how;
    // The daemon answers this question, so the expected error proves that the probe could already
    // talk over the client. Had the link not been up yet, "no answer" would come back instead.
    how.probe = [&client] {
        const auto answer = client.ask("f", "get_freq:");
        return answer ? std::string("the probe's own words") : std::string("no answer");
    };
    std::atomic<int> worked{0};
    std::string error;
    EXPECT_FALSE(client.open(
        how,
        [&](LineClient&) {
            ++worked;
            return 10;
        },
        {}, error));
    EXPECT_EQ(error, "the probe's own words");
    // A worker started by mistake needs a moment to run its step; a check made at once could pass
    // before its thread got going.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(worked.load(), 0);
    // The probe's "f" reaches the daemon as "+f", and nothing else may have been sent before or
    // after it.
    EXPECT_EQ(daemon.seen(), std::vector<std::string>{"+f"});
}

TEST(LinkOpening, RotatorWithoutAPositionIsOneClearLine) {
    // The daemon is reachable but refuses whatever it is asked, so the failure lies in the missing
    // position and not in the connection.
    FakeDaemon daemon([](const std::string&) { return FakeAnswer{"RPRT -1\n"}; });
    testsupport::DegreeScale scale;
    std::string error;
    const DaemonAddress where{"127.0.0.1", std::to_string(daemon.port)};
    EXPECT_EQ(devices::hamlib::RotctldUnit::open(where, scale, error), nullptr);
    EXPECT_EQ(error, "rotctld at " + where.text() + " does not report a position");
}

TEST(LinkOpening, LinkNoticeIsOnTheBoardBeforeTheOwnerHears) {
    FakeDaemon daemon(frequency);
    const DaemonAddress where{"127.0.0.1", std::to_string(daemon.port)};
    pc::DeviceNotices board;
    // What the board held when the owner was told of each change.
    std::promise<std::vector<pc::DeviceNotice>> downSeen;
    std::promise<std::vector<std::string>> upSeen;
    bool wentDown = false;  // worker only
    // Declared after the board, the promises and wentDown, so it is destroyed before them: its
    // callbacks hold references to all of these.
    LineClient client(where, quick());
    std::string error;
    ASSERT_TRUE(client.open(
        LinkOpening::toldOn("rigctld", where, board),
        [](LineClient& c) {
            c.ask("f", "get_freq:");
            return 20;
        },
        [&](bool up) {
            // The board is emptied inside the callback, so a notice posted only after the call
            // would be missing from the snapshot. An "up" before the first "down" is passed over.
            // A promise can be set once, so the test causes a single outage.
            if (!up && !wentDown) {
                wentDown = true;
                downSeen.set_value(board.take());
            } else if (up && wentDown) {
                wentDown = false;
                upSeen.set_value(board.takeGone());
            }
        },
        error))
        << error;

    auto down = downSeen.get_future();
    daemon.setBehaviour([](const std::string&) { return FakeAnswer{{}, 0, false, true}; });
    ASSERT_EQ(down.wait_for(5s), std::future_status::ready);
    const auto raised = down.get();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].kind, "rigctld link");
    EXPECT_EQ(raised[0].wording, pc::NoticeWording::NoAnswer);
    EXPECT_EQ(raised[0].subject, where.text());

    auto up = upSeen.get_future();
    daemon.setBehaviour(frequency);
    ASSERT_EQ(up.wait_for(5s), std::future_status::ready);
    // The withdrawal names the kind of the notice raised above, which is how the two are paired.
    EXPECT_EQ(up.get(), std::vector<std::string>{"rigctld link"});
    client.stop();
}

}  // namespace
