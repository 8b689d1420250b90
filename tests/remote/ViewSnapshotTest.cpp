#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "RemoteViewFixture.hpp"

namespace {

using testing_remote::RemoteViewTest;

// The range rate is the one of the snapshot's own moment: from a satellite's
// first snapshot on, it tells how the snapshots' ranges move, in km/s and
// positive while the satellite recedes.
TEST_F(RemoteViewTest, RangeRateFollowsTheRangeFromTheFirstSnapshot) {
    writeStation({orbit_test::referenceRecord("ISS"), orbit_test::referenceRecord("AO-91")});
    keys("e1\r");
    tracker().remoteView = &view;
    struct Seen {
        double utc, rangeKm, rangeRateKmS;
    };
    std::vector<Seen> seen;
    std::uint64_t count = 0;
    frontEnd.observe = [&](shell::Tracker&, pc::Pump) {
        if (view.snapshots.publishedCount() == count) return;
        count = view.snapshots.publishedCount();
        const remote::Snapshot s = view.snapshots.read();
        if (seen.empty() || s.utc != seen.back().utc)
            seen.push_back({s.utc, s.rangeKm, s.rangeRateKmS});
    };
    whenKey([&](shell::Tracker&) { return !seen.empty() && seen.back().utc - seen[0].utc >= 20; },
            pc::scan::F10);
    EXPECT_EQ(run(), 0);
    ASSERT_GE(seen.size(), 10u);
    // The first pair holds the satellite's first snapshot, which has its rate too.
    for (std::size_t i = 1; i < seen.size(); ++i) {
        const Seen& a = seen[i - 1];
        const Seen& b = seen[i];
        EXPECT_NEAR((b.rangeKm - a.rangeKm) / (b.utc - a.utc),
                    (a.rangeRateKmS + b.rangeRateKmS) / 2, 0.001)
            << "at " << b.utc;
    }
}

}  // namespace
