#include "rotator/Rotator.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/Cp437.hpp"
#include "base/Numbers.hpp"

namespace rotator {

using T = texts::TextId;

namespace {

constexpr std::uint8_t azimuthSelect = 0x08;  // control bit 3: 1 azimuth, 0 elevation
constexpr std::uint8_t latchStrobe = 0x01;    // control bit 0
constexpr std::uint8_t unitOnBit = 0x80;      // status bit 7
constexpr std::uint8_t atTargetBit = 0x10;    // status bit 4
constexpr std::uint8_t manualBit = 0x08;      // status bit 3

constexpr std::string_view blanks31 = "                               ";
static_assert(blanks31.size() == 31);

// The values in which the two axes differ. Where a step itself differs, the
// code asks isAzimuth.
struct AxisFacts {
    std::string_view tag;  // appended by a start-up ramp that trips
    int column;            // the status field at (column, 25); read-outs and prompts on row 24
    bool datafiles::TrackerConfig::*lock;        // an overdue move is stopped
    double datafiles::LoadedConfig::*turnHours;  // supervision time of a full turn; 0 = off
    double turnDegrees;                          // the travel of a full turn
    int lowTone, highTone;                       // the overdue alarm, Hz
    texts::TextId ready, moving, noControl, stop, unknown;  // 31 characters, the EL stop 32
    texts::TextId manualLabel;  // padded to 30 characters with the 3-wide reading
    int readOutDelayMs;         // after each write of the manual read-out ramp
    int firstTrustedCount;      // a read-out tripping lower keeps the last reading
};

constexpr std::array<AxisFacts, 2> axisFacts{{
    {.tag = "AZ",
     .column = 14,
     .lock = &datafiles::TrackerConfig::azLock,
     .turnHours = &datafiles::LoadedConfig::azTurnHours,
     .turnDegrees = 360,
     .lowTone = 300,
     .highTone = 600,
     .ready = T::azReady,
     .moving = T::azMoving,
     .noControl = T::azNoControl,
     .stop = T::azStop,
     .unknown = T::azUnknown,
     .manualLabel = T::azManual,
     .readOutDelayMs = 1,
     .firstTrustedCount = 4},
    {.tag = "EL",
     .column = 48,
     .lock = &datafiles::TrackerConfig::elLock,
     .turnHours = &datafiles::LoadedConfig::elTurnHours,
     .turnDegrees = 90,
     .lowTone = 800,
     .highTone = 1200,
     .ready = T::elReady,
     .moving = T::elMoving,
     .noControl = T::elNoControl,
     .stop = T::elStop,
     .unknown = T::elUnknown,
     .manualLabel = T::elManual,
     .readOutDelayMs = 0,
     .firstTrustedCount = 0},
}};

constexpr std::size_t manualReadOutWidth = 30;

const AxisFacts& facts(const Axis& x) {
    return axisFacts[static_cast<std::size_t>(x.channel)];
}

bool isAzimuth(const Axis& x) {
    return x.channel == azimuthChannel;
}

// The rounded count's low byte, all that reaches the latch.
std::uint8_t latchValue(double count) {
    return static_cast<std::uint8_t>(static_cast<unsigned long>(base::Round(count)) & 0xFF);
}

}  // namespace

double supervisionElapsedHours(double nowHours, double startHours) {
    double d = nowHours - startHours;
    if (d >= 12) d -= 24;
    if (d < -12) d += 24;
    return d;
}

Rotator::Rotator(pc::Machine& m, const datafiles::LoadedConfig& c,
                 const datafiles::MessageLines& lines, const orbit::Satellite& s, map::WorldMap& w,
                 texts::Catalogue text)
    : machine(m), catalogue(text), config(c), messages(lines), satellite(s), worldMap(w) {}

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
        if (r.ioCode != 0) pc::ioStop(r.failedFile, r.ioCode);
        datafiles::fatalFileError(machine, r.failedFile, r.toolHint, catalogue);
    }
    calibration = *r.calibration;
    controlMinElevation = calibration.elControlMinDeg;
    controlMinElevationBase = calibration.elControlMinDeg;
}

// --- start-up check ---

void Rotator::startupRotatorCheck() {
    std::uint8_t lastScan = 0;
    startupPhase = true;
    for (;;) {
        rotatorCheckResult.clear();
        antennaExecution();
        const std::string_view result = rotatorCheckResult.view();
        if (result == "AZEL" || result == "ELAZ")
            antennaControl = true;
        else
            reportMissingChannels(result);
        showControlPrompt();
        if (machine.keyPressed()) {
            if (machine.readKey() == 0) lastScan = machine.readKey();
        }
        // F2 is "Ei antennien ohjausta": it goes on without control even when
        // both channels answered in the same round.
        if (lastScan == pc::scan::F1 || lastScan == pc::scan::F2) antennaControl = false;
        if (antennaControl || lastScan == pc::scan::F2) break;
    }
    startupPhase = false;
}

// A single channel that answered is told with a tone; none, in silence.
void Rotator::reportMissingChannels(std::string_view result) {
    auto& d = machine.display;
    d.gotoXY(19, messages.messageRow1);
    if (result == "EL") {
        d.textColor(31);
        d.write(catalogue[T::rotatorNoAzimuth]);
        machine.speaker.tone(300);
        machine.delay(2000);
        machine.speaker.noTone();
    } else if (result == "AZ") {
        d.textColor(31);
        d.write(catalogue[T::rotatorNoElevation]);
        machine.speaker.tone(800);
        machine.delay(2000);
        machine.speaker.noTone();
    } else {
        d.textColor(15);
        d.write(catalogue[T::rotatorNone]);
    }
}

void Rotator::showControlPrompt() {
    auto& d = machine.display;
    d.gotoXY(15, messages.messageRow2);
    d.textColor(14);
    d.write(catalogue[T::rotatorPromptLine1]);
    d.gotoXY(15, messages.messageRow3);
    d.write(catalogue[T::rotatorPromptSwitch]);
    d.textColor(12);
    d.write(catalogue[T::rotatorPromptNow]);
    d.textColor(14);
    d.write(catalogue[T::rotatorPromptBoth]);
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
            writeAt(48, 25, catalogue[T::rotatorControlFrom]);
            machine.display.write(base::formatReal(controlMinElevation, 3, 0));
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
    executeAxis(azimuth, satellite.look.elevation, satellite.look.azimuth);
    executeAxis(elevation, satellite.look.elevation, satellite.look.elevation);
}

// One axis's part of the execution, e the satellite's elevation.
void Rotator::executeAxis(Axis& x, double e, double direction) {
    const AxisFacts& f = facts(x);
    selectRotatorChannel(x.channel);
    currentRotatorChannel = x.channel;
    if (x.supervisionState > moving && config.file.*f.lock) {
        if (x.supervisionState == overdue) rampToPosition();  // it stops where it is
        x.supervisionState = stopped;
        writeStatus(x, catalogue[f.stop]);
        // Only the azimuth counts its stops, and its first since the move began
        // returns it to idle: the next move is supervised again. The elevation's
        // stop holds until F8 or a satellite change.
        if (isAzimuth(x) && ++azLockCount == 1) x.supervisionState = idle;
        return;
    }
    if (startupPhase) {
        rotatorChannelTag.assign(f.tag);
        rampToPosition();
        return;
    }
    aim(x, direction);
    if (!rotatorUnitOn()) {
        writeAt(f.column, 24, blanks31);
        writeStatus(x, catalogue[f.noControl]);
        x.unitWasOff = true;
        return;
    }
    // A unit back on (a daemon that was stopped and continued) shows so at
    // once, not at the next AOS, and is commanded afresh. The decision may have
    // written its own text over the field already.
    if (x.unitWasOff) {
        x.unitWasOff = false;
        const std::string_view row = machine.display.rowText(25);
        if (row.substr(static_cast<std::size_t>(f.column - 1)).starts_with(catalogue[f.noControl]))
            writeAt(f.column, 25, blanks31);
        x.force = true;
    }
    manualCheck(x);
    // The azimuth was drawn by aim, before the manual check.
    if (!isAzimuth(x) && x.automatic) showAntenna(x, x.desired);
    if (x.automatic && x.moveRequest) {
        writeRotatorTarget(x.channel, latchValue(targetCount(x)));
    } else if (e >= controlMinElevation && x.automatic) {
        watchMove(x);
    }
}

// A move is watched from the cycle after its latch on: at its target the axis
// is idle, otherwise its supervision starts.
void Rotator::watchMove(Axis& x) {
    if (rotatorAtTarget()) {
        writeStatus(x, catalogue[facts(x).ready]);
        x.supervisionState = idle;
        return;
    }
    writeStatus(x, catalogue[facts(x).moving]);
    if (x.supervisionState == idle) {
        x.supervisionState = moving;
        x.fullAllowance = false;
        if (isAzimuth(x)) azLockCount = 0;
        x.moveStart = clockHours();
    }
}

// The satellite's direction plus the correction. Only the elevation is
// limited; the azimuth goes on the direction line within one turn.
void Rotator::aim(Axis& x, double direction) {
    x.desired = direction + x.correction;
    if (isAzimuth(x)) {
        if (x.automatic) showAntenna(x, x.desired > 360 ? x.desired - 360 : x.desired);
    } else {
        if (x.desired < 0) x.desired = 0;
        if (x.desired > calibration.elMaxDeg) x.desired = calibration.elMaxDeg;
    }
}

double Rotator::targetCount(Axis& x) {
    if (!isAzimuth(x)) return calibration.elevationToCount(x.desired);
    const double t = calibration.azimuthToCount(x.desired);
    // A move of more than half the span goes the long way round.
    if (std::fabs(t - lastAzTarget) > calibration.azCountSpan / 2) x.fullAllowance = true;
    lastAzTarget = t;
    return t;
}

// On a CGA screen the azimuth's status field also takes the F9 hint, so the
// decision remembers when it holds text.
void Rotator::writeStatus(const Axis& x, std::string_view text) {
    writeAt(facts(x).column, 25, text);
    if (isAzimuth(x)) azStatusRowUsed = true;
}

// The antenna on the map: the azimuth as the direction line, the elevation as
// its marker beside the satellite's. A unit that reads its position back shows
// where the antenna is, not where it was sent.
void Rotator::showAntenna(const Axis& x, double degrees) {
    if (antennaPosition)
        if (const auto at = antennaPosition->antennaDirection())
            degrees = isAzimuth(x) ? at->azimuthDeg : at->elevationDeg;
    if (isAzimuth(x)) {
        worldMap.dirLineAzimuth = degrees;
        worldMap.updateDirectionLine();
        return;
    }
    worldMap.eraseElevationMarkers();
    worldMap.drawElevationMarker(map::WorldMap::antennaMarkerX, map::WorldMap::antennaMarkerStart,
                                 map::WorldMap::antennaMarkerLast, degrees);
    worldMap.drawElevationMarker(map::WorldMap::satelliteMarkerX,
                                 map::WorldMap::satelliteMarkerStart,
                                 map::WorldMap::satelliteMarkerLast, satellite.look.elevation);
}

// --- supervision ---

int Rotator::utcHourNow(const pc::DateTime& t) const {
    int h = t.hour - config.file.clockOffsetHours;
    if (h < 0)
        h += 24;
    else if (h > 23)
        h -= 24;
    return h;
}

double Rotator::clockHours() {
    const pc::DateTime t = machine.now();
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
    auto ask = [&](Axis& x, T prompt) {
        const int column = facts(x).column;
        for (;;) {
            writeAt(column, 24, blanks31);
            d.gotoXY(column, 24);
            d.write(catalogue.fill(prompt, {base::formatReal(x.correction, 3, 0)}));
            // A rejected entry leaves the correction as it was; the prompt shows it.
            if (auto typed = machine.readReal()) {
                x.correction = *typed;
                return;
            }
        }
    };
    if (azimuth.automatic) {
        writeAt(4, 24, std::string(75, ' '));
        ask(azimuth, T::azCorrectionQuestion);
    }
    if (elevation.automatic) ask(elevation, T::elCorrectionQuestion);
    azimuth.force = elevation.force = true;
    writeAt(4, 24, std::string(70, ' '));
}

void Rotator::manualCheck(Axis& x) {
    const AxisFacts& f = facts(x);
    if (!rotatorManual()) {
        if (!x.automatic) {
            writeAt(f.column, 25, blanks31);
            x.force = true;
        }
        x.automatic = true;
        return;
    }
    x.automatic = false;
    x.supervisionState = idle;
    for (int v = 0; v <= 255; ++v) {
        writeRotatorTarget(x.channel, static_cast<std::uint8_t>(v));
        if (f.readOutDelayMs > 0) machine.delay(f.readOutDelayMs);
        if (rotatorAtTarget()) {
            if (v >= f.firstTrustedCount)
                x.manualReading =
                    isAzimuth(x) ? calibration.countToAzimuth(v) : calibration.countToElevation(v);
            const std::string_view label = catalogue[f.manualLabel];
            writeStatus(x, label);
            machine.display.write(base::formatReal(x.manualReading, 3, 0));
            machine.display.write(std::string(manualReadOutWidth - 3 - label.size(), ' '));
            showAntenna(x, x.manualReading);
            return;
        }
    }
    writeStatus(x, catalogue[f.unknown]);
}

bool Rotator::supervisionEnabled() const {
    return turnHours(azimuth) > 0 || turnHours(elevation) > 0;
}

}  // namespace rotator
