/*
 * Puts numbered snapshots through SnapshotBuffer, first on one thread, then with one writer
 * against three readers. A pass is written into back() and becomes visible with publish(); read()
 * gives the latest one published. fill derives the figures from the pass number and whole
 * recomputes them, so a snapshot mixed from two passes shows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "remote/Snapshot.hpp"

namespace {

// Every field of a snapshot written as a function of its pass number, so that a
// reader can tell a torn one.
void fill(remote::Snapshot& s, std::uint64_t n) {
    s.pass = n;
    const auto v = static_cast<double>(n);
    s.utc = v;
    s.azimuth = v + 0.25;
    s.elevation = -v;
    s.rangeKm = v * 2;
    s.tunedMHz = v * 3;
    s.passes[1].maxElevation = v * 4;
    for (auto& row : s.screen) row.fill({static_cast<std::uint8_t>('A' + n % 26), 7});
}

// Exact comparison works because both sides do the same arithmetic on numbers a double holds
// exactly. Pass 27 must show 'B' all over the screen, since 27 % 26 is 1.
bool whole(const remote::Snapshot& s) {
    const auto v = static_cast<double>(s.pass);
    if (s.utc != v || s.azimuth != v + 0.25 || s.elevation != -v || s.rangeKm != v * 2 ||
        s.tunedMHz != v * 3 || s.passes[1].maxElevation != v * 4)
        return false;
    for (const auto& row : s.screen)
        for (const auto& c : row)
            if (c.ch != 'A' + s.pass % 26) return false;
    return true;
}

TEST(SnapshotBuffer, ReaderGetsNothingBeforeThePassAndThenTheLatest) {
    remote::SnapshotBuffer buffer;
    EXPECT_EQ(buffer.read().pass, 0u);
    for (std::uint64_t n = 1; n <= 3; ++n) {
        fill(buffer.back(), n);
        buffer.publish();
    }
    EXPECT_EQ(buffer.read().pass, 3u);
    // Read again without a new pass: the same one.
    EXPECT_EQ(buffer.read().pass, 3u);
    fill(buffer.back(), 4);
    buffer.publish();
    EXPECT_EQ(buffer.read().pass, 4u);
}

TEST(SnapshotBuffer, ReadersOnOtherThreadsSeeWholeSnapshotsInOrder) {
    remote::SnapshotBuffer buffer;
    constexpr std::uint64_t passes = 200'000;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> backwards{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            std::uint64_t last = 0;
            while (!done.load()) {
                const remote::Snapshot s = buffer.read();
                // Pass 0 means nothing is published yet, so fill has not set these fields.
                if (s.pass == 0) continue;
                if (!whole(s)) ++torn;
                // Equal passes are fine: a reader may come round again before the next publish.
                if (s.pass < last) ++backwards;
                last = s.pass;
            }
        });
    std::thread writer([&] {
        for (std::uint64_t n = 1; n <= passes; ++n) {
            fill(buffer.back(), n);
            buffer.publish();
        }
        done = true;
    });
    writer.join();
    for (auto& t : readers) t.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(backwards.load(), 0);
    // The readers may stop without having seen the last pass, so it is read here.
    EXPECT_EQ(buffer.read().pass, passes);
}

}  // namespace
