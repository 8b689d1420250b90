/*
 * Asks for a satellite's attitude on the message rows, waiting at the keyboard, and writes the
 * squint angle to the display. One key picks the default or typed values; typed degrees are
 * returned as radians. Nothing is kept between calls.
 */
#include "shell/AttitudeDialogue.hpp"

#include <optional>
#include <string>

#include "base/Cp437.hpp"
#include "base/Numbers.hpp"

namespace shell {

using namespace base::literals;

orbit::Attitude::Answer askAttitude(pc::Machine& machine, const datafiles::MessageLines& messages,
                                    const datafiles::PString<13>& name,
                                    const texts::Catalogue& text) {
    using T = texts::TextId;
    auto& d = machine.display;
    std::uint8_t answer = 0;
    do {
        messages.clearMessageLine(d, 1);
        d.write(text.fill(T::attitudeQuestion, {name.view()}));
        answer = text.answer(machine.readKey());
    } while (answer != 'K' && answer != 'E');

    orbit::Attitude::Answer a;
    // E returns the Answer just as constructed, once the notice has stood for two seconds.
    if (answer == 'E') {
        messages.clearMessageLine(d, 2);
        d.write(text[T::attitudeDefault]);
        machine.delay(2000);
        messages.clearMessageLine(d, 2);
        messages.clearMessageLine(d, 1);
        return a;
    }
    messages.clearMessageLine(d, 1);
    d.write(text[T::attitudeHelp1]);
    messages.clearMessageLine(d, 2);
    d.write(text[T::attitudeHelp2]);
    std::optional<double> alon;
    while (!alon) {
        messages.clearMessageLine(d, 3);
        d.write(text[T::attitudeAlon]);
        alon = machine.readReal();
    }
    std::optional<double> alat;
    while (!alat) {
        // Clearing starts at column 30, so asking again for the latitude leaves the longitude
        // entry to its left on the row.
        d.gotoXY(30, messages.messageRow3);
        d.clrEol();
        d.write(text[T::attitudeAlat]);
        alat = machine.readReal();
    }
    // The typed longitude is shifted by 180 degrees before conversion: 180 gives 0, and 270 gives
    // 90 degrees, about 1.571 radians.
    a.alon = (*alon - 180) / orbit::degreesPerRadian;
    a.alat = *alat / orbit::degreesPerRadian;
    messages.clearMessageLine(d, 2);
    messages.clearMessageLine(d, 3);
    messages.clearMessageLine(d, 1);
    return a;
}

void showSquintAngle(pc::Display& display, const orbit::Attitude& attitude) {
    if (!attitude.attitudeKnown) return;
    display.gotoXY(66, 2);
    display.write(base::formatReal(attitude.squintAngle, 3, 0));
}

}  // namespace shell
