#include "platform/hamlib/RotctldUnit.hpp"

#include <charconv>
#include <cmath>

namespace platform::hamlib {

std::string RotctldUnit::degreesText(double v) {
    // On a rotator whose range runs 0-360, 360 and 0 are its two ends: the
    // direction is the same, so it is sent as 0, never as 359.99.
    v = std::round(v * 100) / 100;
    v = std::fmod(v, 360.0);
    if (v < 0) v += 360;
    if (v >= 359.995 || v == 0) v = 0;  // and never -0.00
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
}

namespace {

// Elevation keeps its sign and range: the daemon's limits decide.
std::string elevationText(double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, std::round(v * 100) / 100,
                           std::chars_format::fixed, 2);
    std::string s(buf, r.ptr);
    return s == "-0.00" ? "0.00" : s;
}

}  // namespace

std::unique_ptr<RotctldUnit> RotctldUnit::open(const DaemonAddress& address,
                                               const CountScale& scale, std::string& error,
                                               RotctldTiming timing) {
    std::unique_ptr<RotctldUnit> unit(new RotctldUnit(address, scale, timing));
    std::string why;
    if (!unit->client.connect(why)) {
        error = "no rotctld answers at " + address.text() + " (" + why +
                "; start it first, for example rotctld -m MODEL -r DEVICE)";
        return nullptr;
    }
    // The position is known before the first register read, so the start-up
    // check finds the rotators at once.
    if (!unit->pollPosition()) {
        error = "rotctld at " + address.text() + " does not report a position";
        return nullptr;
    }
    unit->lastPoll = Clock::now();
    unit->client.start([u = unit.get()](LineClient&) { return u->work(); },
                       [u = unit.get()](bool up) {
                           if (up) return;
                           std::lock_guard lock(u->mutex);
                           u->positionKnown = false;  // asked again once the daemon is back
                           u->sentOnce = false;       // and the target sent again
                       });
    return unit;
}

RotctldUnit::RotctldUnit(const DaemonAddress& address, const CountScale& s, RotctldTiming t)
    : scale(s), timing(t), client(address, t.line) {}

RotctldUnit::~RotctldUnit() {
    client.stop();
}

bool RotctldUnit::answering() const {
    std::lock_guard lock(mutex);
    return client.linked() && positionKnown;
}

int RotctldUnit::positionCommandsSent() const {
    std::lock_guard lock(mutex);
    return pCommands;
}

void RotctldUnit::writeControl(std::uint8_t value) {
    const int ch = latches.writeControl(value);
    if (ch < 0) return;
    std::lock_guard lock(mutex);
    const auto i = static_cast<std::size_t>(ch);
    target[i] = latches.target[i];
    latched[i] = true;
    latchedAt[i] = Clock::now();
}

std::uint8_t RotctldUnit::readStatus() {
    bool on = false;
    bool atTarget = false;
    {
        std::lock_guard lock(mutex);
        const int ch = latches.selected();
        const auto i = static_cast<std::size_t>(ch);
        on = client.linked() && positionKnown;
        if (on) {
            const double t = latches.target[i];
            const double count = ch == ControlUnitLatches::azimuth
                                     ? scale.azimuthToPosition(positionDeg[i], t)
                                     : scale.elevationToPosition(positionDeg[i]);
            atTarget = std::fabs(count - t) <= 0.5;
        }
    }
    return ControlUnitLatches::status(on, atTarget, false);
}

int RotctldUnit::work() {
    const auto now = Clock::now();
    if (now - lastTarget >= std::chrono::milliseconds(timing.targetMs)) sendSettledTarget();
    if (Clock::now() - lastPoll >= std::chrono::milliseconds(timing.pollMs)) {
        pollPosition();
        lastPoll = Clock::now();
    }
    return timing.settleMs;
}

// One "P" when a latched target has settled and one axis's differs from the
// present position by more than half a count: a ramp, which leaves the targets
// where the rotators are, sends nothing.
void RotctldUnit::sendSettledTarget() {
    std::array<double, 2> want{};
    {
        std::lock_guard lock(mutex);
        if (!positionKnown) return;
        const auto now = Clock::now();
        bool moves = false;
        for (std::size_t i = 0; i < 2; ++i) {
            want[i] = positionDeg[i];  // an axis never latched stays where it is
            if (!latched[i]) continue;
            if (now - latchedAt[i] < std::chrono::milliseconds(timing.settleMs)) return;
            const double t = target[i];
            const double present = i == 0 ? scale.azimuthToPosition(positionDeg[i], t)
                                          : scale.elevationToPosition(positionDeg[i]);
            want[i] = i == 0 ? scale.countToAzimuth(t) : scale.countToElevation(t);
            if (std::fabs(present - t) > 0.5) moves = true;
        }
        if (!moves || (sentOnce && want == lastSentDeg)) return;
    }
    const std::string command = "P " + degreesText(want[0]) + " " + elevationText(want[1]);
    const auto answer = client.ask(command, "set_pos:");
    if (!answer) return;
    lastTarget = Clock::now();
    sentOnce = true;
    lastSentDeg = want;  // a refused target is not sent again
    {
        std::lock_guard lock(mutex);
        ++pCommands;
    }
    if (answer->code == 0) {
        if (!refusedKind.empty()) board.clear(refusedKind);
        refusedKind.clear();
    } else {
        refusedKind = "rotctld P " + std::to_string(answer->code);
        board.raise(refusedKind,
                    "rotctld: " + command + " -> RPRT " + std::to_string(answer->code));
    }
}

// One "p": the position for the at-target line. False when the daemon gave no
// readable position; the unit then reads as off until it does.
bool RotctldUnit::pollPosition() {
    const auto answer = client.ask("p", "get_pos:");
    if (!answer) return false;
    std::optional<double> az, el;
    if (answer->code == 0 && !answer->malformed && answer->values.size() == 2) {
        az = wholeNumber(answer->values[0]);
        el = wholeNumber(answer->values[1]);
    }
    const bool readable = az && el;
    {
        std::lock_guard lock(mutex);
        positionKnown = readable;
        if (readable) positionDeg = {*az, *el};
    }
    if (readable) {
        board.clear("rotctld p");
    } else {
        std::string text = answer->text.substr(0, 40);
        board.raise("rotctld p", "rotctld: p -> " + text);
    }
    return readable;
}

}  // namespace platform::hamlib
