#pragma once
// A serial backend that writes every setting and every byte, with the program
// time it happened at, to a text file: for tests and demos. One line per event:
//   <ms> <base> line <speed> <bits><parity><stop>
//   <ms> <base> modem DTR=<0|1> RTS=<0|1>
//   <ms> <base> byte <hex> <character or .>
// Opened by shell/RadioDevices.cpp, its row of the device table.

#include <memory>
#include <string>

#include "pc/Uart8250.hpp"

namespace devices::capture {

// Empty with the reason in error when the file cannot be written.
std::unique_ptr<pc::SerialLine> openSerialCapture(const std::string& path, pc::Clock& clock,
                                                  std::string& error);

}  // namespace devices::capture
