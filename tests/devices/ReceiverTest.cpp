// Receivers on the parallel port's tuning pins: the simulated one and the one in
// front of a real rigctld.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sstream>
#include <thread>

#include "devices/hamlib/RigctldReceiver.hpp"
#include "devices/sim/SimReceiver.hpp"
#include "pc/ParallelPort.hpp"
#include "support/Poll.hpp"
#include "support/RigctldDaemon.hpp"

namespace {

using namespace std::chrono_literals;
using testsupport::RigctldDaemon;
using testsupport::within;

// Control writes as a pulse burst gives them: n pulses of value, each back to 4.
void burst(pc::PortBus& bus, std::uint8_t value, int n) {
    // Bit 1 drives pin 14 inverted and bit 2 drives pin 16 directly. Writing 6 pulls pin 14 low,
    // writing 0 pulls pin 16 low, and 4 sets both high again, so each round makes one new falling
    // edge.
    for (int i = 0; i < n; ++i) {
        bus.out8(0x37A, value);
        bus.out8(0x37A, 4);
    }
}

TEST(SimReceiver, FallingEdgesOfPins14And16MoveTheDial) {
    pc::UnconnectedLines lines;
    pc::ParallelPort port(0x378, lines);
    pc::PortBus bus;
    port.attachTo(bus);
    devices::sim::SimReceiver rx;
    rx.dial.setStepMHz(0.0005);
    port.attachReceiver(&rx);

    // The BIOS value, the rotator's channel select and strobe move nothing.
    for (int v : {0x0C, 0x04, 0x05, 0x0D, 0x0C}) bus.out8(0x37A, static_cast<std::uint8_t>(v));
    // Those values differ only in bits 0 and 3; bit 2 stays set and bit 1 clear, so neither tuning
    // pin moves.
    EXPECT_EQ(rx.dial.downPulses + rx.dial.upPulses, 0);
    burst(bus, 6, 3);
    burst(bus, 0, 1);
    // A line held low is one pulse, however often it is written.
    bus.out8(0x37A, 6);
    bus.out8(0x37A, 6);
    // Bit 1 is clear again here, so pin 14 rises, and a rising edge counts for nothing. The down
    // count is 3 from the burst and 1 from the held line.
    bus.out8(0x37A, 0x0C);
    EXPECT_EQ(rx.dial.downPulses, 4);
    EXPECT_EQ(rx.dial.upPulses, 1);
    // Four pulses down and one up leave three steps down of 0.0005 MHz, or 500 Hz each: 435150000
    // - 1500 = 435148500.
    EXPECT_EQ(rx.dial.dialHz(), 435150000 - 3 * 500);
    std::ostringstream state;
    rx.writeState(state);
    EXPECT_EQ(state.str(), "receiver dial 435.148500 MHz\nreceiver down 4\nreceiver up 1\n");
}

struct AddressCase {
    const char* name;
    const char* text;
    const char* host;  // nullptr: refused
    const char* port;
};

class DaemonAddressParse : public ::testing::TestWithParam<AddressCase> {};

TEST_P(DaemonAddressParse, OneFormForBothDaemons) {
    const auto& c = GetParam();
    // 4532 is the default port, taken only when the text has a bare host.
    auto a = devices::hamlib::parseDaemonAddress(c.text, 4532);
    if (!c.host) {
        EXPECT_FALSE(a) << c.text;
        // A refused case must stop here: its host and port are null and cannot be compared with a
        // string.
        return;
    }
    ASSERT_TRUE(a) << c.text;
    EXPECT_EQ(a->host, c.host);
    EXPECT_EQ(a->port, c.port);
}

// Brackets mark where an IPv6 host ends and are dropped from the result; without them "::1:4532"
// does not say which colon starts the port. Ports run from 1 to 65535, so 0 and 65536 test both
// ends. "+45" is refused although many number parsers take a sign.
INSTANTIATE_TEST_SUITE_P(
    Texts, DaemonAddressParse,
    ::testing::Values(AddressCase{"Ipv4", "127.0.0.1:4533", "127.0.0.1", "4533"},
                      AddressCase{"Name", "localhost:4533", "localhost", "4533"},
                      AddressCase{"Ipv6", "[::1]:4533", "::1", "4533"},
                      AddressCase{"Ipv4InBrackets", "[127.0.0.1]:4533", "127.0.0.1", "4533"},
                      AddressCase{"BareHostTakesTheDefaultPort", "localhost", "localhost", "4532"},
                      AddressCase{"BareIpv6", "[::1]", "::1", "4532"},
                      AddressCase{"Ipv6WithoutBrackets", "::1:4532", nullptr, nullptr},
                      AddressCase{"UnclosedBracket", "[::1:4532", nullptr, nullptr},
                      AddressCase{"EmptyBrackets", "[]:4532", nullptr, nullptr},
                      AddressCase{"TextAfterBrackets", "[::1]x4532", nullptr, nullptr},
                      AddressCase{"Empty", "", nullptr, nullptr},
                      AddressCase{"NoHost", ":4532", nullptr, nullptr},
                      AddressCase{"EmptyPort", "127.0.0.1:", nullptr, nullptr},
                      AddressCase{"PortZero", "127.0.0.1:0", nullptr, nullptr},
                      AddressCase{"PortTooLarge", "127.0.0.1:65536", nullptr, nullptr},
                      AddressCase{"PortSigned", "127.0.0.1:+45", nullptr, nullptr},
                      AddressCase{"PortNotANumber", "127.0.0.1:rig", nullptr, nullptr}),
    [](const ::testing::TestParamInfo<AddressCase>& i) { return std::string(i.param.name); });

// Each test gets a fresh daemon on a free port of its own, so a test may freeze or stop it without
// touching the others.
class Rigctld : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // missing daemon.
        ASSERT_TRUE(daemon.running()) << "rigctld did not start (package libhamlib-utils)";
        bus.attach(0x378, 0x37A, port);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(daemon.port); }
    devices::hamlib::DaemonAddress where() const {
        return {"127.0.0.1", std::to_string(daemon.port)};
    }

    RigctldDaemon daemon{testsupport::freeLoopbackPort()};
    // The port refers to these lines, so they are declared first and destroyed after it.
    pc::UnconnectedLines lines;
    pc::ParallelPort port{0x378, lines};
    pc::PortBus bus;
};

TEST_F(Rigctld, StartsAt435_150AndFollowsThePulsesToTheHertz) {
    std::string error;
    auto rx = devices::hamlib::RigctldReceiver::open(where(), error);
    ASSERT_NE(rx, nullptr) << error;
    rx->setStepMHz(0.0012);
    port.attachReceiver(rx.get());
    // acknowledgedHz trails dialHz: the dial moves with the pulses at once, while this value has
    // to be waited for.
    ASSERT_TRUE(within(5s, [&] { return rx->acknowledgedHz() == 435150000; }));
    EXPECT_EQ(daemon.ask("f\n"), "435150000");
    burst(bus, 6, 7);  // a burst faster than the send spacing
    burst(bus, 0, 2);
    // Seven pulses down and two up are five steps down of 0.0012 MHz, or 1200 Hz: 435150000 - 6000
    // = 435144000.
    const std::int64_t want = 435150000 - 5 * 1200;
    EXPECT_EQ(rx->dialHz(), want);
    ASSERT_TRUE(within(5s, [&] { return rx->acknowledgedHz() == want; }));
    EXPECT_EQ(daemon.ask("f\n"), std::to_string(want));
    EXPECT_TRUE(rx->notices().take().empty());
    // The receiver is a local and dies before the fixture's port, so the port must let go of its
    // pointer first.
    port.attachReceiver(nullptr);
}

TEST_F(Rigctld, ADaemonThatStopsIsShownOnceAndCaughtUpWhenBack) {
    std::string error;
    auto rx = devices::hamlib::RigctldReceiver::open(where(), error);
    ASSERT_NE(rx, nullptr) << error;
    port.attachReceiver(rx.get());
    ASSERT_TRUE(within(5s, [&] { return rx->acknowledgedHz() == 435150000; }));

    // The pulses go on without waiting for the network: a burst ends while the
    // daemon answers nothing.
    daemon.freeze();
    auto pulses = std::async(std::launch::async, [&] { burst(bus, 0, 200); });
    // The wide limit is no speed target; it only tells a burst that ends from one that hangs on
    // the silent daemon.
    ASSERT_EQ(pulses.wait_for(60s), std::future_status::ready);
    // No step was set in this test, so the receiver's own step of 1000 Hz applies: 200 pulses up
    // make 435350000.
    const std::int64_t want = 435150000 + 200 * 1000;
    EXPECT_EQ(rx->dialHz(), want);
    daemon.stop();

    // The notice waits for the tracking cycle, once per outage.
    std::vector<std::string> shown;
    // take() empties the board, so what each poll finds is gathered in shown; a notice read and
    // dropped would not come again.
    ASSERT_TRUE(within(8s, [&] {
        for (auto& n : rx->notices().take())
            if (n.wording == pc::NoticeWording::NoAnswer) shown.push_back(n.subject);
        return !shown.empty();
    }));
    EXPECT_EQ(shown, (std::vector<std::string>{address()}));
    // The daemon is still away during this wait, long enough for a repeated notice to show up.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(rx->notices().take().empty());

    ASSERT_TRUE(daemon.start());
    // No pulse is sent after the restart, so the daemon can only reach this figure if the receiver
    // sends its current dial by itself.
    ASSERT_TRUE(within(8s, [&] { return daemon.ask("f\n") == std::to_string(want); }));
    // The daemon's reply reaches the worker a moment after the daemon took it.
    EXPECT_TRUE(within(2s, [&] { return rx->acknowledgedHz() == want; }));
    port.attachReceiver(nullptr);
}

TEST_F(Rigctld, NoDaemonIsOneClearLineAtOpen) {
    // With the daemon stopped nothing listens on its port, so the loopback connection is refused
    // at once instead of timing out.
    daemon.stop();
    std::string error;
    EXPECT_EQ(devices::hamlib::RigctldReceiver::open(where(), error), nullptr);
    EXPECT_EQ(error, "rigctld at " + address() + ": Connection refused");
}

}  // namespace
