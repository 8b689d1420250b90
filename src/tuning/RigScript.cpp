/*
 * Reads a satellite's script file, takes tuning frequencies from its marked lines and sends its
 * text to a radio on a serial port. runRigScript passes each line through classifyLine, which
 * strips the mark and reads the number. While sending is armed, lines are also tried as a port
 * description until one sets up the port; the lines after it are sent. Frequencies are taken
 * whether or not sending is armed.
 */
#include "tuning/RigScript.hpp"

#include "base/Numbers.hpp"
#include "tuning/Tuning.hpp"

namespace tuning {

namespace {

// The cast makes it equal to line[0] where char is signed; a plain 0x9C would be 156 there and
// never match.
constexpr char cp437Pound = static_cast<char>(0x9C);
constexpr std::string_view utf8Pound = "\xC2\xA3";

// The character at offset from the first occurrence of word; empty when the word
// is missing or the position lies outside the line.
std::optional<char> charNear(std::string_view line, std::string_view word, long offset) {
    std::size_t at = line.find(word);
    if (at == std::string_view::npos) return std::nullopt;
    long pos = static_cast<long>(at) + offset;
    if (pos < 0 || pos >= static_cast<long>(line.size())) return std::nullopt;
    return line[static_cast<std::size_t>(pos)];
}

}  // namespace

// A line without a mark keeps its whole text in rest and gets no value. A comment keeps its '#',
// by which runRigScript skips it.
ScriptLine classifyLine(std::string_view line) {
    ScriptLine out;
    out.rest = line;
    if (line.empty()) return out;
    std::size_t markLength = 1;
    switch (line[0]) {
        case '@':
            out.kind = LineKind::ReceiveFrequency;
            break;
        case '&':
            out.kind = LineKind::Offset;
            break;
        case '%':
            out.kind = LineKind::Downlink;
            break;
        case '#':
            out.kind = LineKind::Comment;
            return out;
        case cp437Pound:
            out.kind = LineKind::Uplink;
            break;
        default:
            // Today's editors save the pound sign in UTF-8.
            if (line.starts_with(utf8Pound)) {
                out.kind = LineKind::Uplink;
                // Both bytes of the sign must go, or the second would stand before the number and
                // end up in the text sent.
                markLength = utf8Pound.size();
                break;
            }
            return out;
    }
    out.rest = line.substr(markLength);
    double v = 0;
    // A value no station has counts as no number: the previous one stays.
    if (base::parseReal(std::string(out.rest), v) && usableFrequency(v)) out.valueMHz = v;
    return out;
}

// Words are matched in lower case, at their first occurrence. The fields are filled one by one, so
// base and divisor can be set while lineControl stays empty.
PortLine parsePortLine(std::string_view line) {
    PortLine p;
    switch (charNear(line, "com", 3).value_or('\0')) {
        case '1':
            p.base = 0x3F8;
            break;
        case '2':
            p.base = 0x2F8;
            break;
        case '3':
            p.base = 0x3E8;
            break;
        case '4':
            p.base = 0x2E8;
            break;
        default:
            break;
    }
    // Looks at the third character before "baud", which tells the rates apart: '2' in "1200baud",
    // '4' in "2400baud", '3' in "300baud". The number must touch the word. The divisor is 115200
    // over the rate, so 1200 gives 96.
    switch (charNear(line, "baud", -3).value_or('\0')) {
        case '3':
            p.divisor = 384;
            break;
        case '2':
            p.divisor = 96;
            break;
        case '4':
            p.divisor = 48;
            break;
        case '8':
            p.divisor = 24;
            break;
        case '6':
            p.divisor = 12;
            break;
        default:
            break;
    }
    char bits = charNear(line, "bit", -1).value_or('\0');
    char stop = charNear(line, "stop", -1).value_or('\0');
    // Without a valid data length and stop bit count there is no line control value, and
    // runRigScript does not start sending.
    if (bits < '5' || bits > '8' || (stop != '1' && stop != '2' && stop != '5')) return p;
    // Bits 0 and 1 hold the data length less 5, bit 2 more than one stop bit, bits 3 and 4 the
    // parity. "8bit 2stop even" gives 3 + 4 + 0x18 = 0x1F. Even wins if both parities are named.
    auto lcr = static_cast<std::uint8_t>(bits - '5');
    if (stop != '1') lcr |= 0x04;
    bool even = line.find("even") != std::string_view::npos;
    bool odd = line.find("odd") != std::string_view::npos;
    if (even)
        lcr |= 0x18;
    else if (odd)
        lcr |= 0x08;
    p.lineControl = lcr;
    return p;
}

std::string rigScriptName(std::string_view satName) {
    return std::string(satName) + "com.dta";
}

namespace {
// 8250 registers by their offset from the base.
constexpr std::uint16_t dataRegister = 0;  // transmit; divisor latch low with DLAB
constexpr std::uint16_t ierRegister = 1;   // interrupt enable; divisor latch high with DLAB
constexpr std::uint16_t lcrRegister = 3;   // line control; modem control above it
constexpr std::uint16_t lsrRegister = 5;   // line status
constexpr std::uint8_t transmitterEmpty = 0x40;
constexpr int statusReads = 10001;
constexpr int characterMs = 5;
constexpr int lineMs = 500;

std::uint16_t reg(std::uint16_t base, std::uint16_t offset) {
    return static_cast<std::uint16_t>(base + offset);
}
}  // namespace

// Each write is 16 bits wide: the register above gets 0, so modem control stays 0
// (DTR and RTS off) and no interrupt is enabled.
void Tuning::programPort(std::uint16_t base, std::uint16_t divisor) {
    auto& bus = machine.ports;
    // Bit 7 (DLAB) turns the first two registers into the divisor latch for the next two writes.
    bus.out16(reg(base, lcrRegister), 0x0080);
    bus.out16(reg(base, dataRegister), static_cast<std::uint16_t>(divisor & 0xFF));
    // Must follow the low byte, whose 16-bit write puts 0 in this register. A divisor of 384
    // (0x180) goes out as 0x80, then 0x01.
    bus.out16(reg(base, ierRegister), static_cast<std::uint16_t>(divisor >> 8));
    // Clears DLAB, so that the data register transmits again; the caller then writes the real line
    // control value.
    bus.out16(reg(base, lcrRegister), 0);
}

void Tuning::sendLine(std::uint16_t base, std::string_view text) {
    auto& bus = machine.ports;
    for (char c : text) {
        // The count bounds the wait: if the transmitter never reports empty, the character is
        // written anyway after 10001 reads.
        for (int i = 0; i < statusReads; ++i)
            if (bus.in8(reg(base, lsrRegister)) & transmitterEmpty) break;
        machine.delay(characterMs);
        // The cast to an unsigned byte keeps a character above 0x7F from being sign-extended into
        // the interrupt enable register.
        bus.out16(reg(base, dataRegister), static_cast<std::uint8_t>(c));
    }
}

void Tuning::runRigScript(const datafiles::PString<13>& currentSat) {
    auto& d = machine.display;
    const bool testMode = testStep > 0;
    if (testMode) {
        clearTuningPanel();
        d.gotoXY(48, 23);
        d.write(catalogue[texts::TextId::testPanelTitle]);
    }
    pc::TextFile file;
    const std::string name = rigScriptName(currentSat.view());
    // A satellite without a script leaves here, before the pulse sum or a frequency is changed.
    if (file.open(machine.files, name) != pc::io::ok) return;
    pulseSum = 0;
    // The list's start frequency goes in first, so that a receive line in the script can replace
    // it.
    if (currentSat == sat1Name)
        rxTunedFrequency = sat1ListFrequency;
    else if (currentSat == sat2Name)
        rxTunedFrequency = sat2ListFrequency;
    if (testMode) {
        d.gotoXY(48, 23);
        d.write(catalogue[texts::TextId::testPanelTitle]);
        clearTuningPanel();
        if (rigSendArmed) {
            for (int hz : {300, 500, 300}) {
                machine.speaker.tone(hz);
                machine.delay(300);
                machine.speaker.noTone();
            }
        }
        writeSumLine(currentSat);
        d.gotoXY(18, 23);
        d.write(catalogue[texts::TextId::testScriptLabel]);
        d.gotoXY(14, 24);
        d.write(catalogue[texts::TextId::testScriptRow]);
        d.write(currentSat.view());
        d.write("      ");
        machine.delay(2000);
        d.gotoXY(14, 24);
        d.write("        ");
    }

    bool portReady = false;
    bool sending = false;
    std::uint16_t base = 0;
    std::string line;
    while (file.readLine(line)) {
        if (line.size() > maxScriptLine) line.resize(maxScriptLine);
        const ScriptLine s = classifyLine(line);
        // Later lines of the same kind overwrite earlier ones.
        if (s.valueMHz) {
            switch (s.kind) {
                case LineKind::ReceiveFrequency:
                    rxTunedFrequency = real48(*s.valueMHz);
                    break;
                case LineKind::Offset:
                    frequencyOffset = real48(*s.valueMHz);
                    break;
                case LineKind::Downlink:
                    downlinkFrequency = real48(*s.valueMHz);
                    break;
                case LineKind::Uplink:
                    uplinkFrequency = real48(*s.valueMHz);
                    break;
                default:
                    break;
            }
        }
        const std::string_view text = s.rest;
        // Frequencies have been taken by now; only the port work is skipped.
        if (text.starts_with('#') || !rigSendArmed) continue;
        // Once the port is ready no line is parsed for it again, so a second port description
        // would be sent as text.
        if (!portReady) {
            const PortLine p = parsePortLine(text);
            portReady = p.ready();
            if (portReady) {
                base = p.base;
                programPort(base, p.divisor);
                if (p.lineControl)
                    machine.ports.out16(reg(base, lcrRegister), *p.lineControl);
                else
                    portReady = false;
            }
        }
        // Sends the text without its mark and adds no line end: "@145.9" goes out as "145.9". An
        // empty line sends nothing but still waits.
        if (sending) {
            sendLine(base, text);
            machine.delay(lineMs);
        }
        // Set after the send step, so the port line itself is not sent and sending begins with the
        // next line that is not a comment.
        if (portReady) sending = true;
    }
    file.close();
}

}  // namespace tuning
