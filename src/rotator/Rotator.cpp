#include "rotator/Rotator.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/Cp437.hpp"
#include "platform/Numbers.hpp"

namespace rotator {

using namespace platform::literals;

namespace {

constexpr std::string_view azReadyText = "Suunta: Ohjaus valmis          ";
constexpr std::string_view elReadyText = "Korkeus: Ohjaus valmis         ";
constexpr std::string_view azMovingText = "Suunta: Muuttuu                ";
constexpr std::string_view elMovingText = "Korkeus: Muuttuu               ";
constexpr std::string_view azNoControlText = "Suunta: Ei ohjausta            ";
constexpr std::string_view elNoControlText = "Korkeus: Ei ohjausta           ";
constexpr std::string_view azStopText = "Suunta: Ohjaus SEIS            ";
constexpr std::string_view elStopText = "Korkeus: Ohjaus SEIS            ";
constexpr std::string_view azUnknownText = "Suunta: ???                    ";
constexpr std::string_view elUnknownText = "Korkeus: ???                   ";
static_assert(azReadyText.size() == 31 && elReadyText.size() == 31);
static_assert(azMovingText.size() == 31 && elMovingText.size() == 31);
static_assert(azNoControlText.size() == 31 && elNoControlText.size() == 31);
static_assert(azStopText.size() == 31 && elStopText.size() == 32);
static_assert(azUnknownText.size() == 31 && elUnknownText.size() == 31);

constexpr std::uint8_t azimuthSelect = 0x08;  // control bit 3: 1 azimuth, 0 elevation
constexpr std::uint8_t latchStrobe = 0x01;    // control bit 0
constexpr std::uint8_t unitOnBit = 0x80;      // status bit 7
constexpr std::uint8_t atTargetBit = 0x10;    // status bit 4
constexpr std::uint8_t manualBit = 0x08;      // status bit 3

constexpr std::string_view blanks31 = "                               ";
static_assert(blanks31.size() == 31);

// What differs between the axes as values; the steps that differ say so where
// they are.
struct AxisFacts {
    double datafiles::LoadedConfig::*turnHours;  // supervision time of a full turn; 0 = off
    double turnDegrees;                          // the travel of a full turn
    int lowTone, highTone;                       // the overdue alarm, Hz
};

constexpr std::array<AxisFacts, 2> axisFacts{{
    {.turnHours = &datafiles::LoadedConfig::azTurnHours,
     .turnDegrees = 360,
     .lowTone = 300,
     .highTone = 600},
    {.turnHours = &datafiles::LoadedConfig::elTurnHours,
     .turnDegrees = 90,
     .lowTone = 800,
     .highTone = 1200},
}};

const AxisFacts& facts(const Axis& x) {
    return axisFacts[static_cast<std::size_t>(x.channel)];
}

// The rounded count's low byte, all that reaches the latch.
std::uint8_t latchValue(double count) {
    return static_cast<std::uint8_t>(static_cast<unsigned long>(platform::Round(count)) & 0xFF);
}

}  // namespace

double supervisionElapsedHours(double nowHours, double startHours) {
    double d = nowHours - startHours;
    if (d >= 12) d -= 24;
    if (d < -12) d += 24;
    return d;
}

Rotator::Rotator(platform::Machine& m, const datafiles::LoadedConfig& c,
                 const datafiles::MessageLines& lines, const orbit::Satellite& s, map::WorldMap& w)
    : machine(m), config(c), messages(lines), satellite(s), worldMap(w) {}

void Rotator::writeAt(int column, int row, std::string_view text) {
    machine.display.gotoXY(column, row);
    machine.display.write(text);
}

// --- port interface ---

void Rotator::selectRotatorChannel(int channel) {
    rotatorControlImage = machine.ports.in8(controlPort());
    const std::uint8_t v = channel == azimuthChannel
                               ? static_cast<std::uint8_t>(rotatorControlImage | azimuthSelect)
                               : static_cast<std::uint8_t>(rotatorControlImage & ~azimuthSelect);
    machine.ports.out8(controlPort(), v);
}

void Rotator::writeRotatorTarget(int channel, std::uint8_t value) {
    selectRotatorChannel(channel);
    machine.ports.out8(dataPort(), value);
    const std::uint8_t c = machine.ports.in8(controlPort());
    machine.ports.out8(controlPort(), static_cast<std::uint8_t>(c | latchStrobe));
    machine.ports.out8(controlPort(), static_cast<std::uint8_t>(c & ~latchStrobe));
}

bool Rotator::rotatorUnitOn() {
    return (machine.ports.in8(statusPort()) & unitOnBit) != 0;
}
bool Rotator::rotatorAtTarget() {
    return (machine.ports.in8(statusPort()) & atTargetBit) != 0;
}
bool Rotator::rotatorManual() {
    return (machine.ports.in8(statusPort()) & manualBit) != 0;
}

void Rotator::rampToPosition() {
    if (rotatorManual()) return;
    for (int v = 0; v <= 255; ++v) {
        writeRotatorTarget(currentRotatorChannel, static_cast<std::uint8_t>(v));
        machine.delay(1);
        if (rotatorAtTarget()) {
            std::array<char, 7> joined{};
            const auto result = rotatorCheckResult.view();
            const auto tag = rotatorChannelTag.view();
            std::copy(result.begin(), result.end(), joined.begin());
            std::copy(tag.begin(), tag.end(), joined.begin() + static_cast<long>(result.size()));
            // assign keeps at most 5 characters
            rotatorCheckResult.assign({joined.data(), result.size() + tag.size()});
            return;
        }
    }
}

// --- calibration ---

void Rotator::loadRotatorCalibration() {
    CalibrationRead r = readCalibration(machine.files);
    if (!r.calibration) {
        if (r.ioCode != 0) platform::ioStop(r.failedFile, r.ioCode);
        datafiles::fatalFileError(machine, r.failedFile, r.toolHint);
    }
    calibration = *r.calibration;
    controlMinElevation = calibration.elControlMinDeg;
    controlMinElevationBase = calibration.elControlMinDeg;
}

// --- start-up check ---

void Rotator::startupRotatorCheck() {
    auto& d = machine.display;
    std::uint8_t lastScan = 0;
    startupPhase = true;
    for (;;) {
        rotatorCheckResult.clear();
        antennaExecution();
        const std::string_view result = rotatorCheckResult.view();
        if (result == "AZEL" || result == "ELAZ") {
            antennaControl = true;
        } else {
            d.gotoXY(19, messages.messageRow1);
            if (result == "EL") {
                d.textColor(31);
                d.write(" Automaattinen suunnan ohjaus EI käytössä  "_cp);
                machine.speaker.tone(300);
                machine.delay(2000);
                machine.speaker.noTone();
            } else if (result == "AZ") {
                d.textColor(31);
                d.write(" Automaattinen korkeuden ohjaus EI käytössä"_cp);
                machine.speaker.tone(800);
                machine.delay(2000);
                machine.speaker.noTone();
            } else {
                d.textColor(15);
                d.write(" Suunta- ja korkeusohjaus POISSA käytöstä  "_cp);
            }
        }
        d.gotoXY(15, messages.messageRow2);
        d.textColor(14);
        d.write("Ei antennien ohjausta <F2>   Jos antennien ohjaus,");
        d.gotoXY(15, messages.messageRow3);
        d.write("kytke ");
        d.textColor(12);
        d.write("VASTA NYT ");
        d.textColor(14);
        d.write("sekä Az- että El-automaattiohjaus"_cp);
        if (machine.keyPressed()) {
            if (machine.readKey() == 0) lastScan = machine.readKey();
        }
        // F2 is "Ei antennien ohjausta": it goes on without control even when
        // both channels answered in the same round.
        if (lastScan == platform::scan::F1 || lastScan == platform::scan::F2)
            antennaControl = false;
        if (antennaControl || lastScan == platform::scan::F2) break;
    }
    startupPhase = false;
}

// --- decision and execution ---

void Rotator::antennaDecision() {
    const double e = satellite.look.elevation;
    const double a = satellite.look.azimuth;
    if (!antennaControl) {
        if (cga()) worldMap.writeF9Hint(16);
        return;
    }
    if (elevationMark == 200) {
        elevationMark = e;
    } else if (elevationMark < 0 && e < elevationMark) {
        elevationMark = 100;
        controlMinElevation = controlMinElevationBase;
    }
    if (e < controlMinElevationBase && e <= 0) controlMinElevation = controlMinElevationBase;
    if (e < controlMinElevation) {
        if (azimuth.automatic && elevation.automatic) {
            writeAt(3, 24, "   ");
            if (cga()) {
                if (azStatusRowUsed) {
                    writeAt(14, 25, blanks31);
                    azStatusRowUsed = false;
                }
                worldMap.writeF9Hint(14);
            }
            writeAt(48, 25, "Ohjaus, kun korkeus > ");
            machine.display.write(platform::formatReal(controlMinElevation, 3, 0));
            azimuth.moveRequest = false;
            elevation.moveRequest = false;
        }
    } else {
        if (e > 1 && e > controlMinElevationBase) controlMinElevation = 0;
        decideAxis(azimuth, a);
        decideAxis(elevation, e);
    }
    antennaExecution();
}

// A move is requested beyond the threshold or when forced; the difference is
// taken plainly, with no wrap at north.
void Rotator::decideAxis(Axis& x, double direction) {
    const double change = std::fabs(direction - x.commanded);
    if (change > config.file.antennaThreshold || x.force) {
        if (x.supervisionState == idle)
            x.allowedHours = change * turnHours(x) / facts(x).turnDegrees + 0.002;
        x.commanded = direction;
        x.force = false;
        x.moveRequest = true;
    } else {
        x.moveRequest = false;
    }
}

void Rotator::antennaExecution() {
    executeAzimuth(satellite.look.elevation, satellite.look.azimuth);
    executeElevation(satellite.look.elevation);
}

void Rotator::executeAzimuth(double e, double a) {
    selectRotatorChannel(azimuthChannel);
    currentRotatorChannel = azimuthChannel;
    if (azimuth.supervisionState > moving && config.file.azLock) {
        if (azimuth.supervisionState == overdue) rampToPosition();
        azimuth.supervisionState = stopped;
        writeAt(14, 25, azStopText);
        azStatusRowUsed = true;
        if (++azLockCount == 1) azimuth.supervisionState = idle;
        return;
    }
    if (startupPhase) {
        rotatorChannelTag.assign("AZ");
        rampToPosition();
        return;
    }
    azimuth.desired = a + azimuth.correction;
    if (azimuth.automatic) {
        worldMap.dirLineAzimuth = azimuth.desired > 360 ? azimuth.desired - 360 : azimuth.desired;
        worldMap.updateDirectionLine();
    }
    if (!rotatorUnitOn()) {
        writeAt(14, 24, blanks31);
        writeAt(14, 25, azNoControlText);
        azStatusRowUsed = true;
        return;
    }
    manualAzimuthCheck();
    if (azimuth.automatic && azimuth.moveRequest) {
        const double t = calibration.azimuthToCount(azimuth.desired);
        if (std::fabs(t - lastAzTarget) > calibration.azCountSpan / 2) azimuth.fullAllowance = true;
        lastAzTarget = t;
        writeRotatorTarget(azimuthChannel, latchValue(t));
    } else if (e >= controlMinElevation && azimuth.automatic) {
        azStatusRowUsed = true;
        if (rotatorAtTarget()) {
            writeAt(14, 25, azReadyText);
            azimuth.supervisionState = idle;
        } else {
            writeAt(14, 25, azMovingText);
            if (azimuth.supervisionState == idle) {
                azimuth.supervisionState = moving;
                azimuth.fullAllowance = false;
                azLockCount = 0;
                azimuth.moveStart = clockHours();
            }
        }
    }
}

void Rotator::executeElevation(double e) {
    selectRotatorChannel(elevationChannel);
    currentRotatorChannel = elevationChannel;
    if (elevation.supervisionState > moving && config.file.elLock) {
        if (elevation.supervisionState == overdue) rampToPosition();
        elevation.supervisionState = stopped;
        writeAt(48, 25, elStopText);
        return;
    }
    if (startupPhase) {
        rotatorChannelTag.assign("EL");
        rampToPosition();
        return;
    }
    elevation.desired = e + elevation.correction;
    if (elevation.desired < 0) elevation.desired = 0;
    if (elevation.desired > calibration.elMaxDeg) elevation.desired = calibration.elMaxDeg;
    if (!rotatorUnitOn()) {
        writeAt(48, 24, blanks31);
        writeAt(48, 25, elNoControlText);
        return;
    }
    manualElevationCheck();
    if (elevation.automatic) {
        worldMap.eraseElevationMarkers();
        worldMap.drawElevationMarker(map::WorldMap::antennaMarkerX,
                                     map::WorldMap::antennaMarkerStart,
                                     map::WorldMap::antennaMarkerLast, elevation.desired);
        worldMap.drawElevationMarker(map::WorldMap::satelliteMarkerX,
                                     map::WorldMap::satelliteMarkerStart,
                                     map::WorldMap::satelliteMarkerLast, e);
    }
    if (elevation.automatic && elevation.moveRequest) {
        writeRotatorTarget(elevationChannel,
                           latchValue(calibration.elevationToCount(elevation.desired)));
    } else if (e >= controlMinElevation && elevation.automatic) {
        if (rotatorAtTarget()) {
            writeAt(48, 25, elReadyText);
            elevation.supervisionState = idle;
        } else {
            writeAt(48, 25, elMovingText);
            if (elevation.supervisionState == idle) {
                elevation.supervisionState = moving;
                elevation.fullAllowance = false;
                elevation.moveStart = clockHours();
            }
        }
    }
}

// --- supervision ---

int Rotator::utcHourNow(const platform::DateTime& t) const {
    int h = t.hour - config.file.clockOffsetHours;
    if (h < 0)
        h += 24;
    else if (h > 23)
        h -= 24;
    return h;
}

double Rotator::clockHours() {
    const platform::DateTime t = machine.now();
    return utcHourNow(t) + t.minute / 60.0 + t.second / 3600.0;
}

void Rotator::alarm(int low, int high) {
    for (int f : {low, high, low, high}) {
        machine.speaker.tone(f);
        machine.delay(300);
        machine.speaker.noTone();
    }
}

double Rotator::turnHours(const Axis& x) const {
    return config.*facts(x).turnHours;
}

void Rotator::supervisionCheck() {
    // Both ends of a move come from the PC clock: the computation time runs fast
    // in test mode and starts again from 0 at midnight.
    const bool azOn = turnHours(azimuth) > 0, elOn = turnHours(elevation) > 0;
    if (!azOn && !elOn) return;
    const double now = clockHours();
    if (azOn) superviseAxis(azimuth, now);
    if (elOn) superviseAxis(elevation, now);
}

// Only an overdue axis sounds: a stopped one (state 3) waits for F8 in silence.
void Rotator::superviseAxis(Axis& x, double now) {
    if (x.fullAllowance) x.allowedHours = turnHours(x);
    if (x.supervisionState == moving &&
        std::fabs(supervisionElapsedHours(now, x.moveStart)) > x.allowedHours)
        x.supervisionState = overdue;
    if (x.supervisionState == overdue) alarm(facts(x).lowTone, facts(x).highTone);
}

void Rotator::releaseSupervision() {
    for (Axis* x : {&azimuth, &elevation}) {
        x->fullAllowance = true;
        x->supervisionState = idle;
    }
    azLockCount = 0;
}

// The F8 release and more: both axes commanded afresh, the minimum elevation
// from the start, and the rotator last worked on stopped where it is.
void Rotator::resetForNewSatellite() {
    controlMinElevation = controlMinElevationBase;
    elevationMark = 200;
    azimuth.force = elevation.force = true;
    releaseSupervision();
    rampToPosition();
    startupPhase = false;
}

// --- pointing correction and manual read-outs ---

void Rotator::editPointingCorrection() {
    auto& d = machine.display;
    auto ask = [&](int column, std::string_view prompt, double& correction) {
        for (;;) {
            writeAt(column, 24, blanks31);
            d.gotoXY(column, 24);
            d.write(std::string(prompt) + platform::formatReal(correction, 3, 0) + ") ? ");
            // A rejected entry leaves the correction as it was; the prompt shows it.
            if (auto typed = machine.readReal()) {
                correction = *typed;
                return;
            }
        }
    };
    if (azimuth.automatic) {
        writeAt(4, 24, std::string(75, ' '));
        ask(14, "Suuntakorjaus (on ", azimuth.correction);
    }
    if (elevation.automatic) ask(48, "Korkeuskorjaus (on ", elevation.correction);
    azimuth.force = elevation.force = true;
    writeAt(4, 24, std::string(70, ' '));
}

void Rotator::manualAzimuthCheck() {
    if (!rotatorManual()) {
        if (!azimuth.automatic) {
            writeAt(14, 25, blanks31);
            azimuth.force = true;
        }
        azimuth.automatic = true;
        return;
    }
    azimuth.automatic = false;
    azimuth.supervisionState = idle;
    for (int v = 0; v <= 255; ++v) {
        writeRotatorTarget(azimuthChannel, static_cast<std::uint8_t>(v));
        machine.delay(1);
        if (rotatorAtTarget()) {
            if (v > 3) azimuth.manualReading = calibration.countToAzimuth(v);
            writeAt(14, 25, "Manual Suunta: ");
            machine.display.write(platform::formatReal(azimuth.manualReading, 3, 0));
            machine.display.write("            ");
            azStatusRowUsed = true;
            worldMap.dirLineAzimuth = azimuth.manualReading;
            worldMap.updateDirectionLine();
            return;
        }
    }
    writeAt(14, 25, azUnknownText);
    azStatusRowUsed = true;
}

void Rotator::manualElevationCheck() {
    if (!rotatorManual()) {
        if (!elevation.automatic) {
            writeAt(48, 25, blanks31);
            elevation.force = true;
        }
        elevation.automatic = true;
        return;
    }
    elevation.automatic = false;
    elevation.supervisionState = idle;
    for (int v = 0; v <= 255; ++v) {
        writeRotatorTarget(elevationChannel, static_cast<std::uint8_t>(v));
        if (rotatorAtTarget()) {
            elevation.manualReading = calibration.countToElevation(v);
            writeAt(48, 25, "Manual Korkeus: ");
            machine.display.write(platform::formatReal(elevation.manualReading, 3, 0));
            machine.display.write("           ");
            worldMap.eraseElevationMarkers();
            worldMap.drawElevationMarker(map::WorldMap::antennaMarkerX,
                                         map::WorldMap::antennaMarkerStart,
                                         map::WorldMap::antennaMarkerLast, elevation.manualReading);
            worldMap.drawElevationMarker(
                map::WorldMap::satelliteMarkerX, map::WorldMap::satelliteMarkerStart,
                map::WorldMap::satelliteMarkerLast, satellite.look.elevation);
            return;
        }
    }
    writeAt(48, 25, elUnknownText);
}

bool Rotator::supervisionEnabled() const {
    return turnHours(azimuth) > 0 || turnHours(elevation) > 0;
}

}  // namespace rotator
