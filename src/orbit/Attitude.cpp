#include <cmath>
#include <optional>
#include <string>

#include "orbit/Satellite.hpp"
#include "platform/Cp437.hpp"
#include "platform/Numbers.hpp"

namespace orbit {

using namespace platform::literals;

void Attitude::setUpAttitude(platform::Machine& machine, const datafiles::MessageLines& messages,
                             double eccentricity, const datafiles::PString<13>& currentSat,
                             const datafiles::PString<13>& sat1Name,
                             const datafiles::PString<13>& sat2Name) {
    attitudeKnown = false;
    attitudeSlot = currentSat == sat1Name ? 1 : 2;
    if (!(eccentricity > 0.2)) return;
    attitudeKnown = true;
    if (currentSat == sat1Name && !(currentSat == attitudeName1)) {
        attitudeName1 = currentSat;
        Answer a = askAttitude(machine, messages, currentSat);
        alon1 = a.alon;
        alat1 = a.alat;
    }
    if (currentSat == sat2Name && !(currentSat == attitudeName2)) {
        attitudeName2 = currentSat;
        Answer a = askAttitude(machine, messages, currentSat);
        alon2 = a.alon;
        alat2 = a.alat;
    }
}

Attitude::Answer Attitude::askAttitude(platform::Machine& machine,
                                       const datafiles::MessageLines& messages,
                                       const datafiles::PString<13>& name) {
    auto& d = machine.display;
    std::uint8_t answer = 0;
    do {
        messages.clearMessageLine(d, 1);
        d.write("   " + name.str() + " asentotiedot (ohjelmaselostus) annetaan k/e ? ");
        answer = platform::upCaseKey(machine.readKey());
    } while (answer != 'K' && answer != 'E');

    Answer a;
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
        d.gotoXY(30, messages.messageRow3);
        d.clrEol();
        d.write("Alat asteissa ? "_cp);
        alat = machine.readReal();
    }
    a.alon = (*alon - 180) / degreesPerRadian;
    a.alat = *alat / degreesPerRadian;
    messages.clearMessageLine(d, 2);
    messages.clearMessageLine(d, 3);
    messages.clearMessageLine(d, 1);
    return a;
}

void Attitude::newOrbit(const OrbitState& o) {
    const PlaneAxes tilted = planeAxes(o.argPerigeeNow, o.raanNow, cosTiltIncl, sinTiltIncl);
    axisPT = tilted.p;
    axisQT = tilted.q;
    if (axisAlongQ) {
        const double length = std::fabs(apogeeLength);
        antennaX = length * axisQT.x;
        antennaY = length * axisQT.y;
        antennaZ = length * axisQT.z;
    } else {
        antennaX = apogeeLength * axisPT.x + alonOffset * axisQT.x;
        antennaY = apogeeLength * axisPT.y + alonOffset * axisQT.y;
        antennaZ = apogeeLength * axisPT.z + alonOffset * axisQT.z;
    }
}

void Attitude::earthFixedAxis(double siderealAngle) {
    const double cosT = std::cos(siderealAngle);
    const double sinT = std::sin(siderealAngle);
    const double x = antennaX * cosT + antennaY * sinT;
    const double y = antennaY * cosT - antennaX * sinT;
    const double z = antennaZ;
    const double length = std::sqrt(x * x + y * y + z * z);
    antennaUnitX = x / length;
    antennaUnitY = y / length;
    antennaUnitZ = z / length;
}

void Attitude::showSquintAngle(platform::Display& display) const {
    if (!attitudeKnown) return;
    display.gotoXY(66, 2);
    display.write(platform::formatReal(squintAngle, 3, 0));
}

}  // namespace orbit
