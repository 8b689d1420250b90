#pragma once
// The PC clock as --clock and --clock-utc start it: the line the program prints
// on stderr at start, with the PC clock and its UTC side by side; and the
// readings of the clock that the time keeper computes from.

#include <optional>
#include <string>

#include "orbit/TimeKeeper.hpp"
#include "pc/Clock.hpp"
#include "pc/Files.hpp"
#include "pc/Machine.hpp"
#include "texts/Catalogue.hpp"

namespace shell {

// "PC clock 2018-01-21 14:00:00 = 12:00:00 UTC", the UTC date too when it is
// another day. given is the PC clock, or UTC when givenIsUtc; the PC clock runs
// offsetHours ahead of UTC.
std::string clockStartLine(const pc::DateTime& given, bool givenIsUtc, int offsetHours);

// clockOffsetHours of the station's TRCFG.DTA; empty when it cannot be read
// (the start-up then shows its own screen for the file).
std::optional<int> configuredClockOffset(const pc::FileSystem& files);

// A reading of the PC clock (the front-end has its turn, as at every reading)
// with the program time just after it.
orbit::ClockReading readClock(pc::Machine& machine);

// The tracking time of a satellite set-up: the PC date, then the time. A clock
// before the element epoch ends the program on its stop screen.
void startTrackingTime(pc::Machine& machine, orbit::TimeKeeper& time,
                       const orbit::ElementSet& elements, double elevation,
                       const texts::Catalogue& text);

}  // namespace shell
