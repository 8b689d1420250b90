#pragma once
// The status panel's lines that the tracking cycle writes from the figures of
// the orbit room: the Doppler lines a tuning step returns and the clock text of
// the pass's reading. The rest of the panel is Tracker::writeStatusPanel.

#include "orbit/Doppler.hpp"
#include "orbit/TimeKeeper.hpp"
#include "pc/Display.hpp"
#include "texts/Catalogue.hpp"

namespace shell {

// At 54,20 and 54,21: "Frx = " (with a down-link) and the Doppler line under it,
// or the Doppler line alone on row 21; or row 20 blanked and "Lahestyi" or
// "Loittoni" with the speed in whole tens of km/h.
void writeDopplerLines(pc::Display& display, const orbit::DopplerLines& lines,
                       const texts::Catalogue& text);

// The clock text of the last reading at 36,23.
void writeClockLine(pc::Display& display, const orbit::TimeKeeper& time);

}  // namespace shell
