/*
 * Keeps a rig's receive and transmit frequencies in step with the latest posted values. tune()
 * only stores the values under the mutex and wakes the line client, whose worker runs work(): it
 * copies them, adds the operator's offsets and sends what has moved enough. Results go back to
 * other threads through atomics, while the tried and acknowledged values stay with the worker. A
 * lost link resets those values, so the next round sends everything again.
 */
#include "platform/hamlib/RigctldCat.hpp"

#include <algorithm>
#include <cmath>

namespace platform::hamlib {

namespace {

// Empty for an error code, a missing value, or a number outside 0 to 1e12. The negated test also
// refuses NaN, and the upper bound keeps llround within range.
std::optional<std::int64_t> frequencyOf(const LineClient::Answer& answer) {
    if (answer.code != 0 || answer.values.empty()) return std::nullopt;
    const auto hz = wholeNumber(answer.values.front());
    if (!hz || !(*hz > 0) || *hz > 1e12) return std::nullopt;
    return std::llround(*hz);
}

std::int64_t distance(std::int64_t a, std::int64_t b) {
    return a > b ? a - b : b - a;
}

int millisecondsUntil(std::chrono::steady_clock::time_point t) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(t - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 1));
}

}  // namespace

std::unique_ptr<RigctldCat> RigctldCat::open(const DaemonAddress& address, std::int64_t stepHz,
                                             std::string& error, LineTiming timing) {
    std::unique_ptr<RigctldCat> rig(new RigctldCat(address, stepHz, timing));
    std::string why;
    if (!rig->client.connect(why)) {
        error = "rigctld at " + address.text() + ": " + why;
        return nullptr;
    }
    const std::string lost = address.text();
    rig->client.start([r = rig.get()](LineClient&) { return r->work(); },
                      [r = rig.get(), lost](bool up) {
                          if (up) {
                              r->board.clear("rigctld link");
                          } else {
                              r->board.raise("rigctld link", platform::NoticeWording::NoAnswer,
                                             lost);
                              r->linkLost();
                          }
                      });
    return rig;
}

RigctldCat::RigctldCat(const DaemonAddress& address, std::int64_t stepHz, LineTiming timing)
    : client(address, timing), step(stepHz < 0 ? 0 : stepHz) {}

RigctldCat::~RigctldCat() {
    client.stop();
}

void RigctldCat::tune(std::int64_t rxHz, std::int64_t txHz, std::uint32_t p) {
    {
        std::lock_guard lock(mutex);
        const Wanted w{rxHz, txHz, p, true};
        if (wanted == w) return;
        wanted = w;
    }
    client.wake();
}

// A daemon that comes back is set to the latest values again.
void RigctldCat::linkLost() {
    // -1 makes the next round send whatever the step is, and clearing seen.posted makes the wanted
    // values look new. The dial offsets are kept, so an outage does not undo the operator's
    // tuning.
    triedRx = triedTx = ackRx = ackTx = -1;
    splitOn = false;
    seen.posted = false;
}

std::optional<LineClient::Answer> RigctldCat::ask(const std::string& command, const char* header) {
    sent.fetch_add(1, std::memory_order_relaxed);
    return client.ask(command, header);
}

// One round of the worker; the result is how many milliseconds it can wait before the next.
int RigctldCat::work() {
    using Steady = std::chrono::steady_clock;
    Wanted w;
    {
        std::lock_guard lock(mutex);
        w = wanted;
    }
    if (!w.posted) return readBackMs;
    const auto now = Steady::now();
    const bool readBackDue = now >= nextReadBack;
    if (w == seen && !readBackDue) return millisecondsUntil(nextReadBack);
    if (now < lastSent + std::chrono::milliseconds(sendSpacingMs))
        return millisecondsUntil(lastSent + std::chrono::milliseconds(sendSpacingMs));
    // Set only after the spacing check: values that came too early still differ from seen and are
    // sent in a later round.
    seen = w;
    if (readBackDue) nextReadBack = now + std::chrono::milliseconds(readBackMs);
    if (w.pass != pass) {
        pass = w.pass;
        rxOffset.store(0);
        txOffset = 0;
    }
    lastSent = now;

    // Split first, so that "I" finds the transmit VFO. A lost link ends the
    // round; the client reconnects and linkLost() starts the rig afresh.
    const bool wantSplit = w.txHz > 0 && !splitRefused;
    if (wantSplit != splitOn) {
        const auto a = ask(wantSplit ? "S 1 VFOB" : "S 0 VFOA", "set_split_vfo:");
        if (!a) return sendSpacingMs;
        // A refused "S 0" also counts as split off, otherwise it would be sent again every round.
        if (a->code == 0 || !wantSplit) {
            splitOn = wantSplit;
        } else {
            splitRefused = true;
            board.raise("rigctld split", platform::NoticeWording::NoSplit, client.address().text());
        }
        if (splitOn) triedTx = ackTx = -1;
    }
    const std::int64_t rx = w.rxHz + rxOffset.load();
    // Measured from the last frequency tried, so slow drift adds up until it passes the step. With
    // a step of 10, a move from 145000000 to 145000010 is not sent, but 145000011 is. A refused
    // frequency is not repeated until it has moved too.
    if (w.rxHz > 0 && (triedRx < 0 || distance(rx, triedRx) > step)) {
        const auto a = ask("F " + std::to_string(rx), "set_freq:");
        if (!a) return sendSpacingMs;
        triedRx = rx;
        if (a->code == 0) ackedRx.store(ackRx = rx);
    }
    const std::int64_t tx = w.txHz + txOffset;
    if (splitOn && w.txHz > 0 && (triedTx < 0 || distance(tx, triedTx) > step)) {
        const auto a = ask("I " + std::to_string(tx), "set_split_freq:");
        if (!a) return sendSpacingMs;
        triedTx = tx;
        if (a->code == 0) ackedTx.store(ackTx = tx);
    }
    // A dial turned away from what the rig acknowledged is the operator's.
    const std::int64_t turn = std::max<std::int64_t>(2 * step, 50);
    if (readBackDue && ackRx > 0) {
        const auto a = ask("f", "get_freq:");
        if (!a) return sendSpacingMs;
        if (auto hz = frequencyOf(*a); hz && distance(*hz, ackRx) > turn) {
            // The turn is added to earlier ones: 145003000 read against 145000000 acknowledged
            // adds 3000. Taking the reading as tried and acknowledged keeps the next round from
            // sending it back or counting it twice.
            rxOffset.fetch_add(*hz - ackRx);
            ackedRx.store(ackRx = triedRx = *hz);
        }
    }
    if (readBackDue && splitOn && ackTx > 0) {
        const auto a = ask("i", "get_split_freq:");
        if (!a) return sendSpacingMs;
        if (auto hz = frequencyOf(*a); hz && distance(*hz, ackTx) > turn) {
            txOffset += *hz - ackTx;
            ackedTx.store(ackTx = triedTx = *hz);
        }
    }
    return sendSpacingMs;
}

}  // namespace platform::hamlib
