/*
 * Asks the operator for a satellite's attitude on the message rows and writes the squint angle to
 * the screen. Only K or E gets past the first question. E shows a two-second notice and returns
 * the Answer as constructed, while K leads to two number prompts whose degrees are turned into
 * radians.
 */
#include "shell/AttitudeDialogue.hpp"

#include <optional>
#include <string>

#include "platform/Cp437.hpp"
#include "platform/Numbers.hpp"

namespace shell {

using namespace platform::literals;

orbit::Attitude::Answer askAttitude(platform::Machine& machine,
                                    const datafiles::MessageLines& messages,
                                    const datafiles::PString<13>& name) {
    auto& d = machine.display;
    std::uint8_t answer = 0;
    do {
        messages.clearMessageLine(d, 1);
        d.write("   " + name.str() + " asentotiedot (ohjelmaselostus) annetaan k/e ? ");
        answer = platform::upCaseKey(machine.readKey());
    } while (answer != 'K' && answer != 'E');

    orbit::Attitude::Answer a;
    if (answer == 'E') {
        messages.clearMessageLine(d, 2);
        d.write("   Antennit suunnattu apogeessa maapallon keskipisteeseen."_cp);
        machine.delay(2000);
        messages.clearMessageLine(d, 2);
        messages.clearMessageLine(d, 1);
        return a;
    }
    messages.clearMessageLine(d, 1);
    d.write("   Kun antennit ovat apogeessa suunnattuina maapallon keskipis-"_cp);
    messages.clearMessageLine(d, 2);
    d.write("   teeseen, Alon = 180 astetta ja Alat = 0 astetta."_cp);
    std::optional<double> alon;
    while (!alon) {
        messages.clearMessageLine(d, 3);
        d.write("   Alon asteissa ? "_cp);
        alon = machine.readReal();
    }
    std::optional<double> alat;
    while (!alat) {
        // This prompt shares row 3 with the Alon entry, starting at column 30. Clearing only from
        // there to the end of the line wipes a refused Alat and leaves the accepted Alon readable.
        d.gotoXY(30, messages.messageRow3);
        d.clrEol();
        d.write("Alat asteissa ? "_cp);
        alat = machine.readReal();
    }
    // Alon is stored relative to 180 degrees, so the entry 180 becomes 0 and 270 becomes 90
    // degrees, about 1.571 radians. Alat is converted without a shift.
    a.alon = (*alon - 180) / orbit::degreesPerRadian;
    a.alat = *alat / orbit::degreesPerRadian;
    messages.clearMessageLine(d, 2);
    messages.clearMessageLine(d, 3);
    messages.clearMessageLine(d, 1);
    return a;
}

void showSquintAngle(platform::Display& display, const orbit::Attitude& attitude) {
    if (!attitude.attitudeKnown) return;
    display.gotoXY(66, 2);
    display.write(platform::formatReal(attitude.squintAngle, 3, 0));
}

}  // namespace shell
