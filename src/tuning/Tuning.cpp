/*
 * Follows a satellite's Doppler shift by stepping the receiver up or down with pulses on the
 * parallel port's control register, or hands the job to a CAT rig. Satellite set-up takes the
 * frequencies from a rig script or, failing that, from the frequency list; the tracking pass then
 * calls tuningCadence, which samples the slant range and lets tuningStep turn the change into a
 * target frequency and a burst of pulses. The receiver is not read back here: rxTunedFrequency is
 * dead reckoning, moved with each pulse, so the two must change together. Set-up must run before
 * the cadence, and a satellite change must clear the old range sample.
 */
#include "tuning/Tuning.hpp"

#include <algorithm>
#include <cmath>

#include "base/Numbers.hpp"
#include "datafiles/Real48.hpp"
#include "tuning/RigScript.hpp"

namespace tuning {

using T = texts::TextId;

namespace {

// The products of the F2/F3 limits are 16-bit integers: they wrap.
std::int16_t low16(long v) {
    // Keeps the low 16 bits as a signed number: 40000 becomes -25536.
    return static_cast<std::int16_t>(v);
}

constexpr std::string_view blanks31 = "                               ";

}  // namespace

// The round trip through the 6-byte form drops the mantissa bits that a double has beyond it.
// Values to be tested for equality must both go through here, since 435.150 as a plain double may
// differ from its stored form in the last bits.
double real48(double v) {
    auto b = datafiles::encodeReal48(v);
    return datafiles::decodeReal48(b);
}

// Tuned 435.1500, target 435.1476 and step 0.001 give d = 0.0024, a quotient of 2.4 and so 2
// pulses down. With the target at 435.1504 the difference is under one step and the result is 0,
// which keeps the receiver from hunting around the target.
long pulseCount(double rxTuned, double rxTarget, double step) {
    // Only frequencies and a step that are numbers tune: a Doppler of a broken
    // orbit must not pulse without end, and inf / inf is no count at all.
    if (!std::isfinite(rxTuned) || !std::isfinite(rxTarget) || !std::isfinite(step)) return 0;
    double d = rxTuned - rxTarget;
    // A step of 0 would make every difference a burst without end.
    if (!(step > 0) || !(std::fabs(d) >= step)) return 0;
    // Clamped before rounding: a quotient beyond a long is undefined to convert.
    const double q = std::clamp(d / step, -static_cast<double>(maxPulseCount),
                                static_cast<double>(maxPulseCount));
    return base::Round(q);
}

// The inner max keeps a pulse time of 0 from dividing by zero, the outer one lets a very slow
// pulse through: 30 ms gives 33 pulses, 0 ms gives 1000, and 2000 ms gives 1 rather than 0.
long burstLimit(long pulseMs) {
    return std::max(1L, burstBudgetMs / std::max(1L, pulseMs));
}

// At or above the minimum the answer is yes. Between the horizon and the minimum it waits, because
// the satellite may still climb. Below the horizon it sends early if satellite 2 has a found AOS
// before satellite 1's, if satellite 1 is the current one, or if satellite 1 has no list
// frequency.
bool rigScriptDue(const SendCheck& c) {
    if (c.elevationDeg >= c.minElevationDeg) return true;
    if (c.elevationDeg >= 0) return false;
    bool sat2First = c.aosTime2 > 1 && c.aosTime2 < c.aosTime1;
    return sat2First || c.currentIsSat1 || c.sat1ListFrequency == 0;
}

// Most links are kept as references, so later changes in the tracker are seen here without a call;
// everything in TuningLinks that is bound by reference must outlive this object. The tuned
// frequency goes through real48 so that it can compare equal to a start frequency.
Tuning::Tuning(const TuningLinks& l)
    : machine(l.machine),
      catalogue(l.text),
      config(l.config),
      messages(l.messages),
      satellite(l.satellite),
      time(l.time),
      passSearch(l.passSearch),
      doppler(l.doppler),
      testStep(l.testStep),
      antennaControl(l.antennaControl),
      rotatorControlImage(l.rotatorControlImage),
      controlMinElevationDeg(l.controlMinElevationDeg),
      trackedSat(l.currentSat),
      sat1Name(l.sat1Name),
      sat2Name(l.sat2Name) {
    rxTunedFrequency = real48(435.150);
    cat.catalogue = catalogue;
}

// Leaves the satellite's own frequencies alone; setUpFrequencyControl fills those. Clearing
// frequencyListLoaded makes the next set-up that needs the list read it again.
void Tuning::startUp() {
    rxTunedFrequency = real48(435.150);
    pulseSum = 0;
    resetBeepSpacing();
    frequencyListLoaded = false;
}

void Tuning::resetBeepSpacing() {
    testBeepSpacingMs = config.file.pulsePauseMs;
}

// Tuning writes to the control port go through here so that tuningControlByte holds the last value
// this class put out.
void Tuning::writeTuningControl(std::uint8_t value) {
    machine.ports.out8(config.lptControlPort, value);
    tuningControlByte = value;
}

// A failed read leaves frequencyListLoaded false, so the next set-up without a script tries again.
// The failure path blocks for about 5.9 s: 900 ms of tones, then 5 s for the operator to read the
// three message lines before they are cleared.
void Tuning::loadFrequencyList(const datafiles::PString<13>& currentSat) {
    if (frequencyList.read(machine.files)) {
        frequencyListLoaded = true;
        return;
    }
    auto& sp = machine.speaker;
    sp.tone(200);
    machine.delay(300);
    sp.noTone();
    sp.tone(600);
    machine.delay(300);
    sp.tone(200);
    machine.delay(300);
    sp.noTone();
    auto& d = machine.display;
    messages.clearMessageLine(d, 1);
    d.write(catalogue[T::tuningSatellite]);
    d.write(currentSat.view());
    messages.clearMessageLine(d, 2);
    d.write(catalogue[T::tuningNoFiles1]);
    messages.clearMessageLine(d, 3);
    d.write(catalogue[T::tuningNoFiles2]);
    machine.delay(5000);
    messages.clearMessageLine(d, 2);
    messages.clearMessageLine(d, 3);
    messages.clearMessageLine(d, 1);
}

// Everything is zeroed first, so nothing of the previous satellite survives when neither a script
// nor a list entry supplies a value. An active CAT rig skips the script and uses the list's
// frequencies.
void Tuning::setUpFrequencyControl(const datafiles::PString<13>& currentSat) {
    startFrequency = 0;
    uplinkFrequency = 0;
    downlinkFrequency = 0;
    frequencyOffset = 0;
    rxTargetFrequency = 0;
    doppler.rxTargetFrequency = 0;
    pulseTuningOn = false;
    currentFsk = false;
    txPerRxTurn = 0;

    pc::TextFile script;
    // The open only tests that the script exists; it is closed again before runRigScript works
    // with the file.
    if (!cat.active() &&
        script.open(machine.files, rigScriptName(currentSat.view())) == pc::io::ok) {
        script.close();
        rigScriptMode = true;
        rigSendArmed = false;  // this pass only takes the frequencies
        runRigScript(currentSat);
        rigSendArmed = true;
        pulseTuningOn = true;
        // Holds the frequency the receiver is on after the script's first pass, for the start text
        // below; it is cleared again at the end.
        startFrequency = rxTunedFrequency;
    } else {
        rigScriptMode = false;
    }

    if (!pulseTuningOn) {
        if (!frequencyListLoaded) loadFrequencyList(currentSat);
        if (const FrequencyEntry* e = frequencyList.firstMatch(currentSat)) {
            // An entry with a start of 10 MHz or less still supplies its other frequencies but
            // gives no pulse tuning.
            pulseTuningOn = e->rxStartMHz > 10;
            startFrequency = e->rxStartMHz;
            uplinkFrequency = e->uplinkMHz;
            downlinkFrequency = e->downlinkMHz;
            frequencyOffset = e->offsetMHz;
            currentFsk = e->fsk;
            txPerRxTurn = e->txPerRxTurn;
        }
        // The rig is set by CAT commands, so pulses must stay off or both would move the receiver.
        if (cat.active()) {
            pulseTuningOn = false;
            cat.setUp(machine.files.directory(), currentSat, downlinkFrequency, frequencyOffset,
                      uplinkFrequency, txPerRxTurn);
        }
    }

    writeFrequencyLines();
    // Must follow the display, which shows the start frequency. With 0 here the start differs from
    // any real tuned frequency, so tuningStep's gate depends on the AOS time alone in script mode.
    if (rigScriptMode) startFrequency = 0;
}

void Tuning::writeFrequencyLines() {
    auto& d = machine.display;
    if (uplinkFrequency > 0) {
        d.gotoXY(3, messages.messageRow2);
        d.write(catalogue.fill(T::tuningUplink, {base::formatReal(uplinkFrequency, 9, 3)}));
    }
    if (!(downlinkFrequency > 0)) return;
    d.gotoXY(3, messages.messageRow3);
    d.write(catalogue.fill(T::tuningDownlink, {base::formatReal(downlinkFrequency, 9, 3)}));
    d.write(catalogue[currentFsk ? T::tuningFsk : T::tuningNoFsk]);
    // A CAT rig starts on the down-link itself.
    const double shownStart = cat.tuningOn() ? downlinkFrequency + frequencyOffset : startFrequency;
    if (shownStart > 0) {
        d.gotoXY(3, messages.messageRow3);
        d.write(catalogue.fill(T::tuningStart, {base::formatReal(shownStart, 9, 4)}));
        d.write(catalogue[cat.tuningOn()  ? T::tuningByCat
                          : rigScriptMode ? T::tuningByScript
                                          : T::tuningByPulses]);
    } else {
        d.write(catalogue[T::tuningOff]);
    }
}

// Takes the last matching entry where setUpFrequencyControl takes the first, so a satellite listed
// twice can have different values in the two places. Satellite 1's value also feeds rigScriptDue.
void Tuning::lookUpStartFrequencies(const datafiles::PString<13>& sat1,
                                    const datafiles::PString<13>& sat2) {
    if (const FrequencyEntry* e = frequencyList.lastMatch(sat1)) sat1ListFrequency = e->rxStartMHz;
    if (const FrequencyEntry* e = frequencyList.lastMatch(sat2)) sat2ListFrequency = e->rxStartMHz;
}

// Zero marks "no sample", so the next tuningCadence only stores a range. Without this the old
// satellite's range would be set against the new one's and give a false range rate. Disarming
// keeps the script from going out until set-up arms it again.
void Tuning::resetOnSatelliteChange() {
    prevRange = 0;
    prevRangeTime = 0;
    rigSendArmed = false;
}

void Tuning::clearTuningPanel() {
    auto& d = machine.display;
    d.gotoXY(4, 23);
    d.write(blanks31);
    if (testStep > 0) {
        d.gotoXY(14, 24);
        d.write(blanks31);
    }
    if (!d.graphicsOpen()) return;  // the lines belong to the map screen
    const bool vga = d.videoMode() == pc::VideoMode::Vga;
    // The line heights are given for 200 rows and doubled for VGA: 176 becomes 352 and 182 becomes
    // 364.
    const int s = vga ? 2 : 1;
    if (vga) d.setColor(11);
    d.line(30, 176 * s, 276, 176 * s);
    d.line(20, 182 * s, 276, 182 * s);
    if (vga) d.setColor(config.file.mapColour);
}

void Tuning::testModeLabel(const datafiles::PString<13>& currentSat) {
    if (rigScriptMode || testStep <= 0) return;
    clearTuningPanel();
    auto& d = machine.display;
    d.gotoXY(18, 23);
    d.write(catalogue[cat.active() ? T::testCatLabel : T::testPulseLabel]);
    d.gotoXY(14, 24);
    d.write(catalogue[cat.active() ? T::testCatRow : T::testPulseRow]);
    d.write(currentSat.view());
    d.write("      ");
}

// The CAT rig gets its step on every call, without the 0.0015 h wait. If it is active but not
// tuning, control falls through to the pulse path, where set-up has left pulses off, so that path
// only yields Doppler lines.
std::optional<orbit::DopplerLines> Tuning::tuningCadence(bool currentIsSat1) {
    if (cat.active()) {
        auto lines = cat.step(machine.display, doppler, satellite, time, machine.clock.elapsedMs());
        if (cat.tuningOn()) {
            rxTargetFrequency = doppler.rxTargetFrequency;
            return lines;
        }
    }
    return tuningCadence(satellite.look.slantRange, passSearch.slots[currentIsSat1 ? 0 : 1].aosTime,
                         trackedSat);
}

std::optional<orbit::DopplerLines> Tuning::tuningCadence(double slantRange, double aosTime,
                                                         const datafiles::PString<13>& currentSat) {
    std::optional<orbit::DopplerLines> lines;
    // The first call after a reset has nothing to compare with and only stores the sample.
    if (prevRange == 0 || prevRangeTime == 0) {
        prevRange = slantRange;
        prevRangeTime = time.utHours;
        return lines;
    }
    // 0.0015 h is 5.4 s. The sample moves on only after a step, so the range difference always
    // spans more than that.
    if (std::fabs(time.utHours - prevRangeTime) > 0.0015) {
        lines = tuningStep(slantRange, aosTime, currentSat);
        prevRange = slantRange;
        prevRangeTime = time.utHours;
    }
    return lines;
}

std::optional<orbit::DopplerLines> Tuning::tuningStep(double slantRange, double aosTime,
                                                      const datafiles::PString<13>& currentSat) {
    // Compared as the files' reals, whoever set the tuned frequency.
    const bool gateOpen =
        real48(startFrequency) != real48(rxTunedFrequency) && time.currentTime > aosTime - 0.007;
    // While the gate is closed no pulse goes out: pulse mode just refreshes the Frx line, other
    // modes still return the range-rate lines.
    if (!gateOpen) {
        if (!pulseTuningOn)
            return doppler.rangeRateLines(slantRange, time.utHours, prevRange, prevRangeTime);
        writeFrxLine();
        return std::nullopt;
    }
    // Must come before the target is read, since it works out the new figures in the shared
    // doppler object.
    doppler.dopplerFigures(slantRange, time.utHours, prevRange, prevRangeTime, downlinkFrequency,
                           frequencyOffset);
    rxTargetFrequency = doppler.rxTargetFrequency;
    if (!pulseTuningOn) return doppler.dopplerLines(downlinkFrequency);
    const double step = config.tuningStepMHz;
    const long n = pulseCount(rxTunedFrequency, rxTargetFrequency, step);
    if (n != 0) {
        // What is cut off is not stored. The next step counts afresh from the moved
        // rxTunedFrequency: with 50 ms pulses the limit is 20, so 75 pulses to a steady target go
        // out as 20, 20, 20 and 15.
        const long burst = std::min(std::labs(n), burstLimit(pulseMs()));
        for (long i = 0; i < burst; ++i) {
            if (n > 0)
                pulse(control::downPulse, -step, -1, currentSat);
            else
                pulse(control::upPulse, step, 1, currentSat);
        }
        // The rotator's channel-select and strobe lines share the register.
        if (antennaControl) writeTuningControl(rotatorControlImage);
    }
    writeFrxLine();
    return std::nullopt;
}

// Must match the delays in pulse and showPulsePanel, or bursts outrun their budget; the 100 is the
// panel's tone. A length of 20, a pause of 30 and a spacing of 30 make 180 ms in test mode, so 5
// pulses fit in a burst.
long Tuning::pulseMs() const {
    long ms = static_cast<long>(config.file.pulseLengthMs) + config.file.pulsePauseMs;
    if (testStep > 0) ms += 100 + testBeepSpacingMs;
    return ms;
}

// The caller must pass a value, a change and a sum change of matching direction. The line is held
// for the pulse length, then put back to idle for the pause, so that the receiver sees separate
// pulses.
void Tuning::pulse(std::uint8_t value, double change, int sumChange,
                   const datafiles::PString<13>& currentSat) {
    rxTunedFrequency = real48(rxTunedFrequency + change);
    writeTuningControl(value);
    machine.delay(config.file.pulseLengthMs);
    writeTuningControl(control::idle);
    machine.delay(config.file.pulsePauseMs);
    // The sum wraps like a 16-bit integer: 32767 plus 1 shows as -32768.
    pulseSum = static_cast<std::int16_t>(pulseSum + sumChange);
    if (testStep > 0) {
        panelLabel.assign(catalogue[T::pulseLabel]);
        showPulsePanel(currentSat);
    }
    if (config.file.pulseBeep) machine.display.writeChar(7);
}

void Tuning::writeSumLine(const datafiles::PString<13>& currentSat) {
    auto& d = machine.display;
    d.gotoXY(48, 24);
    // Written piece by piece: short texts need no allocation.
    d.write(catalogue[T::pulseSum]);
    d.write(base::formatInt(pulseSum, 5));
    d.write(" ");
    d.write(currentSat.view());
}

void Tuning::showPulsePanel(const datafiles::PString<13>& currentSat) {
    auto& d = machine.display;
    d.gotoXY(48, 23);
    d.write(panelLabel.view());
    writeSumLine(currentSat);
    // With pulseBeep on, pulse writes the bell character itself, so the tone is left out here.
    if (!config.file.pulseBeep) machine.speaker.tone(500);
    machine.delay(100);
    machine.speaker.noTone();
    machine.delay(testBeepSpacingMs);
}

void Tuning::writeFrxLine() {
    auto& d = machine.display;
    d.gotoXY(54, 21);
    d.write(" Frx = ");
    d.write(base::formatReal(rxTunedFrequency, 8, 4));
    d.write(" MHz   ");
}

// The spacing must exceed ten pauses before it drops by ten, so it stays above zero. With a pause
// of 10, a spacing of 110 falls to 10 and then stays.
void Tuning::beepsFaster() {
    const long pause = config.file.pulsePauseMs;
    if (low16(10 * pause) < testBeepSpacingMs)
        testBeepSpacingMs = low16(testBeepSpacingMs - low16(10 * pause));
}

// Grows by ten pauses while below a hundred: a pause of 10 goes 10, 110, up to 910 and ends at
// 1010.
void Tuning::beepsSlower() {
    const long pause = config.file.pulsePauseMs;
    if (low16(100 * pause) > testBeepSpacingMs)
        testBeepSpacingMs = low16(testBeepSpacingMs + low16(10 * pause));
}

void Tuning::rigScriptTriggers() {
    rigScriptTriggers(satellite.look.elevation, controlMinElevationDeg, passSearch.slots[0].aosTime,
                      passSearch.slots[1].aosTime, trackedSat);
}

// One send per arming: the flag is cleared after the script has run, and setUpFrequencyControl
// sets it again.
void Tuning::rigScriptTriggers(double elevationDeg, double minElevationDeg, double aosTime1,
                               double aosTime2, const datafiles::PString<13>& currentSat) {
    if (!rigScriptMode || !pulseTuningOn || !rigSendArmed) return;
    SendCheck c;
    c.elevationDeg = elevationDeg;
    c.minElevationDeg = antennaControl ? minElevationDeg : 0;
    c.aosTime1 = aosTime1;
    c.aosTime2 = aosTime2;
    c.currentIsSat1 = currentSat == sat1Name;
    c.sat1ListFrequency = sat1ListFrequency;
    if (!rigScriptDue(c)) return;
    runRigScript(currentSat);
    rigSendArmed = false;
}

}  // namespace tuning
