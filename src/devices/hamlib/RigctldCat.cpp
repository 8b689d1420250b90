/*
 * Keeps a radio's two VFOs on a moving target, with a worker that decides afresh each round what
 * the rig needs next. tune() just stores the newest target under a mutex; work() copies it and
 * goes through command spacing, a change of pass, split, dial readings and frequencies in that
 * order, and returns after at most one command with the wait until its next round. The tried
 * values decide what is sent, the acknowledged ones what a dial reading is compared with.
 * linkLost() forgets both, on the same worker, so those fields need no lock.
 */
#include "devices/hamlib/RigctldCat.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace devices::hamlib {

namespace {

// Empty for a refusal, a missing value or one outside 0 to 1e12 Hz; the upper bound also keeps
// llround within its range.
std::optional<std::int64_t> frequencyOf(const LineClient::Answer& answer) {
    if (answer.code != 0 || answer.values.empty()) return std::nullopt;
    const auto hz = wholeNumber(answer.values.front());
    if (!hz || !(*hz > 0) || *hz > 1e12) return std::nullopt;
    return std::llround(*hz);
}

std::int64_t distance(std::int64_t a, std::int64_t b) {
    return a > b ? a - b : b - a;
}

// Rounded up and at least 1, so the worker neither wakes early nor spins on a zero wait: 2.3 ms
// left gives 3.
int millisecondsUntil(std::chrono::steady_clock::time_point t) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(t - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 1));
}

constexpr const char* oddKind = "rigctld odd";
constexpr const char* splitKind = "rigctld split";

}  // namespace

std::unique_ptr<RigctldCat> RigctldCat::open(const DaemonAddress& address, const CatPacing& pacing,
                                             std::string& error, LineTiming timing) {
    // The callbacks keep the raw pointer; it stays good because handing on the unique_ptr does not
    // move the object.
    std::unique_ptr<RigctldCat> rig(new RigctldCat(address, pacing, timing));
    if (!rig->client.open(
            LinkOpening::toldOn("rigctld", address, rig->board),
            [r = rig.get()](LineClient&) { return r->work(); },
            [r = rig.get()](bool up) {
                if (!up) r->linkLost();
            },
            error))
        return nullptr;
    return rig;
}

RigctldCat::RigctldCat(const DaemonAddress& address, const CatPacing& pacing, LineTiming timing)
    : client(address, timing),
      pace{std::max<std::int64_t>(pacing.stepHz, 0), std::max(pacing.intervalMs, 1),
           std::max(pacing.leadMs, 0)} {}

RigctldCat::~RigctldCat() {
    // The worker uses the board, the mutexes and the fields declared after client, which are
    // destroyed before it, so it has to end here while they still exist.
    client.stop();
}

std::int64_t RigctldCat::dialOffsetHz(std::uint32_t p) const {
    // The worker resets the offset only in its next round; until then a caller asking for the new
    // pass gets 0, not the old pass's turn.
    std::lock_guard lock(turnMutex);
    return p == rxOffsetPass ? rxOffset : 0;
}

void RigctldCat::tune(const CatTarget& target) {
    bool news = false;
    {
        std::lock_guard lock(mutex);
        // The worker carries a target forward on its own; only a change of
        // links or pass wants it sooner.
        news = !wanted.posted || wanted.target.pass != target.pass ||
               (wanted.target.txHz > 0) != (target.txHz > 0) ||
               (wanted.target.rxHz > 0) != (target.rxHz > 0);
        wanted = Wanted{target, std::chrono::steady_clock::now(), true};
    }
    if (news) client.wake();
}

// A daemon that comes back is set up afresh: split asked again, both VFOs sent.
void RigctldCat::linkLost() {
    // With -1 the next frequency counts as never sent and goes out whatever its distance. The dial
    // offsets stay, so the operator's turns outlast an outage within a pass.
    triedRx = triedTx = ackRx = ackTx = -1;
    splitOn = false;
    splitRefused = false;
    readRxDue = readTxDue = false;
    board.clear(splitKind);
}

std::optional<LineClient::Answer> RigctldCat::ask(const std::string& command, const char* header) {
    sent.fetch_add(1, std::memory_order_relaxed);
    lastSent = std::chrono::steady_clock::now();
    auto answer = client.ask(command, header);
    if (!answer) return answer;
    // A reply no daemon writes says nothing of the rig: neither done nor refused.
    if (answer->malformed) {
        board.raise(oddKind, "rigctld: " + command + " -> " + answer->text.substr(0, 40));
        return std::nullopt;
    }
    board.clear(oddKind);
    return answer;
}

std::int64_t RigctldCat::ahead(std::int64_t hz, double hzPerS,
                               std::chrono::steady_clock::time_point now, const Wanted& w) const {
    // At -50 Hz/s, a post 40 ms old and a lead of 60 ms give 0.1 s, so -5 Hz; a post 500 ms old
    // counts as 100 ms, giving -8 Hz.
    const auto since = std::chrono::duration<double>(now - w.postedAt).count();
    const double seconds = std::min(since, maxAheadMs / 1000.0) + pace.leadMs / 1000.0;
    return hz + std::llround(hzPerS * seconds);
}

int RigctldCat::work() {
    using Steady = std::chrono::steady_clock;
    Wanted w;
    {
        std::lock_guard lock(mutex);
        w = wanted;
    }
    if (!w.posted) return readBackMs;
    const auto now = Steady::now();
    const auto interval = std::chrono::milliseconds(pace.intervalMs);
    // A wake() can bring the worker here early: 30 ms after a command with an interval of 100, it
    // waits 70 more.
    if (now < lastSent + interval) return millisecondsUntil(lastSent + interval);
    const CatTarget& t = w.target;
    if (t.pass != pass) {
        pass = t.pass;
        // Offset and pass change under one lock, so dialOffsetHz() cannot pair the new pass with
        // the old offset.
        std::lock_guard lock(turnMutex);
        rxOffset = 0;
        rxOffsetPass = pass;
        txOffset = 0;
    }
    if (now >= nextReadBack) {
        nextReadBack = now + std::chrono::milliseconds(readBackMs);
        // Without an acknowledged frequency there is nothing to compare a reading with.
        readRxDue = ackRx > 0;
        readTxDue = splitOn && ackTx > 0;
    }
    // Across a linear transponder the transmit side follows the receive dial:
    // that dial is read every few commands.
    if (t.txPerRxTurn != 0 && now >= lastRxRead + followReadCommands * interval)
        readRxDue = ackRx > 0;

    // Split first, so that "I" finds the transmit VFO. A lost link ends the
    // round; the client reconnects and linkLost() starts the rig afresh.
    const bool wantSplit = t.txHz > 0 && !splitRefused;
    if (wantSplit != splitOn) {
        const auto a = ask(wantSplit ? "S 1 VFOB" : "S 0 VFOA", "set_split_vfo:");
        if (!a) return pace.intervalMs;
        // Switching split off counts as done even when refused; otherwise the same command would
        // be repeated each round and no frequency would follow.
        if (a->code == 0 || !wantSplit) {
            splitOn = wantSplit;
            if (splitOn) triedTx = ackTx = -1;
        } else {
            splitRefused = true;
            board.raise(splitKind, pc::NoticeWording::NoSplit, client.address().text());
        }
        return pace.intervalMs;
    }

    // A dial turned away from what the rig acknowledged is the operator's.
    const std::int64_t turn = std::max<std::int64_t>(2 * pace.stepHz, 50);
    if (readRxDue || readTxDue) {
        const bool rx = readRxDue;
        (rx ? readRxDue : readTxDue) = false;
        if (rx) lastRxRead = now;
        const auto a = rx ? ask("f", "get_freq:") : ask("i", "get_split_freq:");
        if (!a) return pace.intervalMs;
        std::int64_t& acked = rx ? ackRx : ackTx;
        // With a step of 10 Hz the threshold is 50, with 40 Hz it is 80; smaller differences are
        // left as the rig's rounding.
        if (auto hz = frequencyOf(*a); hz && acked > 0 && distance(*hz, acked) > turn) {
            if (rx) {
                std::lock_guard lock(turnMutex);
                rxOffset += *hz - acked;
                txOffset += t.txPerRxTurn * (*hz - acked);
                // Taking the reading as sent and acknowledged keeps the next reading from counting
                // the same turn twice.
                ackedRx.store(ackRx = triedRx = *hz);
            } else {
                txOffset += *hz - acked;
                ackedTx.store(ackTx = triedTx = *hz);
            }
        }
        return pace.intervalMs;
    }

    constexpr auto never = std::numeric_limits<std::int64_t>::max();
    // 0 means this side has no target, which makes its move 0 and so never due.
    const std::int64_t rx = t.rxHz > 0 ? ahead(t.rxHz, t.rxHzPerS, now, w) + dialOffsetHz(pass) : 0;
    const std::int64_t tx =
        splitOn && t.txHz > 0 ? ahead(t.txHz, t.txHzPerS, now, w) + txOffset : 0;
    const std::int64_t rxMove = rx > 0 ? (triedRx < 0 ? never : distance(rx, triedRx)) : 0;
    const std::int64_t txMove = tx > 0 ? (triedTx < 0 ? never : distance(tx, triedTx)) : 0;
    const bool rxDue = rxMove > pace.stepHz;
    const bool txDue = txMove > pace.stepHz;
    if (!rxDue && !txDue) return pace.intervalMs;
    // Both due: the side that waited longer.
    const bool sendRx = rxDue && (!txDue || !lastWasRx);
    lastWasRx = sendRx;
    if (sendRx) {
        const auto a = ask("F " + std::to_string(rx), "set_freq:");
        if (!a) return pace.intervalMs;
        // Set on a refusal too, so the same frequency is not repeated; the next goes out once the
        // target has moved beyond the step from it.
        triedRx = rx;
        if (a->code == 0) ackedRx.store(ackRx = rx);
    } else {
        const auto a = ask("I " + std::to_string(tx), "set_split_freq:");
        if (!a) return pace.intervalMs;
        triedTx = tx;
        // A refused value leaves the acknowledged one alone, so later readings are still compared
        // with what the rig took.
        if (a->code == 0) ackedTx.store(ackTx = tx);
    }
    return pace.intervalMs;
}

}  // namespace devices::hamlib
