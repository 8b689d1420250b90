// A CAT rig behind a real rigctld (its dummy rig): the receive and transmit
// VFOs, a rig that refuses split (a small fake daemon), the operator's dial turn,
// and a daemon that goes away.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "FakeDaemon.hpp"
#include "RigctldDaemon.hpp"
#include "platform/hamlib/RigctldCat.hpp"

namespace {

using namespace std::chrono_literals;
using testing_platform::RigctldDaemon;

using testing_platform::eventually;

// Takes all waiting notices but returns only the first, so a second call shows whether anything
// new has come since. Gives nullopt when there is none.
std::optional<std::string> takeNotice(platform::hamlib::RigctldCat& rig) {
    auto notices = rig.notices().take();
    if (notices.empty()) return std::nullopt;
    return notices.front().text;
}

class RigctldCatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(daemon.running()) << "rigctld did not start (package libhamlib-utils)";
        std::string error;
        rig = platform::hamlib::RigctldCat::open({"127.0.0.1", std::to_string(daemon.port)}, 10,
                                                 error);
        ASSERT_NE(rig, nullptr) << error;
    }
    std::string vfo(const char* command) { return daemon.ask(command); }

    RigctldDaemon daemon{testsupport::freeLoopbackPort()};
    // Declared after daemon so that it is destroyed first, while rigctld still runs.
    std::unique_ptr<platform::hamlib::RigctldCat> rig;
};

TEST_F(RigctldCatTest, SetsBothVfosInSplitAndSendsOnlyMovesAboveTheStep) {
    rig->tune(145800000, 437800000, 1);
    // The transmit side is waited for before the daemon is asked, so that the answers below are
    // not read half way through the change.
    ASSERT_TRUE(eventually([&] { return rig->acknowledgedTxHz() == 437800000; }));
    EXPECT_EQ(vfo("f\n"), "145800000");
    EXPECT_EQ(vfo("i\n"), "437800000");
    EXPECT_EQ(vfo("s\n"), "1");

    // 10 Hz is no move; the latest of a quick run of values wins.
    rig->tune(145800010, 437799990, 1);
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(vfo("f\n"), "145800000");
    // The last round gives 145800000 + 5000 and 437800000 - 15000. Steps in between may be
    // skipped, but these final values must arrive.
    for (int i = 1; i <= 50; ++i) rig->tune(145800000 + i * 100, 437800000 - i * 300, 1);
    ASSERT_TRUE(eventually([&] { return rig->acknowledgedRxHz() == 145805000; }));
    ASSERT_TRUE(eventually([&] { return rig->acknowledgedTxHz() == 437785000; }));
    EXPECT_EQ(vfo("f\n"), "145805000");
    EXPECT_EQ(vfo("i\n"), "437785000");

    // A satellite without an up-link takes the rig out of split.
    rig->tune(436795000, 0, 2);
    ASSERT_TRUE(eventually([&] { return vfo("s\n") == "0"; }));
    EXPECT_EQ(vfo("f\n"), "436795000");
    EXPECT_FALSE(takeNotice(*rig));
}

TEST_F(RigctldCatTest, ATurnedDialIsKeptAsAnOffsetUntilTheNextPass) {
    // The offsets are measured against these figures, so both sides must be set before the dials
    // are turned.
    rig->tune(145950000, 432125000, 1);
    ASSERT_TRUE(eventually([&] { return rig->acknowledgedTxHz() == 432125000; }));
    // The operator tunes across the transponder: both dials.
    EXPECT_EQ(vfo("F 145951500\n"), "RPRT 0");
    EXPECT_EQ(vfo("I 432123500\n"), "RPRT 0");
    // The receive dial went up 1500 Hz and the transmit dial down 1500 Hz; the offset given here
    // is that of the receive side.
    ASSERT_TRUE(eventually([&] { return rig->dialOffsetHz() == 1500; }));
    // The Doppler moves on; the turn moves with it.
    rig->tune(145949000, 432127000, 1);
    ASSERT_TRUE(eventually([&] { return vfo("f\n") == "145950500"; }));
    ASSERT_TRUE(eventually([&] { return vfo("i\n") == "432125500"; }));
    // A new pass starts from the computed figures again.
    rig->tune(145949000, 432127000, 2);
    ASSERT_TRUE(eventually([&] { return vfo("f\n") == "145949000"; }));
    ASSERT_TRUE(eventually([&] { return vfo("i\n") == "432127000"; }));
    EXPECT_EQ(rig->dialOffsetHz(), 0);
}

TEST_F(RigctldCatTest, ADaemonThatStopsIsToldOnceAndSetAgainWhenBack) {
    rig->tune(145800000, 0, 1);
    ASSERT_TRUE(eventually([&] { return rig->acknowledgedRxHz() == 145800000; }));
    // Tuning never waits for the network: a run of values ends while the daemon
    // answers nothing.
    daemon.freeze();
    auto values = std::async(std::launch::async, [&] {
        for (int i = 0; i < 1000; ++i) rig->tune(145800000 + i, 0, 1);
    });
    ASSERT_EQ(values.wait_for(60s), std::future_status::ready);
    daemon.stop();
    rig->tune(145801234, 0, 1);
    ASSERT_TRUE(eventually([&] { return takeNotice(*rig).has_value(); }, 8s));
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(takeNotice(*rig));  // once per outage
    ASSERT_TRUE(daemon.start());
    ASSERT_TRUE(eventually([&] { return vfo("f\n") == "145801234"; }, 8s));
}

// A daemon whose rig refuses split: "S" is answered with an error.
struct NoSplitDaemon {
    // Atomic because the daemon's handler writes it while the test polls it. It stands before
    // daemon so that it exists before the first command can come and until the daemon is gone.
    std::atomic<long> frequency{145000000};
    testing_platform::FakeDaemon daemon{
        [this](const std::string& line) -> testing_platform::FakeAnswer {
            // Answers take rigctld's extended form: the command's long name with its arguments,
            // then RPRT and a code. Any code but 0 is a failure.
            if (line.rfind("+S ", 0) == 0)
                return {"set_split_vfo: " + line.substr(3) + "\nRPRT -11\n"};
            if (line.rfind("+F ", 0) == 0) {
                frequency = std::stol(line.substr(3));
                return {"set_freq: " + line.substr(3) + "\nRPRT 0\n"};
            }
            if (line == "+f")
                return {"get_freq:\nFrequency: " + std::to_string(frequency.load()) + "\nRPRT 0\n"};
            // Whatever else is asked succeeds, so the refused split is the only fault the rig can
            // see.
            return {"RPRT 0\n"};
        }};
};

TEST(RigctldCatNoSplit, IsToldOnceAndTheReceiveSideStillFollows) {
    NoSplitDaemon fake;
    std::string error;
    auto rig = platform::hamlib::RigctldCat::open({"127.0.0.1", std::to_string(fake.daemon.port)},
                                                  10, error);
    ASSERT_NE(rig, nullptr) << error;
    rig->tune(145950000, 432125000, 1);
    std::optional<std::string> notice;
    ASSERT_TRUE(eventually([&] { return (notice = takeNotice(*rig)).has_value(); }));
    EXPECT_EQ(*notice, "rigctld 127.0.0.1:" + std::to_string(fake.daemon.port) +
                           " ei salli split-tilaa: vain Rx-taajuus ohjataan");
    for (int i = 1; i <= 5; ++i) {
        // The pass changes from 1 to 2 at the third round, so the counts below also show that a
        // new pass neither tries split again nor repeats the notice.
        rig->tune(145950000 + i * 1000, 432125000 - i * 1000, i < 3 ? 1 : 2);
        ASSERT_TRUE(eventually([&] { return fake.frequency == 145950000 + i * 1000; }));
    }
    EXPECT_FALSE(takeNotice(*rig));
    long splits = 0, transmits = 0;
    for (const auto& c : fake.daemon.seen()) {
        splits += c.rfind("+S", 0) == 0;
        // Both setting and reading the transmit frequency count: without split neither may be
        // sent.
        transmits += c.rfind("+I", 0) == 0 || c == "+i";
    }
    EXPECT_EQ(splits, 1);
    EXPECT_EQ(transmits, 0);
}

}  // namespace
