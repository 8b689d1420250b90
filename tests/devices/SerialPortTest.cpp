// The 8250 UART on the bus, its termios mapping, the tty backend on a
// pseudo-terminal and the capture backend.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devices/capture/SerialCapture.hpp"
#include "devices/linux/TtySerial.hpp"
#include "pc/Uart8250.hpp"
#include "support/PseudoTerminals.hpp"

namespace {

using pc::Parity;
using pc::SerialSettings;

// Records what the UART passes on: settings and modem changes go to events in order, data bytes to
// a separate string. A test can thus check that a repeated register write caused no second call.
class RecordingLine final : public pc::SerialLine {
  public:
    void configure(std::uint16_t base, const SerialSettings& s) override {
        // The base is written in decimal, so the port at 0x2F8 shows up as 760.
        events.push_back(std::to_string(base) + " line " + pc::describeSettings(s));
    }
    void setModemLines(std::uint16_t, bool dtr, bool rts) override {
        events.push_back(std::string("modem ") + (dtr ? "1" : "0") + (rts ? "1" : "0"));
    }
    void transmit(std::uint16_t, std::uint8_t byte) override {
        bytes.push_back(static_cast<char>(byte));
    }
    bool transmitterEmpty() override { return empty; }
    std::vector<std::string> events;
    std::string bytes;
    // Set by a test to act as a line still sending; the UART's status register must follow it.
    bool empty = true;
};

// The rig script's programming of a port: divisor latch, divisor, line control,
// all as 16-bit writes.
void programLikeTheScript(pc::PortBus& bus, std::uint16_t base, std::uint16_t divisor,
                          std::uint8_t lcr) {
    auto at = [&](int offset) { return static_cast<std::uint16_t>(base + offset); };
    // Bit 7 of the line control register turns offsets 0 and 1 into the divisor latch, so it must
    // be set before the divisor is written and cleared before data is sent.
    bus.out16(at(3), 0x0080);
    // Low half first: a 16-bit write to 8-bit ports also puts its high byte, here 0, on the next
    // port. The write at offset 1 then sets the real high half; 384 goes out as 0x80 and then
    // 0x01.
    bus.out16(at(0), static_cast<std::uint16_t>(divisor & 0xFF));
    bus.out16(at(1), static_cast<std::uint16_t>(divisor >> 8));
    bus.out16(at(3), 0);
    bus.out16(at(3), lcr);
}

// Divisor 96 gives 115200 / 96 = 1200 baud. Line control 0x1E is binary 11110: the low bits 10
// mean 7 data bits, then come two stop bits, parity on and parity even, hence 7E2.
TEST(Uart8250, ScriptProgrammingBecomesSettingsAndBytes) {
    RecordingLine line;
    pc::PortBus bus;
    pc::Uart8250 com2(0x2F8, line);
    com2.attachTo(bus);
    programLikeTheScript(bus, 0x2F8, 96, 0x1E);
    // Set once, before the first byte: never the passing 5N1 of the zero line control.
    EXPECT_TRUE(line.events.empty());
    EXPECT_EQ(bus.in8(0x2FB), 0x1E);
    // 0x20 says the holding register can take a byte and 0x40 that the transmitter has drained.
    // Clearing the line's empty flag must take 0x40 away.
    EXPECT_EQ(bus.in8(0x2FD) & 0x60, 0x60);
    line.empty = false;
    EXPECT_EQ(bus.in8(0x2FD) & 0x40, 0);
    bus.out16(0x2F8, 'X');
    bus.out16(0x2F8, 0x9C);
    EXPECT_EQ(line.bytes, "X\x9C");
    // The settings went out with the first byte and not again with the second. The modem lines
    // have no entry, as the zeros written so far equal their starting state.
    EXPECT_EQ(line.events, (std::vector<std::string>{"760 line 1200 7E2"}));
    // Modem control 0 again and again changes nothing; DTR on is passed on.
    bus.out8(0x2FC, 0);
    bus.out8(0x2FC, 0x01);
    EXPECT_EQ(line.events.back(), "modem 10");
    // The same line control again is not sent again.
    bus.out8(0x2FB, 0x1E);
    bus.out16(0x2F8, 'Y');
    EXPECT_EQ(line.events.size(), 2u);
    EXPECT_EQ(bus.in8(0x2F8 + 7), 0);
    // In the interrupt identification register 0x01 means that no interrupt is pending, which
    // keeps a program that polls it from waiting on one.
    EXPECT_EQ(bus.in8(0x2F8 + 2), 0x01);
}

// Even without a line the caller gets an object it can attach, so it needs no null check. The
// ports stay unclaimed and read as absent hardware.
TEST(Uart8250, NoneAttachesNothing) {
    auto none = pc::serialPortsOn(nullptr);
    ASSERT_NE(none, nullptr);
    pc::PortBus bus;
    none->attachTo(bus);
    EXPECT_EQ(bus.in8(0x3FD), 0xFF);  // floating bus
}

TEST(TermiosMapping, EverySpeedDataBitsParityAndStop) {
    const std::vector<std::pair<int, speed_t>> speeds = {
        {300, B300},     {1200, B1200},   {2400, B2400},   {4800, B4800},    {9600, B9600},
        {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
    const std::vector<std::pair<int, tcflag_t>> sizes = {{5, CS5}, {6, CS6}, {7, CS7}, {8, CS8}};
    // Linux expresses mark and space through CMSPAR: with PARODD the parity bit is constantly 1,
    // without it constantly 0.
    const std::vector<std::pair<Parity, tcflag_t>> parities = {
        {Parity::None, 0},
        {Parity::Odd, PARENB | PARODD},
        {Parity::Even, PARENB},
        {Parity::Mark, PARENB | CMSPAR | PARODD},
        {Parity::Space, PARENB | CMSPAR}};
    // Runs the full cross product, 9 speeds by 4 sizes by 5 parities by 2 stop settings, or 360
    // cases. The trace names the failing one.
    for (auto [baud, speed] : speeds)
        for (auto [bits, size] : sizes)
            for (auto [parity, parityFlags] : parities)
                for (bool two : {false, true}) {
                    SerialSettings s{static_cast<std::uint16_t>(115200 / baud), bits, parity, two};
                    SCOPED_TRACE(pc::describeSettings(s));
                    auto t = devices::linux::termiosFor(s);
                    ASSERT_TRUE(t.has_value());
                    EXPECT_EQ(t->speed, speed);
                    // Compares the whole flag word, so a stray extra flag fails as well as a
                    // missing one. CLOCAL lets the port work without a carrier signal and CREAD
                    // keeps the receiver on.
                    EXPECT_EQ(t->cflag,
                              CLOCAL | CREAD | size | parityFlags | (two ? CSTOPB : tcflag_t{0}));
                    EXPECT_EQ(t->cflag & CRTSCTS, 0u);
                }
    // Divisors of no standard speed, and an unprogrammed divisor.
    for (int divisor : {0, 5, 7, 1000})
        EXPECT_FALSE(devices::linux::termiosFor(
            SerialSettings{static_cast<std::uint16_t>(divisor), 8, Parity::None, false}))
            << divisor;
}

// With 5 data bits the stop bit flag means 1.5 and not 2, as 0x0C shows. 0x3A is binary 111010: 7
// bits, one stop bit, and parity on, even and stuck, which makes space parity. Divisor 0 has no
// speed and is called unset.
TEST(TermiosMapping, SettingsFromTheLineControlRegister) {
    EXPECT_EQ(pc::describeSettings(pc::settingsFromRegisters(12, 0x03)), "9600 8N1");
    EXPECT_EQ(pc::describeSettings(pc::settingsFromRegisters(384, 0x0C)), "300 5O1.5");
    EXPECT_EQ(pc::describeSettings(pc::settingsFromRegisters(96, 0x3A)), "1200 7S1");
    EXPECT_EQ(pc::describeSettings(pc::settingsFromRegisters(0, 0x03)), "unset 8N1");
}

// Holds the master end of a pseudo-terminal while the code under test opens the other end by path,
// so what it sends can be read back without hardware.
class PseudoTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = testsupport::noPseudoTerminal(); !why.empty())
            GTEST_SKIP() << why;
        // O_NOCTTY keeps the terminal from becoming the test process's controlling one. The grant
        // and unlock below must come before the other end can be opened.
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        path = ::ptsname(master);
    }
    void TearDown() override {
        if (master >= 0) ::close(master);
    }
    // Reads until at least the wanted number of bytes is in, giving up after 2 s without any. The
    // result may be shorter, or longer when one read brings more, so callers compare the whole
    // string.
    std::string readAvailable(std::size_t want) {
        std::string out;
        while (out.size() < want) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) break;
            char buf[64];
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }
    int master = -1;
    std::string path;
};

TEST_F(PseudoTerminal, BytesLeaveUnchangedAndInOrder) {
    std::string error;
    auto line = devices::linux::openTtySerial(path, false, error);
    ASSERT_NE(line, nullptr) << error;
    pc::PortBus bus;
    pc::Uart8250 com1(0x3F8, *line);
    com1.attachTo(bus);
    programLikeTheScript(bus, 0x3F8, 12, 0x03);
    // Raw mode: no CR added to the LF, no byte changed or taken as a control.
    const std::string text = std::string("FA00435150000;\n\x03\x11\x13\x9C\r", 20);
    // The cast matters where char is signed: 0x9C would otherwise widen to 0xFF9C and send 0xFF to
    // the next port. The text also holds bytes a cooked terminal would act on, such as 0x03 for
    // interrupt and 0x11 and 0x13 for flow control.
    for (char c : text) bus.out16(0x3F8, static_cast<std::uint8_t>(c));
    EXPECT_EQ(readAvailable(text.size()), text);
    EXPECT_EQ(bus.in8(0x3FD) & 0x40, 0x40);
}

TEST_F(PseudoTerminal, AWriteToALineWhoseOtherEndIsGoneIsToldOnce) {
    std::string error;
    auto line = devices::linux::openTtySerial(path, false, error);
    ASSERT_NE(line, nullptr) << error;
    ::close(master);  // the other end gone: writes fail with EIO
    master = -1;
    ::testing::internal::CaptureStderr();
    // Calls the line directly, past the UART. Three failing writes must leave one notice and one
    // line on stderr, or a long transmission would flood the user.
    for (int i = 0; i < 3; ++i) line->transmit(0x3F8, 'X');
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(line->notices(), nullptr);
    const auto shown = line->notices()->take();
    ASSERT_EQ(shown.size(), 1u);
    // rfind with position 0 tests for a prefix, since the system's own error text follows it.
    EXPECT_EQ(shown[0].text.rfind("serial port " + path + ": ", 0), 0u) << shown[0].text;
    EXPECT_EQ(err, "orbikon: " + shown[0].text + "\n");
}

TEST_F(PseudoTerminal, OpenErrorsAreOneClearLine) {
    std::string error;
    EXPECT_EQ(devices::linux::openTtySerial("/dev/serial/by-id/no-such-adapter", false, error),
              nullptr);
    EXPECT_EQ(error, "serial port /dev/serial/by-id/no-such-adapter: no such device");
    auto plain = std::filesystem::temp_directory_path() /
                 ("orbikon-not-a-tty-" + std::to_string(::getpid()));
    // The temporary stream closes at the end of this statement, so the file exists with its byte
    // before it is opened as a port.
    std::ofstream(plain) << "x";
    EXPECT_EQ(devices::linux::openTtySerial(plain.string(), false, error), nullptr);
    EXPECT_EQ(error, "serial port " + plain.string() + ": not a serial device");
    // Root may open a file whatever its permissions, so the refusal can only be provoked as an
    // ordinary user.
    if (::geteuid() != 0) {
        std::filesystem::permissions(plain, std::filesystem::perms::none);
        EXPECT_EQ(devices::linux::openTtySerial(plain.string(), false, error), nullptr);
        EXPECT_NE(error.find("dialout group"), std::string::npos) << error;
    }
    std::filesystem::remove(plain);
}

TEST(SerialCapture, EverySettingAndByteWithItsTime) {
    auto path = std::filesystem::temp_directory_path() /
                ("orbikon-capture-" + std::to_string(::getpid()) + ".txt");
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00"), 0};
    std::string error;
    {
        // The inner block ends the life of the ports, which took over the line, before the file is
        // read back, so nothing is left unwritten in a buffer.
        auto line = devices::capture::openSerialCapture(path.string(), clock, error);
        ASSERT_NE(line, nullptr) << error;
        auto ports = pc::serialPortsOn(std::move(line));
        pc::PortBus bus;
        ports->attachTo(bus);
        programLikeTheScript(bus, 0x3F8, 12, 0x03);
        clock.sleep(5);
        bus.out16(0x3F8, 'F');
        clock.sleep(5);
        bus.out16(0x3F8, ' ');
        bus.out8(0x3FC, 0x03);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The settings carry 5 ms and not 0, the time of programming, because they are passed on with
    // the first byte. A space is shown as a dot beside its hex value 20, and modem value 0x03 sets
    // both DTR and RTS.
    EXPECT_EQ(text.str(),
              "# serial capture: program ms, port, event; modem control starts at 0\n"
              "5 3F8 line 9600 8N1\n"
              "5 3F8 byte 46 F\n"
              "10 3F8 byte 20 .\n"
              "10 3F8 modem DTR=1 RTS=1\n");
    std::filesystem::remove(path);
    EXPECT_EQ(devices::capture::openSerialCapture("/no/such/dir/x", clock, error), nullptr);
    EXPECT_EQ(error.rfind("cannot write the serial capture /no/such/dir/x: ", 0), 0u);
}

}  // namespace
