// A CAT rig behind a real rigctld (its dummy rig): the receive and transmit
// VFOs, a rig that refuses split (a small fake daemon), the operator's dial turn,
// and a daemon that goes away.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/hamlib/RigctldCat.hpp"
#include "support/FakeDaemon.hpp"
#include "support/Poll.hpp"
#include "support/RigctldCatFixture.hpp"
#include "support/RigctldDaemon.hpp"

namespace {

using namespace std::chrono_literals;
using testsupport::RigctldDaemon;
using testsupport::within;

void post(devices::hamlib::RigctldCat& rig, std::int64_t rxHz, std::int64_t txHz,
          std::uint32_t pass, double rxHzPerS = 0, double txHzPerS = 0) {
    rig.tune({rxHz, txHz, rxHzPerS, txHzPerS, pass});
}

std::optional<pc::DeviceNotice> takeNotice(devices::hamlib::RigctldCat& rig) {
    auto notices = rig.notices().take();
    if (notices.empty()) return std::nullopt;
    return notices.front();
}

class RigctldCatTest : public testsupport::RigctldCatFixture<> {
  protected:
    std::string vfo(const char* command) { return daemon.ask(command); }
};

TEST_F(RigctldCatTest, SetsBothVfosInSplitAndSendsOnlyMovesAboveTheStep) {
    post(*rig, 145800000, 437800000, 1);
    ASSERT_TRUE(within(5s, [&] { return rig->acknowledgedTxHz() == 437800000; }));
    EXPECT_EQ(vfo("f\n"), "145800000");
    EXPECT_EQ(vfo("i\n"), "437800000");
    EXPECT_EQ(vfo("s\n"), "1");

    // 10 Hz is no move; the latest of a quick run of values wins.
    post(*rig, 145800010, 437799990, 1);
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(vfo("f\n"), "145800000");
    for (int i = 1; i <= 50; ++i) post(*rig, 145800000 + i * 100, 437800000 - i * 300, 1);
    ASSERT_TRUE(within(5s, [&] { return rig->acknowledgedRxHz() == 145805000; }));
    ASSERT_TRUE(within(5s, [&] { return rig->acknowledgedTxHz() == 437785000; }));
    EXPECT_EQ(vfo("f\n"), "145805000");
    EXPECT_EQ(vfo("i\n"), "437785000");

    // A satellite without an up-link takes the rig out of split.
    post(*rig, 436795000, 0, 2);
    ASSERT_TRUE(within(5s, [&] { return vfo("s\n") == "0" && vfo("f\n") == "436795000"; }));
    EXPECT_FALSE(takeNotice(*rig));
}

TEST_F(RigctldCatTest, ATurnedDialIsKeptAsAnOffsetUntilTheNextPass) {
    post(*rig, 145950000, 432125000, 1);
    ASSERT_TRUE(within(5s, [&] { return rig->acknowledgedTxHz() == 432125000; }));
    // The operator tunes across the transponder: both dials.
    EXPECT_EQ(vfo("F 145951500\n"), "RPRT 0");
    EXPECT_EQ(vfo("I 432123500\n"), "RPRT 0");
    ASSERT_TRUE(within(5s, [&] { return rig->dialOffsetHz(1) == 1500; }));
    // The Doppler moves on; the turn moves with it.
    post(*rig, 145949000, 432127000, 1);
    ASSERT_TRUE(within(5s, [&] { return vfo("f\n") == "145950500"; }));
    ASSERT_TRUE(within(5s, [&] { return vfo("i\n") == "432125500"; }));
    // A new pass starts from the computed figures again.
    post(*rig, 145949000, 432127000, 2);
    ASSERT_TRUE(within(5s, [&] { return vfo("f\n") == "145949000"; }));
    ASSERT_TRUE(within(5s, [&] { return vfo("i\n") == "432127000"; }));
    EXPECT_EQ(rig->dialOffsetHz(2), 0);
}

TEST_F(RigctldCatTest, ADaemonThatStopsIsToldOnceAndSetAgainWhenBack) {
    post(*rig, 145800000, 0, 1);
    ASSERT_TRUE(within(5s, [&] { return rig->acknowledgedRxHz() == 145800000; }));
    // Tuning never waits for the network: a run of values ends while the daemon
    // answers nothing.
    daemon.freeze();
    auto values = std::async(std::launch::async, [&] {
        for (int i = 0; i < 1000; ++i) post(*rig, 145800000 + i, 0, 1);
    });
    ASSERT_EQ(values.wait_for(60s), std::future_status::ready);
    daemon.stop();
    post(*rig, 145801234, 0, 1);
    ASSERT_TRUE(within(8s, [&] { return takeNotice(*rig).has_value(); }));
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(takeNotice(*rig));  // once per outage
    ASSERT_TRUE(daemon.start());
    ASSERT_TRUE(within(8s, [&] { return vfo("f\n") == "145801234"; }));
}

// A daemon whose rig refuses split: "S" is answered with an error.
struct NoSplitDaemon {
    std::atomic<long> frequency{145000000};
    testsupport::FakeDaemon daemon{[this](const std::string& line) -> testsupport::FakeAnswer {
        if (line.rfind("+S ", 0) == 0) return {"set_split_vfo: " + line.substr(3) + "\nRPRT -11\n"};
        if (line.rfind("+F ", 0) == 0) {
            frequency = std::stol(line.substr(3));
            return {"set_freq: " + line.substr(3) + "\nRPRT 0\n"};
        }
        if (line == "+f")
            return {"get_freq:\nFrequency: " + std::to_string(frequency.load()) + "\nRPRT 0\n"};
        return {"RPRT 0\n"};
    }};
};

TEST(RigctldCatNoSplit, IsToldOnceAndTheReceiveSideStillFollows) {
    NoSplitDaemon fake;
    std::string error;
    auto rig = devices::hamlib::RigctldCat::open({"127.0.0.1", std::to_string(fake.daemon.port)},
                                                 {}, error);
    ASSERT_NE(rig, nullptr) << error;
    post(*rig, 145950000, 432125000, 1);
    std::optional<pc::DeviceNotice> notice;
    ASSERT_TRUE(within(5s, [&] { return (notice = takeNotice(*rig)).has_value(); }));
    EXPECT_EQ(notice->wording, pc::NoticeWording::NoSplit);
    EXPECT_EQ(notice->subject, "127.0.0.1:" + std::to_string(fake.daemon.port));
    for (int i = 1; i <= 5; ++i) {
        post(*rig, 145950000 + i * 1000, 432125000 - i * 1000, i < 3 ? 1 : 2);
        ASSERT_TRUE(within(5s, [&] { return fake.frequency == 145950000 + i * 1000; }));
    }
    EXPECT_FALSE(takeNotice(*rig));
    long splits = 0, transmits = 0;
    for (const auto& c : fake.daemon.seen()) {
        splits += c.rfind("+S", 0) == 0;
        transmits += c.rfind("+I", 0) == 0 || c == "+i";
    }
    EXPECT_EQ(splits, 1);
    EXPECT_EQ(transmits, 0);
}

}  // namespace

namespace {

// The frequency sent is the one for the moment the rig has it: the post carried
// on by its rate to the moment of sending (at most maxAheadMs) and by the lead.
struct LeadCase {
    const char* name;
    int leadMs;
};

class RigLead : public ::testing::TestWithParam<LeadCase> {};

TEST_P(RigLead, TheRigGetsThePostCarriedToItsOwnMoment) {
    RigctldDaemon daemon{testsupport::freeLoopbackPort()};
    ASSERT_TRUE(daemon.running());
    devices::hamlib::CatPacing pacing;
    pacing.leadMs = GetParam().leadMs;
    std::string error;
    auto rig = devices::hamlib::RigctldCat::open({"127.0.0.1", std::to_string(daemon.port)}, pacing,
                                                 error);
    ASSERT_NE(rig, nullptr) << error;
    // 1 kHz a second either way: each millisecond ahead is a hertz.
    post(*rig, 145900000, 435850000, 1, 1000, -1000);
    ASSERT_TRUE(within(5s, [&] { return rig->acknowledgedTxHz() > 0; }));
    const std::int64_t lead = GetParam().leadMs;
    const std::int64_t most = lead + devices::hamlib::RigctldCat::maxAheadMs + 1;
    const std::int64_t rx = rig->acknowledgedRxHz() - 145900000;
    const std::int64_t tx = 435850000 - rig->acknowledgedTxHz();
    EXPECT_GE(rx, lead);
    EXPECT_LE(rx, most);
    EXPECT_GE(tx, lead);
    EXPECT_LE(tx, most);
}

INSTANTIATE_TEST_SUITE_P(Leads, RigLead,
                         ::testing::Values(LeadCase{"None", 0}, LeadCase{"SlowRadio", 300}),
                         [](const auto& p) { return std::string(p.param.name); });

// A split rig behind a daemon of our own that answers as rigctld does, or, told
// so, with garbage: with an RPRT no daemon writes, or with no end at all.
enum class Garbage { None, OddReplies, NoEnd };

struct SplitRig {
    std::atomic<Garbage> garbage{Garbage::None};
    std::atomic<long long> rx{0}, tx{0};
    std::atomic<int> split{0};
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> received;
    int delayMs = 0;
    testsupport::FakeDaemon daemon{[this](const std::string& line) -> testsupport::FakeAnswer {
        {
            std::lock_guard lock(mutex);
            received.push_back(std::chrono::steady_clock::now());
        }
        switch (garbage.load()) {
            case Garbage::OddReplies:
                return {"\x7f\x01#%&garbage&%#\nRPRT ?\n"};
            case Garbage::NoEnd:
                return {"#%&garbage&%#\n"};
            case Garbage::None:
                break;
        }
        const std::string arg = line.size() > 3 ? line.substr(3) : "";
        if (line == "+S 1 VFOB" || line == "+S 0 VFOA") {
            split = line == "+S 1 VFOB";
            return {"set_split_vfo: " + arg + "\nRPRT 0\n", delayMs};
        }
        if (line.rfind("+F ", 0) == 0) {
            rx = std::stoll(arg);
            return {"set_freq: " + arg + "\nRPRT 0\n", delayMs};
        }
        if (line.rfind("+I ", 0) == 0) {
            tx = std::stoll(arg);
            return {"set_split_freq: " + arg + "\nRPRT 0\n", delayMs};
        }
        if (line == "+f")
            return {"get_freq:\nFrequency: " + std::to_string(rx.load()) + "\nRPRT 0\n", delayMs};
        if (line == "+i")
            return {"get_split_freq:\nTX Frequency: " + std::to_string(tx.load()) + "\nRPRT 0\n",
                    delayMs};
        return {"RPRT -4\n"};
    }};
    std::vector<std::chrono::steady_clock::time_point> times() {
        std::lock_guard lock(mutex);
        return received;
    }
};

devices::hamlib::LineTiming quickLine() {
    devices::hamlib::LineTiming t;
    t.replyMs = 1000;
    t.retryMs = 200;
    t.retryMaxMs = 1000;
    return t;
}

class GarbageThenWell : public ::testing::TestWithParam<Garbage> {};

TEST_P(GarbageThenWell, IsNoRefusalAndTheRigIsSetUpWholeAgain) {
    SplitRig fake;
    fake.garbage = GetParam();
    std::string error;
    auto rig = devices::hamlib::RigctldCat::open({"127.0.0.1", std::to_string(fake.daemon.port)},
                                                 {}, error, quickLine());
    ASSERT_NE(rig, nullptr) << error;
    post(*rig, 435850000, 145950000, 1);
    // Garbage for the split and more: a few replies, or a few links lost to it.
    ASSERT_TRUE(within(20s, [&] {
        return fake.daemon.count("+S 1 VFOB") >= 3 ||
               (GetParam() == Garbage::NoEnd && fake.daemon.connections >= 3);
    }));
    std::vector<pc::DeviceNotice> shown = rig->notices().take();
    ASSERT_FALSE(shown.empty());
    fake.garbage = Garbage::None;
    // Split set again and the up-link tuned within a few seconds.
    ASSERT_TRUE(within(5s, [&] { return fake.split == 1 && fake.tx == 145950000; }));
    EXPECT_EQ(fake.rx, 435850000);
    // Every notice of the fault gone once the daemon answers well; none said
    // the rig refuses split.
    std::vector<std::string> gone;
    ASSERT_TRUE(within(5s, [&] {
        for (auto& kind : rig->notices().takeGone()) gone.push_back(kind);
        for (auto& n : rig->notices().take()) shown.push_back(n);
        return gone.size() == shown.size();
    }));
    for (const auto& n : shown) EXPECT_EQ(n.text.find("split"), std::string::npos) << n.text;
}

INSTANTIATE_TEST_SUITE_P(Kinds, GarbageThenWell,
                         ::testing::Values(Garbage::OddReplies, Garbage::NoEnd), [](const auto& p) {
                             return p.param == Garbage::OddReplies ? "OddReplies" : "NoEnd";
                         });

// One command pending at a time, and no sooner than the interval after the last.
struct PacingCase {
    const char* name;
    int replyDelayMs;
    int intervalMs;
    int leastGapMs;
};

class RigPacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(RigPacing, CommandsComeOneAtATimeAndTheIntervalApart) {
    const auto& c = GetParam();
    SplitRig fake;
    fake.delayMs = c.replyDelayMs;
    devices::hamlib::CatPacing pacing;
    pacing.intervalMs = c.intervalMs;
    pacing.stepHz = 0;
    std::string error;
    auto rig = devices::hamlib::RigctldCat::open({"127.0.0.1", std::to_string(fake.daemon.port)},
                                                 pacing, error);
    ASSERT_NE(rig, nullptr) << error;
    // Always moving: every tick has a command to send.
    post(*rig, 435850000, 145950000, 1, 5000, -5000);
    ASSERT_TRUE(within(10s, [&] { return fake.times().size() >= 10; }));
    const auto t = fake.times();
    for (std::size_t i = 1; i < t.size(); ++i)
        EXPECT_GE(t[i] - t[i - 1], std::chrono::milliseconds(c.leastGapMs) - 1ms) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, RigPacing,
                         ::testing::Values(PacingCase{"SlowReplies", 150, 20, 150},
                                           PacingCase{"Interval", 0, 200, 200}),
                         [](const auto& p) { return std::string(p.param.name); });

// Across a linear transponder a turn of the receive dial moves the transmit
// side with it (the other way when the passband inverts): the operator stays
// on their own signal. A single pair of frequencies keeps its up-link.
struct FollowCase {
    const char* name;
    int txPerRxTurn;
};

class PassbandFollowed : public ::testing::TestWithParam<FollowCase> {};

TEST_P(PassbandFollowed, TheTransmitSideMovesWithTheReceiveDialWithinAFewCommands) {
    SplitRig fake;
    std::string error;
    auto rig = devices::hamlib::RigctldCat::open({"127.0.0.1", std::to_string(fake.daemon.port)},
                                                 {}, error);
    ASSERT_NE(rig, nullptr) << error;
    devices::CatTarget t{145950000, 432125000, 0, 0, 1, GetParam().txPerRxTurn};
    rig->tune(t);
    ASSERT_TRUE(within(5s, [&] { return rig->acknowledgedTxHz() == 432125000; }));
    const int before = static_cast<int>(fake.daemon.seen().size());
    fake.rx = 145951000;  // the operator's dial: +1 kHz
    const long long want = 432125000 + 1000LL * GetParam().txPerRxTurn;
    ASSERT_TRUE(within(5s, [&] { return rig->dialOffsetHz(1) == 1000; }));
    if (GetParam().txPerRxTurn != 0) {
        ASSERT_TRUE(within(5s, [&] { return fake.tx == want; }));
        // The dial read at every few commands, the up-link sent right after it.
        const auto seen = fake.daemon.seen();
        std::size_t sentAt = seen.size();
        for (std::size_t i = static_cast<std::size_t>(before); i < seen.size(); ++i)
            if (seen[i] == "+I " + std::to_string(want)) sentAt = i;
        EXPECT_LE(sentAt - static_cast<std::size_t>(before),
                  static_cast<std::size_t>(devices::hamlib::RigctldCat::followReadCommands + 2));
    } else {
        ASSERT_TRUE(within(5s, [&] { return fake.daemon.count("+i") >= 2; }));
        EXPECT_EQ(fake.tx, 432125000);
    }
    // The Doppler moves on, the turn rides on both sides.
    t.rxHz -= 500;
    t.txHz += 500;
    rig->tune(t);
    ASSERT_TRUE(within(5s, [&] { return fake.rx == 145950500 && fake.tx == want + 500; }));
}

INSTANTIATE_TEST_SUITE_P(Passbands, PassbandFollowed,
                         ::testing::Values(FollowCase{"Inverting", -1}, FollowCase{"Linear", 1},
                                           FollowCase{"SinglePair", 0}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
