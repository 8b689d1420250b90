// Rig scripts: line kinds, the port line, the UART writes and the timing of the
// bytes sent, and when the script is sent.

#include <gtest/gtest.h>

#include "TuningFixture.hpp"
#include "devices/capture/SerialCapture.hpp"
#include "pc/Uart8250.hpp"
#include "tuning/RigScript.hpp"

namespace {

using testing_tuning::caseName;
using testing_tuning::entry;
using testing_tuning::PortWrite;
using testing_tuning::TuningTest;

// --- port line -------------------------------------------------------------

struct PortCase {
    const char* name;
    const char* line;
    std::uint16_t base;
    // 115200 divided by the baud rate: 9600 gives 12 and 300 gives 384. Zero means that no rate
    // was found.
    std::uint16_t divisor;
    // The byte for the 8250's line control register: data bits minus 5 in the two lowest bits, 4
    // for more than one stop bit, 8 for parity and 16 for even. 7 bits, even, 2 stop is 2 + 4 + 8
    // + 16 = 0x1E.
    int lineControl;  // -1: not valid
};

class PortLineParse : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortLineParse, PartsAndPositions) {
    const auto& c = GetParam();
    auto p = tuning::parsePortLine(c.line);
    EXPECT_EQ(p.base, c.base);
    EXPECT_EQ(p.divisor, c.divisor);
    EXPECT_EQ(p.lineControl ? *p.lineControl : -1, c.lineControl);
}

// The parts are found independently of each other, so a line can yield a base without a divisor or
// the reverse. A number has to touch its word: "300 baud" gives divisor 0. A word at the very
// start has no digit before it and "com" at the end none after it; both must count as missing and
// not read outside the line. Unsupported sizes such as 9bit or 3stop make the line control
// invalid.
INSTANTIATE_TEST_SUITE_P(
    Lines, PortLineParse,
    ::testing::Values(PortCase{"Com1At9600_8N1", "com1 9600baud 8bit 1stop", 0x3F8, 12, 0x03},
                      PortCase{"Com2At1200_7E2", "com2 1200baud 7bit even 2stop", 0x2F8, 96, 0x1E},
                      PortCase{"Com3At300_5O15", "com3 300baud 5bit odd 1.5stop", 0x3E8, 384, 0x0C},
                      PortCase{"Com4At2400_6N1", "com4,2400baud,6bit,1stop", 0x2E8, 48, 0x01},
                      PortCase{"EvenWinsOverOdd", "com1 4800baud 8bit odd even 1stop", 0x3F8, 24,
                               0x1B},
                      PortCase{"BlankBeforeBaud", "com1 300 baud 8bit 1stop", 0x3F8, 0, 0x03},
                      PortCase{"UpperCaseIsNotAPart", "COM1 9600BAUD 8BIT 1STOP", 0, 0, -1},
                      PortCase{"FrequencyIsNoPortLine", "145.800", 0, 0, -1},
                      PortCase{"ComAtTheEnd", "9600baud 8bit 1stop com", 0, 12, 0x03},
                      PortCase{"BaudAtTheStart", "baud com1 8bit 1stop", 0x3F8, 0, 0x03},
                      PortCase{"BaudTooCloseToTheStart", "6baud", 0, 0, -1},
                      PortCase{"BitAndStopAtTheStart", "bit stop com1 9600baud", 0x3F8, 12, -1},
                      PortCase{"NineDataBits", "com1 9600baud 9bit 1stop", 0x3F8, 12, -1},
                      PortCase{"ThreeStopBits", "com1 9600baud 8bit 3stop", 0x3F8, 12, -1}),
    caseName<PortCase>);

// --- line kinds -------------------------------------------------------------

struct KindCase {
    const char* name;
    const char* line;
    tuning::LineKind kind;
    const char* rest;
    // Minus 1 can stand for a missing number because none of the cases has it as a real value.
    double value;  // -1: no number
};

class LineKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(LineKinds, MarkRestAndValue) {
    const auto& c = GetParam();
    auto s = tuning::classifyLine(c.line);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.rest, c.rest);
    EXPECT_EQ(s.valueMHz ? *s.valueMHz : -1, c.value);
}

// The pound sign is recognised as the single CP437 byte and as the two UTF-8 bytes, and both forms
// are removed whole. Its literals are split because a hex escape takes every hex digit that
// follows and would swallow the 145. A comment keeps its mark in the rest, and a mark before other
// text keeps its kind but has no value.
INSTANTIATE_TEST_SUITE_P(
    Marks, LineKinds,
    ::testing::Values(
        KindCase{"Receive", "@145.800", tuning::LineKind::ReceiveFrequency, "145.800", 145.8},
        KindCase{"Offset", "&-0.0125", tuning::LineKind::Offset, "-0.0125", -0.0125},
        KindCase{"Downlink", "%435.795", tuning::LineKind::Downlink, "435.795", 435.795},
        KindCase{"UplinkCp437",
                 "\x9C"
                 "145.9",
                 tuning::LineKind::Uplink, "145.9", 145.9},
        KindCase{"UplinkUtf8",
                 "\xC2\xA3"
                 "145.9",
                 tuning::LineKind::Uplink, "145.9", 145.9},
        KindCase{"MarkWithText", "@FA00435150000;", tuning::LineKind::ReceiveFrequency,
                 "FA00435150000;", -1},
        KindCase{"Comment", "# com1 9600baud", tuning::LineKind::Comment, "# com1 9600baud", -1},
        KindCase{"Command", "F145800", tuning::LineKind::Command, "F145800", -1},
        KindCase{"Empty", "", tuning::LineKind::Command, "", -1}),
    caseName<KindCase>);

// --- running the script ------------------------------------------------------

class RigScriptRun : public TuningTest {
  protected:
    // The script's file name is the satellite's name with com.dta behind it, so these scripts
    // belong to sat1.
    void script(const std::string& text) { writeText("AO-7com.dta", text); }
    // The writes of the UART addresses, without the parallel port's.
    std::vector<PortWrite> uartWrites() const {
        std::vector<PortWrite> out;
        for (const auto& w : device.writes)
            if (w.port < 0x378 || w.port > 0x37A) out.push_back(w);
        return out;
    }
    // The exact order of the ten writes that program the port. Setting bit 7 of line control
    // (0x80) turns offsets 0 and 1 into the divisor's low and high byte, so the divisor must come
    // before that bit is cleared again and the real line format written. Divisor 96 goes out as 96
    // and 0.
    static std::vector<PortWrite> divisorAndLine(std::uint16_t base, std::uint16_t divisor,
                                                 std::uint8_t lcr) {
        auto at = [&](int offset, int v) {
            return PortWrite{static_cast<std::uint16_t>(base + offset),
                             static_cast<std::uint8_t>(v)};
        };
        return {at(3, 0x80),
                at(4, 0),
                at(0, divisor & 0xFF),
                at(1, 0),
                at(1, divisor >> 8),
                at(2, 0),
                at(3, 0),
                at(4, 0),
                at(3, lcr),
                at(4, 0)};
    }
    // A character is two writes: the byte to the data register and then 0 to the interrupt enable
    // register one address above.
    static std::vector<PortWrite> sent(std::uint16_t base, std::string_view text) {
        std::vector<PortWrite> out;
        for (char c : text) {
            out.push_back(PortWrite{base, static_cast<std::uint8_t>(c)});
            out.push_back(PortWrite{static_cast<std::uint16_t>(base + 1), 0});
        }
        return out;
    }
    static std::vector<PortWrite> join(std::vector<PortWrite> a, const std::vector<PortWrite>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

TEST_F(RigScriptRun, FirstExampleProgramsCom1AndSendsSevenCharacters) {
    script("com1 9600baud 8bit 1stop\r\nF145800\r\n");
    tuning->rigSendArmed = true;
    const std::int64_t started = clock.elapsedMs();
    tuning->runRigScript(sat1);
    auto w = uartWrites();
    // The \r of the DOS line end is not sent. The expected writes carry no times; those are
    // checked separately below.
    EXPECT_EQ(w, join(divisorAndLine(0x3F8, 12, 0x03), sent(0x3F8, "F145800")));
    // 5 ms before every character, 500 ms after the line.
    ASSERT_EQ(w.size(), 10u + 14u);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(w[10 + 2 * i].atMs, started + 5 * static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(clock.elapsedMs() - started, 35 + 500);
    EXPECT_EQ(device.reads, 7);  // the line status, empty at the first look
}

TEST_F(RigScriptRun, SecondExampleTakesTheFrequencyAndSendsOnlyX) {
    // The marked line stands before the port line. Its value is taken, but it is not sent since no
    // port has been set up at that point; compare the test with marked lines after the port line.
    script("@145.800\ncom2 1200baud 7bit even 2stop\nX\n");
    tuning->rigSendArmed = true;
    tuning->runRigScript(sat1);
    EXPECT_DOUBLE_EQ(tuning->rxTunedFrequency, tuning::real48(145.8));
    EXPECT_EQ(uartWrites(), join(divisorAndLine(0x2F8, 96, 0x1E), sent(0x2F8, "X")));
}

TEST_F(RigScriptRun, PortLineWithABlankBeforeBaudFailsAndTheNextIsTried) {
    // The first line gives a base and a line format but no divisor. It must neither program the
    // port nor be sent as a command, so the writes begin with the second line.
    script("com1 300 baud 8bit 1stop\ncom1 9600baud 8bit 1stop\nFA;\n");
    tuning->rigSendArmed = true;
    tuning->runRigScript(sat1);
    EXPECT_EQ(uartWrites(), join(divisorAndLine(0x3F8, 12, 0x03), sent(0x3F8, "FA;")));
}

TEST_F(RigScriptRun, MarkedLinesAreSentWithoutTheirMarkCommentsNever) {
    script(
        "com1 9600baud 8bit 1stop\r\n@145.800\r\n#note\r\n\xC2\xA3"
        "435.1\r\n\r\n%oops\r\n");
    tuning->rigSendArmed = true;
    // A value set beforehand shows that a marked line without a number leaves the old frequency
    // standing.
    tuning->downlinkFrequency = 29.4;
    const std::int64_t started = clock.elapsedMs();
    tuning->runRigScript(sat1);
    auto w = uartWrites();
    std::vector<PortWrite> text(w.begin() + 10, w.end());
    EXPECT_EQ(text, join(join(sent(0x3F8, "145.800"), sent(0x3F8, "435.1")), sent(0x3F8, "oops")));
    EXPECT_DOUBLE_EQ(tuning->uplinkFrequency, tuning::real48(435.1));
    EXPECT_EQ(tuning->downlinkFrequency, 29.4);  // "oops" is no number
    // Four lines sent (the empty one too), 16 characters.
    EXPECT_EQ(clock.elapsedMs() - started, 16 * 5 + 4 * 500);
}

TEST_F(RigScriptRun, DisarmedOnlyReadsTheMarkedLines) {
    script(
        "com1 9600baud 8bit 1stop\n@145.95\n&0.002\n%145.96\n\x9C"
        "435.3\nF1\n");
    // The list's entry holds 1 and 2 for the same satellite. Neither may appear in the results,
    // which come from the script alone.
    writeList({entry("AO-7", 1, 2)});
    tuning->runRigScript(sat1);
    EXPECT_TRUE(device.writes.empty());
    EXPECT_EQ(device.reads, 0);
    EXPECT_DOUBLE_EQ(tuning->rxTunedFrequency, tuning::real48(145.95));
    // The offset in a script is in MHz and taken as it stands, unlike the kHz of the frequency
    // list.
    EXPECT_DOUBLE_EQ(tuning->frequencyOffset, tuning::real48(0.002));
    EXPECT_DOUBLE_EQ(tuning->downlinkFrequency, tuning::real48(145.96));
    EXPECT_DOUBLE_EQ(tuning->uplinkFrequency, tuning::real48(435.3));
}

TEST_F(RigScriptRun, TransmitterThatNeverEmptiesCosts10001ReadsPerCharacter) {
    script("com1 9600baud 8bit 1stop\nAB\n");
    // With no bit set the transmitter never reports itself empty. The wait is limited by a count
    // of reads, so a dead or absent port delays the program but cannot hang it.
    device.lineStatus = 0;
    tuning->rigSendArmed = true;
    tuning->runRigScript(sat1);
    EXPECT_EQ(device.reads, 2 * 10001);
    EXPECT_EQ(uartWrites().size(), 10u + 4u);  // written anyway
}

TEST_F(RigScriptRun, SetUpReadsTheScriptArmsTheSendAndShowsPcControl) {
    script(
        "@145.800\n%145.810\n\x9C"
        "435.9\ncom1 9600baud 8bit 1stop\nX\n");
    tuning->pulseSum = -7;
    tuning->setUpFrequencyControl(sat1);
    // Set-up reads the script for its values before it arms the send, so nothing reaches the port
    // yet. The sending is left to rigScriptTriggers.
    EXPECT_TRUE(device.writes.empty());
    EXPECT_TRUE(tuning->rigScriptMode);
    EXPECT_TRUE(tuning->rigSendArmed);
    // Tuning is on although startFrequency is 0: in this mode the receiver's frequency from the
    // script takes its place, and row 3 shows that one as the start.
    EXPECT_TRUE(tuning->pulseTuningOn);
    EXPECT_EQ(tuning->startFrequency, 0);
    EXPECT_EQ(tuning->pulseSum, 0);
    EXPECT_FALSE(tuning->frequencyListLoaded);  // not needed in this mode
    EXPECT_EQ(at(3, 2, 23), "Up-link     435.900 MHz");
    EXPECT_EQ(at(3, 3, 52), "Taajuusohjaus, alkutaajuus  145.8000 MHz  PC-ohjaus ");
}

TEST_F(RigScriptRun, SentOncePerSatelliteStart) {
    script("com1 9600baud 8bit 1stop\nX\n");
    // A list frequency is needed here. With 0 the script would be due even below the horizon, and
    // the first check would not find it waiting.
    tuning->sat1ListFrequency = 435.1;
    tuning->setUpFrequencyControl(sat1);
    tuning->rigScriptTriggers(-3, 0, 1.0, 1.0, sat2);  // below the horizon, satellite 2
    EXPECT_TRUE(uartWrites().empty());
    tuning->rigScriptTriggers(0.5, 0, 1.0, 1.0, sat1);
    // Ten writes set up the port and two send the X. Sending disarms the script, so the next call
    // adds nothing until a satellite change and a new set-up arm it again.
    EXPECT_EQ(uartWrites().size(), 12u);
    EXPECT_FALSE(tuning->rigSendArmed);
    tuning->rigScriptTriggers(10, 0, 1.0, 1.0, sat1);
    EXPECT_EQ(uartWrites().size(), 12u);
    tuning->resetOnSatelliteChange();
    tuning->setUpFrequencyControl(sat1);
    tuning->rigScriptTriggers(10, 0, 1.0, 1.0, sat1);
    EXPECT_EQ(uartWrites().size(), 24u);
}

TEST_F(RigScriptRun, TestModePanelAndTones) {
    script("com1 9600baud 8bit 1stop\n");
    testStep = 10;
    tuning->rigSendArmed = true;
    const std::int64_t started = clock.elapsedMs();
    tuning->runRigScript(sat1);
    EXPECT_EQ(at(48, 23, 13), "    TESTI    ");
    EXPECT_EQ(at(48, 24, 16), "Summa=    0 AO-7");
    EXPECT_EQ(at(18, 23, 11), " PC-ohjaus ");
    EXPECT_EQ(at(14, 24, 20), "          AO-7      ");  // "RIGI" blanked after 2 s
    const auto& log = machine->speaker.log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].frequencyHz, 300);
    EXPECT_EQ(log[1].frequencyHz, 500);
    EXPECT_EQ(log[2].frequencyHz, 300);
    // Three tones of 300 ms and the 2 s of the RIGI text. The script has just its port line, so no
    // character time is added.
    EXPECT_EQ(clock.elapsedMs() - started, 900 + 2000);
}

// --- send triggers -------------------------------------------------------------

struct DueCase {
    const char* name;
    // In order: elevation, minimum elevation, AOS of satellite 1, AOS of satellite 2, whether this
    // is satellite 1, and the list frequency of satellite 1.
    tuning::SendCheck check;
    bool due;
};

class SendTriggers : public ::testing::TestWithParam<DueCase> {};

TEST_P(SendTriggers, Decision) {
    EXPECT_EQ(tuning::rigScriptDue(GetParam().check), GetParam().due);
}

// From the minimum elevation up the script is due, and between the horizon and the minimum it is
// not, even for satellite 1. Below the horizon it is due for satellite 1, for satellite 2 if it
// rises first (21.55 before 21.6), or without a list frequency. An AOS of 1 counts as not
// computed, so it must not pass for an early rise.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendTriggers,
    ::testing::Values(DueCase{"AtTheMinimumElevation", {5, 5, 1, 1, false, 435.1}, true},
                      DueCase{"BetweenHorizonAndMinimum", {3, 5, 1, 1, true, 435.1}, false},
                      DueCase{"BelowHorizonSatellite2", {-1, 0, 1, 1, false, 435.1}, false},
                      DueCase{"BelowHorizonSatellite1", {-1, 0, 1, 1, true, 435.1}, true},
                      DueCase{"Satellite2RisesFirst", {-1, 0, 21.6, 21.55, false, 435.1}, true},
                      DueCase{"Satellite2RisesLater", {-1, 0, 21.55, 21.6, false, 435.1}, false},
                      DueCase{"Satellite2NotComputed", {-1, 0, 21.55, 1, false, 435.1}, false},
                      DueCase{"Satellite1WithoutListFrequency", {-1, 0, 1, 1, false, 0}, true}),
    caseName<DueCase>);

}  // namespace

namespace {

// The demo station's script through the real UART and the capture backend.
TEST_F(TuningTest, DemoScriptIsCapturedOnceWithItsTimes) {
    std::filesystem::copy_file(std::filesystem::path(ORBIKON_SOURCE_DIR) / "demo/SO-50com.dta",
                               dir / "SO-50com.dta");
    const auto capture = dir / "serial.txt";
    std::string error;
    auto line = devices::capture::openSerialCapture(capture.string(), clock, error);
    ASSERT_NE(line, nullptr) << error;
    // The ports take over the capture line, so it lives exactly as long as they do.
    auto serial = pc::serialPortsOn(std::move(line));
    machine->ports = pc::PortBus{};  // the serial ports without the recording device
    serial->attachTo(machine->ports);
    datafiles::PString<13> so50("SO-50");
    sat1 = so50;
    tuning->setUpFrequencyControl(so50);
    EXPECT_DOUBLE_EQ(tuning->rxTunedFrequency, tuning::real48(436.795));
    EXPECT_DOUBLE_EQ(tuning->uplinkFrequency, tuning::real48(145.85));
    const std::int64_t sentAt = clock.elapsedMs();
    tuning->rigScriptTriggers(1.0, 0, 1.0, 1.0, so50);
    tuning->rigScriptTriggers(2.0, 0, 1.0, 1.0, so50);  // disarmed: nothing more
    // Ending the ports also ends the capture they own, so the file is complete before it is read
    // back.
    serial.reset();

    std::ifstream in(capture);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // One line event for the one port line, set before its first byte.
    ASSERT_EQ(lines.size(), 1u + 1u + 2u * 14u);
    EXPECT_EQ(lines[1], std::to_string(sentAt + 5) + " 3F8 line 9600 8N1");
    const std::string text = "FA00436795000;FB00145850000;";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // 5 ms before each character, 500 ms after each line.
        const std::int64_t at = sentAt + 5 * static_cast<std::int64_t>(i + 1) + (i >= 14 ? 500 : 0);
        char expect[64];
        std::snprintf(expect, sizeof expect, "%lld 3F8 byte %02X %c", static_cast<long long>(at),
                      text[i], text[i]);
        EXPECT_EQ(lines[2 + i], expect);
    }
}

}  // namespace

namespace {

TEST_F(TuningTest, LinesAreCutAt80Characters) {
    // The 20 characters over the limit are dropped; they do not come out as a further line.
    writeText("AO-7com.dta", "com1 9600baud 8bit 1stop\n" + std::string(100, 'A') + "\n");
    tuning->rigSendArmed = true;
    tuning->runRigScript(sat1);
    EXPECT_EQ(device.valuesAt(0x3F8).size(), 1u + 80u);  // the divisor, then 80 characters
}

}  // namespace
