#include "devices/hamlib/RotctldUnit.hpp"

#include <charconv>
#include <cmath>

namespace devices::hamlib {

std::string RotctldUnit::degreesText(double v) {
    // Physical degrees as they are: beyond 360 or below 0 on a rotator with
    // overlap, and never -0.00.
    v = std::round(v * 100) / 100;
    if (v == 0) v = 0;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
}

namespace {

// The number after "Name: " in a reply's text, when there is one.
std::optional<double> named(const std::string& text, const std::string& name) {
    const auto at = text.find(name + ": ");
    if (at == std::string::npos) return std::nullopt;
    const auto from = at + name.size() + 2;
    return wholeNumber(std::string_view(text).substr(from, text.find(' ', from) - from));
}

}  // namespace

std::unique_ptr<RotctldUnit> RotctldUnit::open(const DaemonAddress& address,
                                               const CountScale& scale, std::string& error,
                                               RotctldTiming timing,
                                               std::optional<RotatorRange> range) {
    std::unique_ptr<RotctldUnit> unit(
        new RotctldUnit(address, scale, timing, range.value_or(RotatorRange{})));
    LinkOpening how;
    how.unreachable = [&address](const std::string& why) {
        return "no rotctld answers at " + address.text() + " (" + why +
               "; start it first, for example rotctld -m MODEL -r DEVICE)";
    };
    how.probe = [u = unit.get(), &address, range]() -> std::string {
        if (!range) u->physical = u->reportedRange().value_or(RotatorRange{});
        u->layout = PassLayout::whole(u->physical);
        // The position is known before the first register read, so the start-up
        // check finds the rotators at once.
        if (!u->pollPosition())
            return "rotctld at " + address.text() + " does not report a position";
        u->lastPoll = Clock::now();
        return {};
    };
    if (!unit->client.open(
            how, [u = unit.get()](LineClient&) { return u->work(); },
            [u = unit.get()](bool up) {
                if (up) return;
                std::lock_guard lock(u->mutex);
                u->positionKnown = false;  // asked again once the daemon is back
                u->sentOnce = false;       // and the target sent again
            },
            error))
        return nullptr;
    return unit;
}

RotctldUnit::RotctldUnit(const DaemonAddress& address, const CountScale& s, RotctldTiming t,
                         RotatorRange r)
    : scale(s), timing(t), physical(r), client(address, t.line) {}

std::optional<RotatorRange> RotctldUnit::reportedRange() {
    const auto answer = client.ask("\\dump_state", "dump_state:");
    if (!answer || answer->code != 0) return std::nullopt;
    const auto low = named(answer->text, "Minimum Azimuth");
    const auto high = named(answer->text, "Maximum Azimuth");
    const auto el = named(answer->text, "Maximum Elevation");
    if (!low || !high || !el) return std::nullopt;
    // Read as the operator would write it, so a range no plan can use is none.
    return parseRotatorRange(RotatorRange{*low, *high, *el}.text());
}

void RotctldUnit::useLayout(const PassLayout& l) {
    std::lock_guard lock(mutex);
    layout = l;
}

void RotctldUnit::pointAt(Direction d) {
    {
        std::lock_guard lock(mutex);
        direct = Direct::Point;
        directTarget = d;
        directAt = Clock::now();
    }
    client.wake();
}

void RotctldUnit::park() {
    {
        std::lock_guard lock(mutex);
        direct = Direct::Park;
        directAt = Clock::now();
    }
    client.wake();
}

std::optional<Direction> RotctldUnit::position() const {
    std::lock_guard lock(mutex);
    if (!positionKnown) return std::nullopt;
    return Direction{positionDeg[0], positionDeg[1]};
}

std::optional<Direction> RotctldUnit::antennaDirection() const {
    std::lock_guard lock(mutex);
    if (!positionKnown) return std::nullopt;
    return pointedDirection({positionDeg[0], positionDeg[1]}, layout.flip);
}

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
            const Direction pointed =
                pointedDirection({positionDeg[0], positionDeg[1]}, layout.flip);
            const double count = ch == ControlUnitLatches::azimuth
                                     ? scale.azimuthToPosition(pointed.azimuthDeg, t)
                                     : scale.elevationToPosition(pointed.elevationDeg);
            atTarget = std::fabs(count - t) <= 0.5;
        }
    }
    return ControlUnitLatches::status(on, atTarget, false);
}

int RotctldUnit::work() {
    const auto now = Clock::now();
    sendDirect();
    if (now - lastTarget >= std::chrono::milliseconds(timing.targetMs)) sendSettledTarget();
    if (Clock::now() - lastPoll >= std::chrono::milliseconds(timing.pollMs)) {
        pollPosition();
        lastPoll = Clock::now();
    }
    return timing.settleMs;
}

// A pre-point or a park the shell asked for, once.
void RotctldUnit::sendDirect() {
    Direct what = Direct::None;
    Direction where;
    {
        std::lock_guard lock(mutex);
        what = std::exchange(direct, Direct::None);
        where = directTarget;
    }
    if (what == Direct::Point) {
        sendPosition(where);
    } else if (what == Direct::Park) {
        const auto answer = client.ask("K", "park:");
        sentOnce = false;  // wherever the daemon parks, the next target is sent
        if (answer && answer->code != 0)
            board.raise("rotctld K", "rotctld: K -> RPRT " + std::to_string(answer->code));
    }
}

// One "P" when a latched target has settled and one axis's differs from the
// present position by more than half a count: a ramp, which leaves the targets
// where the rotators are, sends nothing. The target is the satellite direction
// the counts name, laid into the range nearest the azimuth last sent.
void RotctldUnit::sendSettledTarget() {
    Direction want;
    {
        std::lock_guard lock(mutex);
        if (!positionKnown) return;
        const auto now = Clock::now();
        const Direction pointed = pointedDirection({positionDeg[0], positionDeg[1]}, layout.flip);
        std::array<double, 2> logical = {pointed.azimuthDeg, pointed.elevationDeg};
        bool moves = false;
        for (std::size_t i = 0; i < 2; ++i) {
            // An axis never latched, or not since a direct command, stays.
            if (!latched[i] || latchedAt[i] <= directAt) continue;
            if (now - latchedAt[i] < std::chrono::milliseconds(timing.settleMs)) return;
            const double t = target[i];
            const double present = i == 0 ? scale.azimuthToPosition(logical[i], t)
                                          : scale.elevationToPosition(logical[i]);
            logical[i] = i == 0 ? scale.countToAzimuth(t) : scale.countToElevation(t);
            if (std::fabs(present - t) > 0.5) moves = true;
        }
        if (!moves) return;
        const auto& near = sentOnce ? lastSentDeg : positionDeg;
        want = physicalDirection({logical[0], logical[1]}, layout, physical, near[0], near[1]);
        if (sentOnce && want.azimuthDeg == lastSentDeg[0] && want.elevationDeg == lastSentDeg[1])
            return;
    }
    sendPosition(want);
}

bool RotctldUnit::sendPosition(Direction want) {
    const std::string command =
        "P " + degreesText(want.azimuthDeg) + " " + degreesText(want.elevationDeg);
    const auto answer = client.ask(command, "set_pos:");
    if (!answer) return false;
    lastTarget = Clock::now();
    sentOnce = true;
    lastSentDeg = {want.azimuthDeg, want.elevationDeg};  // a refused target is not sent again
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
    return true;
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

}  // namespace devices::hamlib
