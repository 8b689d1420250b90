/*
 * Drives a speaker on a virtual clock and checks its log: a tone's entry is placed by when it
 * began, a bell gets its own entry, and sounding() takes an index into that log.
 */
#include <gtest/gtest.h>

#include "pc/Clock.hpp"
#include "pc/Speaker.hpp"

namespace {

TEST(Speaker, LogIsInTimeOrderWithABellDuringATone) {
    pc::VirtualClock clock(*pc::parseDateTime("2018-01-21 12:00:00"), 0);
    pc::Speaker speaker(clock);
    speaker.tone(1000);
    clock.sleep(100);
    speaker.bell();
    clock.sleep(50);
    speaker.noTone();
    const auto& log = speaker.log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].frequencyHz, 1000);
    EXPECT_EQ(log[0].startMs, 0);
    // Started at 0 and stopped after sleeps of 100 and 50 ms, hence 150.
    EXPECT_EQ(log[0].durationMs, 150);
    EXPECT_EQ(log[1].frequencyHz, 0);
    EXPECT_EQ(log[1].startMs, 100);
    EXPECT_FALSE(speaker.sounding(0));
}

TEST(Speaker, TheSoundingToneIsKnownWhileItLasts) {
    pc::VirtualClock clock(*pc::parseDateTime("2018-01-21 12:00:00"), 0);
    pc::Speaker speaker(clock);
    speaker.tone(800);
    speaker.tone(800);  // the same tone goes on
    speaker.bell();
    EXPECT_EQ(speaker.log().size(), 2u);
    EXPECT_TRUE(speaker.sounding(0));
    EXPECT_FALSE(speaker.sounding(1));
    speaker.tone(600);
    // Index 2, since the 800 Hz tone and the bell hold 0 and 1.
    EXPECT_TRUE(speaker.sounding(2));
    EXPECT_FALSE(speaker.sounding(0));
}

}  // namespace
