/*
 * Checks that virtual time moves without real waiting, carries over a year's end, and that date
 * parsing refuses malformed or impossible text.
 */
#include <gtest/gtest.h>

#include "pc/Clock.hpp"

namespace {

TEST(VirtualClock, MovesByDelaysAndTicksOnly) {
    pc::VirtualClock c(*pc::parseDateTime("2018-12-31 23:59:59"), 1000);
    auto t = c.now();
    EXPECT_EQ(t.second, 59);
    c.sleep(1000);
    t = c.now();
    EXPECT_EQ(t.year, 2019);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.dayOfWeek, 2);  // a Tuesday
    // The sleep gives 1000 ms and the two now() calls add 1 ms each.
    EXPECT_EQ(c.elapsedMs(), 1002);
}

TEST(ParseDateTime, RefusesImpossibleDates) {
    EXPECT_TRUE(pc::parseDateTime("2020-02-29 00:00:00"));
    for (const char* bad : {"2019-02-29 00:00:00", "2018-13-01 00:00:00", "2018-01-01 24:00:00",
                            "2018-01-01", "2018-01-01 12:00:00x", "tomorrow"})
        EXPECT_FALSE(pc::parseDateTime(bad)) << bad;
}

}  // namespace
