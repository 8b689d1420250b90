#pragma once
// The text of a rig script: line kinds, the marked frequency lines and the port
// line that programs the serial port. Pure decisions; Tuning::runRigScript reads
// the file, applies them and drives the UART.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tuning {

enum class LineKind {
    ReceiveFrequency,  // "@": rxTunedFrequency
    Offset,            // "&": frequencyOffset
    Downlink,          // "%": downlinkFrequency
    Uplink,            // "£": uplinkFrequency, CP437 0x9C or UTF-8 C2 A3
    Comment,           // "#": never sent
    Command,           // port line or text to send
};

struct ScriptLine {
    LineKind kind = LineKind::Command;
    // The line without its mark: the text a marked line goes on with.
    std::string_view rest;
    // A marked line's number, MHz; empty when the rest is not a number.
    std::optional<double> valueMHz;
};

ScriptLine classifyLine(std::string_view line);

// The port line's settings; com and baud decide whether it counts at all, bit,
// parity and stop whether the line control is written.
struct PortLine {
    std::uint16_t base = 0;     // 0: "com" part not valid
    std::uint16_t divisor = 0;  // 0: "baud" part not valid
    std::optional<std::uint8_t> lineControl;
    bool ready() const { return base != 0 && divisor != 0; }
};

PortLine parsePortLine(std::string_view line);

// Script file name of a satellite: its name followed by "com.dta".
std::string rigScriptName(std::string_view cp437SatName);

// Lines longer than this are cut, as the script reader's fixed line buffer did.
inline constexpr std::size_t maxScriptLine = 80;

}  // namespace tuning
