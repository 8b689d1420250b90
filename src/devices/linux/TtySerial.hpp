#pragma once
// A real serial port through termios: raw mode, no flow control, the UART's
// speed, data bits, parity and stop bits, DTR and RTS as modem control sets them
// (or held on), and the transmit bytes written unchanged; a failed write is
// told once. Opened by shell/RadioDevices.cpp, its row of the device table.

#include <termios.h>

#include <memory>
#include <optional>
#include <string>

#include "pc/Uart8250.hpp"

namespace devices::linux {

struct TermiosLine {
    speed_t speed = B0;
    tcflag_t cflag = 0;  // CSIZE, PARENB, PARODD, CMSPAR, CSTOPB, CLOCAL, CREAD
};

// The termios form of the UART's settings; empty for a divisor that gives no
// standard speed. Five data bits with two stop bits (1.5 on the UART) become 2.
std::optional<TermiosLine> termiosFor(const pc::SerialSettings& settings);

// Opens a tty (a USB adapter under /dev/serial/by-id/ as well). Empty with one
// line of reason in error: no such device, no permission (the dialout group), not
// a serial port.
std::unique_ptr<pc::SerialLine> openTtySerial(const std::string& path, bool linesOn,
                                              std::string& error);

}  // namespace devices::linux
