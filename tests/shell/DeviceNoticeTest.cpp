// What a device has to tell reaches the tracking screen once, on its own row,
// and leaves the status panel whole.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CycleFixture.hpp"
#include "base/Cp437.hpp"
#include "pc/DeviceNotices.hpp"

namespace {

using testing_shell::CycleTest;
namespace scan = pc::scan;

// The notice goes in through a board at the third look and must stand on row 22 at looks 10 and
// 30, so it stays once drawn. Each step pairs a condition on the tracker with an action on the
// machine; the last one presses F10, and the run has to end with code 0.
TEST_F(CycleTest, ADeviceNoticeIsShownOnceBelowThePanelAndTheHeaderStaysWhole) {
    writeStation({orbit_test::referenceRecord("ISS"), orbit_test::referenceRecord("AO-91")});
    keys("e1\r");
    pc::DeviceNotices board;
    // The tracker is handed the board's address, so the board has to live until run() has
    // returned.
    tracker().deviceNotices.push_back(&board);
    std::vector<std::vector<std::string>> screens;
    // Rows count from 1 and the vector from 0: s[21] is row 22, where the notice belongs, and s[2]
    // is row 3 of the panel.
    auto capture = [&](pc::Machine&) {
        std::vector<std::string> s;
        for (int r = 1; r <= 25; ++r) s.push_back(row(r));
        screens.push_back(s);
    };
    int looks = 0;
    // The && holds the count still until tracking has begun. looks only grows and is compared with
    // ==, so a step whose number has already gone by cannot fire; a step added later in the list
    // needs a higher number.
    frontEnd.steps.push_back({[&](shell::Tracker& t) { return tracking(t) && ++looks == 3; },
                              [&](pc::Machine&) {
                                  // The two texts raised under this one kind differ in a single
                                  // number, 60.00 against 61.00, so row 22 tells which of them was
                                  // shown: the first.
                                  board.raise("rotctld P -1", "rotctld: P 0.00 60.00 -> RPRT -1");
                                  // The same kind again: not shown twice.
                                  board.raise("rotctld P -1", "rotctld: P 0.00 61.00 -> RPRT -1");
                              }});
    frontEnd.steps.push_back(
        {[&](shell::Tracker& t) { return tracking(t) && ++looks == 10; }, capture});
    frontEnd.steps.push_back({[&](shell::Tracker& t) { return tracking(t) && ++looks == 30; },
                              [&](pc::Machine& m) {
                                  capture(m);
                                  m.keyboard.pushExtended(scan::F10);
                              }});
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(screens.size(), 2u);
    for (const auto& s : screens) {
        EXPECT_EQ(s[21], "  rotctld: P 0.00 60.00 -> RPRT -1");
        EXPECT_NE(s[2].find("Vaihe"), std::string::npos) << s[2];
        EXPECT_NE(s[2].find("Kierros"), std::string::npos) << s[2];
        EXPECT_EQ(s[2].find("rotctld"), std::string::npos) << s[2];
    }
    EXPECT_TRUE(board.take().empty());
}

// The daemons' own notices are worded by the tracker in the operator's language.
TEST_F(CycleTest, WordedNoticesFollowTheLanguage) {
    struct Case {
        texts::Language language;
        pc::NoticeWording wording;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {texts::Language::Finnish, pc::NoticeWording::NoAnswer, "rigctld 127.0.0.1:4532 ei vastaa"},
        {texts::Language::Finnish, pc::NoticeWording::NoSplit,
         "rigctld 127.0.0.1:4532 ei salli split-tilaa: vain Rx-taajuus ohjataan"},
        {texts::Language::English, pc::NoticeWording::NoAnswer,
         "rigctld 127.0.0.1:4532 does not answer"},
        {texts::Language::English, pc::NoticeWording::NoSplit,
         "rigctld 127.0.0.1:4532 refuses split: only the Rx frequency is set"},
        {texts::Language::English, pc::NoticeWording::Verbatim, "rotctld: p -> RPRT -8"},
    };
    for (const Case& c : cases) {
        const shell::Tracker t(machine(), shell::takeParameters({"s"}),
                               texts::Catalogue(c.language));
        // The text is the same in each case, but only the Verbatim one shows it. For the others
        // the tracker has to build the line from the wording and the address.
        const pc::DeviceNotice notice{"kind", "rotctld: p -> RPRT -8", c.wording, "127.0.0.1:4532"};
        EXPECT_EQ(base::cp437ToUtf8(t.noticeText(notice)), c.shown);
    }
}

TEST_F(CycleTest, ANoticeWhoseFaultHasGoneLeavesItsRowAndOnlyItsOwn) {
    writeStation({orbit_test::referenceRecord("ISS"), orbit_test::referenceRecord("AO-91")});
    keys("e1\r");
    pc::DeviceNotices rig, rotator;
    tracker().deviceNotices.push_back(&rig);
    tracker().deviceNotices.push_back(&rotator);
    std::vector<std::string> rows;
    int looks = 0;
    // n and act are copied because the step outlives this call of at; looks and rows are reached
    // by reference and must last until run() is done.
    auto at = [&](int n, std::function<void()> act) {
        frontEnd.steps.push_back({[&, n](shell::Tracker& t) { return tracking(t) && ++looks == n; },
                                  [act](pc::Machine&) { act(); }});
    };
    at(3, [&] { rig.raise("rigctld link", "rigctld 127.0.0.1:4532 ei vastaa"); });
    at(6, [&] { rows.push_back(row(22)); });
    at(7, [&] { rig.clear("rigctld link"); });  // the daemon answers again
    at(10, [&] {
        rows.push_back(row(22));
        rotator.raise("rotctld p", "rotctld: p -> RPRT -1");
    });
    // Row 22 belongs to the rotator's notice by now. Clearing a kind that is no longer raised on
    // the other board must not wipe it, which the look at 16 checks.
    at(13, [&] { rig.clear("rigctld link"); });  // not raised: nothing to clear
    at(16, [&] {
        rows.push_back(row(22));
        machine().keyboard.pushExtended(scan::F10);
    });
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "  rigctld 127.0.0.1:4532 ei vastaa");
    EXPECT_EQ(rows[1], "");
    EXPECT_EQ(rows[2], "  rotctld: p -> RPRT -1");
}

}  // namespace
