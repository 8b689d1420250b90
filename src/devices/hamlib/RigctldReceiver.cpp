/*
 * Passes the dial of a pulse-tuned receiver on to a rig daemon. The pulse side leaves the dial's
 * value in an atomic, and the worker compares it with the value it last sent, so pulses arriving
 * between two commands merge into one. A lost link forgets the sent value, which makes the two
 * differ again.
 */
#include "devices/hamlib/RigctldReceiver.hpp"

namespace devices::hamlib {

std::unique_ptr<RigctldReceiver> RigctldReceiver::open(const DaemonAddress& address,
                                                       std::string& error, LineTiming timing) {
    std::unique_ptr<RigctldReceiver> rx(new RigctldReceiver(address, timing));
    if (!rx->client.open(
            LinkOpening::toldOn("rigctld", address, rx->board),
            [r = rx.get()](LineClient&) { return r->work(); },
            [r = rx.get()](bool up) {
                if (!up) r->sentHz = -1;  // a daemon that comes back gets the latest dial
            },
            error))
        return nullptr;
    return rx;
}

RigctldReceiver::RigctldReceiver(const DaemonAddress& address, LineTiming timing)
    : client(address, timing) {}

RigctldReceiver::~RigctldReceiver() {
    // The worker uses the board and the fields declared after client, so it must end before they
    // are destroyed.
    client.stop();
}

void RigctldReceiver::controlWritten(std::uint8_t control) {
    if (dial.controlWritten(control) == PulseDial::Edge::None) return;
    wantedHz.store(dial.dialHz());
    // Woken only after the store, so the worker finds the new value.
    client.wake();
}

void RigctldReceiver::setStepMHz(double mhz) {
    dial.setStepMHz(mhz);
}

int RigctldReceiver::work() {
    using Clock = std::chrono::steady_clock;
    // Read once, so the command and sentHz agree even if the dial moves during the exchange.
    const std::int64_t hz = wantedHz.load();
    if (hz == sentHz) {
        // Idle: a frequency query tells whether the daemon is still there.
        if (Clock::now() - lastAsked >= std::chrono::milliseconds(keepAliveMs)) {
            lastAsked = Clock::now();
            client.ask("f", "get_freq:");
        }
        return keepAliveMs;
    }
    const auto since = Clock::now() - lastSent;
    // A pulse 100 ms after the last command waits 150 more; rounding up avoids waking just short
    // of the spacing.
    if (since < std::chrono::milliseconds(sendSpacingMs))
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(
                                    std::chrono::milliseconds(sendSpacingMs) - since)
                                    .count());
    const std::string command = "F " + std::to_string(hz);
    const auto answer = client.ask(command, "set_freq:");
    lastAsked = lastSent = Clock::now();
    // sentHz is left as it was, so the dial's value is still due on the next round.
    if (!answer) return sendSpacingMs;
    sentHz = hz;  // a refused frequency is not sent again; the next pulse is
    if (answer->code == 0) {
        ackedHz.store(hz);
        if (!refusedKind.empty()) board.clear(refusedKind);
        refusedKind.clear();
    } else {
        refusedKind = "rigctld F " + std::to_string(answer->code);
        board.raise(refusedKind,
                    "rigctld: " + command + " -> RPRT " + std::to_string(answer->code));
    }
    return sendSpacingMs;
}

}  // namespace devices::hamlib
