#pragma once
// The PC clock as --clock and --clock-utc start it: the line the program prints
// on stderr at start, with the PC clock and its UTC side by side.

#include <optional>
#include <string>

#include "pc/Clock.hpp"
#include "pc/Files.hpp"

namespace shell {

// "PC clock 2018-01-21 14:00:00 = 12:00:00 UTC", the UTC date too when it is
// another day. given is the PC clock, or UTC when givenIsUtc; the PC clock runs
// offsetHours ahead of UTC.
std::string clockStartLine(const pc::DateTime& given, bool givenIsUtc, int offsetHours);

// clockOffsetHours of the station's TRCFG.DTA; empty when it cannot be read
// (the start-up then shows its own screen for the file).
std::optional<int> configuredClockOffset(const pc::FileSystem& files);

}  // namespace shell
