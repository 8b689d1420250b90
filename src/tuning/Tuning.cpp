#include "tuning/Tuning.hpp"

#include <cmath>
#include <string>

namespace tuning {

Tuning::Tuning(platform::Machine& m, const datafiles::LoadedConfig& c,
               const datafiles::MessageLines& msg, const orbit::Satellite& sat,
               const orbit::TimeKeeper& t, const orbit::PassSearch& ps, orbit::Doppler& dop,
               const int& step, const int& scale)
    : machine(m),
      config(c),
      messages(msg),
      satellite(sat),
      time(t),
      passSearch(ps),
      doppler(dop),
      testStep(step),
      graphicsScale(scale) {}

void Tuning::setUpFrequencyControl(const datafiles::PString<13>&) {
    startFrequency = 0;
    downlinkFrequency = 0;
    frequencyOffset = 0;
    doppler.rxTargetFrequency = 0;
    pulseTuningOn = false;
    rigScriptMode = false;
}

void Tuning::lookUpStartFrequencies(const datafiles::PString<13>&, const datafiles::PString<13>&) {}

void Tuning::resetOnSatelliteChange() {
    prevRange = 0;
    prevRangeTime = 0;
    rigSendArmed = false;
}

void Tuning::clearTuningPanel() {
    auto& d = machine.display;
    d.gotoXY(4, 23);
    d.write(std::string(31, ' '));
    if (testStep > 0) {
        d.gotoXY(14, 24);
        d.write(std::string(31, ' '));
    }
    const int s = graphicsScale;
    const bool vga = d.videoMode() == platform::VideoMode::Vga;
    if (vga) d.setColor(11);
    d.line(30, 176 * s, 276, 176 * s);
    d.line(20, 182 * s, 276, 182 * s);
    if (vga) d.setColor(config.file.mapColour);
}

void Tuning::tuningCadence(bool currentIsSat1) {
    const double range = satellite.look.slantRange;
    if (prevRange == 0 || prevRangeTime == 0) {
        prevRange = range;
        prevRangeTime = time.utHours;
        return;
    }
    if (std::fabs(time.utHours - prevRangeTime) > 0.0015) {
        tuningStep(currentIsSat1);
        prevRange = range;
        prevRangeTime = time.utHours;
    }
}

void Tuning::tuningStep(bool currentIsSat1) {
    auto& d = machine.display;
    const double aos = passSearch.slots[currentIsSat1 ? 0 : 1].aosTime;
    const bool gateOpen = startFrequency != rxTunedFrequency && time.currentTime > aos - 0.007;
    if (!gateOpen) {
        doppler.showRangeRateLine(d, satellite.look.slantRange, time.utHours, prevRange,
                                  prevRangeTime);
        return;
    }
    doppler.dopplerFigures(satellite.look.slantRange, time.utHours, prevRange, prevRangeTime,
                           downlinkFrequency, frequencyOffset);
    doppler.showDopplerLines(d, downlinkFrequency);
}

void Tuning::rigScriptTriggers() {}

void Tuning::beepsFaster() {
    // The limits compare the low 16 bits of the products, as signed values.
    const auto tenPauses = static_cast<std::int16_t>(10 * config.file.pulsePauseMs);
    if (tenPauses < testBeepSpacingMs) testBeepSpacingMs -= 10 * config.file.pulsePauseMs;
}

void Tuning::beepsSlower() {
    const auto hundredPauses = static_cast<std::int16_t>(100 * config.file.pulsePauseMs);
    if (hundredPauses > testBeepSpacingMs) testBeepSpacingMs += 10 * config.file.pulsePauseMs;
}

void Tuning::resetBeepSpacing() {
    testBeepSpacingMs = config.file.pulsePauseMs;
}

}  // namespace tuning
