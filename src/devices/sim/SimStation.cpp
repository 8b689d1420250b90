/*
 * Moves two rotator axes in clock time without a timer: advance() works out from the time since
 * its last call how far an axis has turned towards its latched target. The methods here that read
 * or change the motion call it first, so time already past counts under the old settings. Status
 * reads compare the selected channel's position with its target, and writeState prints the whole
 * state as text.
 */
#include "devices/sim/SimStation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace devices::sim {

SimStation::SimStation(const pc::Clock& c, const SimSettings& s)
    : clock(c), settings(s), unitOn(s.unitOn) {
    // Without a scale a turn is 256 counts, so 60 seconds give 256 / 60000, about 0.0043 counts
    // per ms. Turn seconds of zero or less give speed 0, and the axis stands still.
    const double azTurn = s.scale ? s.scale->azimuthTurnCounts() : 256;
    const double elTravel = s.scale ? s.scale->elevationTravelCounts() : 256;
    axes[0].countsPerMs = s.azTurnSeconds > 0 ? std::fabs(azTurn) / (s.azTurnSeconds * 1000) : 0;
    axes[1].countsPerMs = s.elTurnSeconds > 0 ? std::fabs(elTravel) / (s.elTurnSeconds * 1000) : 0;
    axes[0].position = std::clamp(s.azParkCount, 0.0, 255.0);
    axes[1].position = std::clamp(s.elParkCount, 0.0, 255.0);
    // The targets start at the count nearest the parked position, so the rotators do not set off
    // for 0 at start.
    for (std::size_t i = 0; i < 2; ++i)
        latches.target[i] = static_cast<std::uint8_t>(std::lround(axes[i].position));
    lastMs = clock.elapsedMs();
}

void SimStation::advance() {
    const std::int64_t now = clock.elapsedMs();
    const double dt = static_cast<double>(now - lastMs);
    // Moved on even while the unit is off; otherwise switching on would make up the whole off time
    // in one jump.
    lastMs = now;
    if (dt <= 0 || !unitOn) return;
    for (std::size_t i = 0; i < 2; ++i) {
        Axis& a = axes[i];
        if (a.manual || a.jammed) continue;
        const double goal = latches.target[i];
        const double step = a.countsPerMs * dt;
        // The last step lands exactly on the target instead of swinging about it.
        if (std::fabs(goal - a.position) <= step)
            a.position = goal;
        else
            a.position += goal > a.position ? step : -step;
    }
}

std::uint8_t SimStation::readStatus() {
    advance();
    if (!unitOn) return ControlUnitLatches::status(false, false, false);
    const std::size_t ch = idx(latches.selected());
    // Positions are fractions and targets whole counts: 99.6 is at target 100, 99.4 is not.
    const bool atTarget = std::fabs(axes[ch].position - latches.target[ch]) <= 0.5;
    return ControlUnitLatches::status(true, atTarget, axes[ch].manual);
}

void SimStation::writeControl(std::uint8_t value) {
    // The time up to this write still belongs to the old target.
    advance();
    latches.writeControl(value);
}

void SimStation::setUnitOn(bool on) {
    advance();
    unitOn = on;
}

void SimStation::setManual(int channel, bool manual) {
    advance();
    axes[idx(channel)].manual = manual;
}

void SimStation::setJammed(int channel, bool jammed) {
    advance();
    axes[idx(channel)].jammed = jammed;
}

void SimStation::turnTo(int channel, double count) {
    advance();
    axes[idx(channel)].position = count;
}

void SimStation::turnToDegrees(int channel, double degrees) {
    if (!settings.scale) return;
    advance();
    Axis& a = axes[idx(channel)];
    a.position = channel == 0 ? settings.scale->azimuthToPosition(degrees, a.position)
                              : settings.scale->elevationToPosition(degrees);
}

double SimStation::position(int channel) {
    advance();
    return axes[idx(channel)].position;
}

void SimStation::addStateWriter(std::function<void(std::ostream&)> writer) {
    stateWriters.push_back(std::move(writer));
}

void SimStation::writeState(std::ostream& out) {
    advance();
    char buf[200];
    std::snprintf(buf, sizeof buf, "unit %s\ncontrol 0x%02X\n", unitOn ? "on" : "off",
                  latches.control);
    out << buf;
    static constexpr const char* names[2] = {"az", "el"};
    for (int ch = 0; ch < 2; ++ch) {
        const Axis& a = axes[idx(ch)];
        const std::uint8_t t = latches.target[idx(ch)];
        out << names[ch] << " target " << static_cast<int>(t) << " position ";
        std::snprintf(buf, sizeof buf, "%.2f", a.position);
        out << buf;
        if (settings.scale) {
            const double td =
                ch == 0 ? settings.scale->countToAzimuth(t) : settings.scale->countToElevation(t);
            const double pd = ch == 0 ? settings.scale->countToAzimuth(a.position)
                                      : settings.scale->countToElevation(a.position);
            std::snprintf(buf, sizeof buf, " targetDeg %.2f positionDeg %.2f", td, pd);
            out << buf;
        }
        out << " mode " << (a.manual ? "manual" : "auto") << (a.jammed ? " jammed" : "") << '\n';
    }
    for (const auto& w : stateWriters) w(out);
}

}  // namespace devices::sim
