// The alternation rules as decision tables over their conditions, and the runs of
// several passes where the rules hand over to each other.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "datafiles/PString.hpp"
#include "orbit/PassSearch.hpp"
#include "shell/Alternation.hpp"

namespace {

using shell::AlternationEffects;
using shell::AlternationFlags;
using shell::SwitchTo;

// AOS times built on t0 lie far above 0, 1.0 and 2.0, the small values the tables use for a
// satellite in view, one not predicted and single mode.
constexpr double t0 = 200.0;  // the pass's day number
constexpr double minute = 1.0 / 1440;
// The cut-off of a search under "r" comes after 1 / n = 0.0667 days.
constexpr double n = 15.0;  // revolutions per day: one orbit is 96 minutes

// The values one pass starts from.
struct Values {
    // With the defaults both satellites are predicted, satellite 1 rises first (7.2 hours after t0
    // against 12) and the tracked one is below the horizon. A table row names only what differs
    // from that.
    bool twoSatMode = true;
    const char* current = "SAT-1";
    // "r" turns on the rule that cuts a search short after one orbit; empty leaves it off.
    const char* param2 = "";
    double elevation = -10;
    double currentTime = t0;
    // 0 stands for a satellite in view and 1.0 for one not predicted. In aos2 the guards write 2.0
    // in single mode.
    double aos1 = t0 + 0.3;
    double aos2 = t0 + 0.5;
    // Positive for an AOS that was found, -1 for a search that was cut off, 0 for no AOS. The time
    // beside a -1 is only a placeholder, but the rules still compare it with the other satellite's
    // AOS.
    double hhmm1 = 1712;
    double hhmm2 = 2200;
    AlternationFlags flags{};
    bool marksEnabled = true;  // no search running
    bool aosFound = false;
    bool losFound = false;
    // The one-orbit cut-off and the ten-day limit both count from here, so a row sets how long its
    // search has run with currentTime alone.
    double savedTime = t0;  // start of the running search
};

// A search in its AOS or LOS phase, started at t0.
Values searching(Values v, bool losPhase = false) {
    v.marksEnabled = false;
    v.aosFound = losPhase;
    v.losFound = false;
    return v;
}

// The tracker's values, with the state the rules see bound to them.
struct Bench {
    AlternationFlags flags;
    orbit::PassSearch search;
    std::string param2;
    double elevation;
    datafiles::PString<13> current, sat1{"SAT-1"}, sat2{"SAT-2"};
    // Declared last because members are initialised in order of declaration, and the state needs
    // the flags, search and names before it. Tests change elevation, current and search on the
    // bench itself, but the time through state.currentTime.
    shell::AlternationState state;

    // The slots and marks are filled in after the state has been built; the rules still see them,
    // since the state is bound to this same search.
    explicit Bench(const Values& v)
        : flags(v.flags),
          param2(v.param2),
          elevation(v.elevation),
          current(v.current),
          state{flags,   search, param2, elevation,     v.twoSatMode,
                current, sat1,   sat2,   v.currentTime, n} {
        search.slots[0].aosTime = v.aos1;
        search.slots[1].aosTime = v.aos2;
        search.slots[0].aosHhmm = v.hhmm1;
        search.slots[1].aosHhmm = v.hhmm2;
        search.marksEnabled = v.marksEnabled;
        search.aosFound = v.aosFound;
        search.losFound = v.losFound;
        search.savedTime = v.savedTime;
    }
    // Slot 0 belongs to satellite 1 and slot 1 to satellite 2, whichever of them is current.
    double aos1() const { return search.slots[0].aosTime; }
    double aos2() const { return search.slots[1].aosTime; }
    double hhmm1() const { return search.slots[0].aosHhmm; }
    double hhmm2() const { return search.slots[1].aosHhmm; }
};

// Works for any case struct with a name field. GoogleTest puts the result in the test's name, so
// the names must be unique within a suite and hold only letters, digits and underscores.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// --- G1-G5 ---

struct GuardCase {
    const char* name;
    Values in;
    bool rKept;   // param2 still "r"
    // Differs from the input only in single mode, where 1.0 becomes 2.0 and so no longer reads as
    // a satellite 2 still to be predicted.
    double aos2;  // after the guards
    // Either left alone or lowered to -0.1, just below the horizon, which lets an armed search
    // start in the same pass.
    double elevation;
    // The request is used up when it lowers the elevation, and stays set while the satellite is at
    // or below zero.
    bool forceSearch;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failure would print the raw bytes of the case.
void PrintTo(const GuardCase& c, std::ostream* os) {
    *os << c.name;
}

class Guards : public ::testing::TestWithParam<GuardCase> {};

// Each row runs with "r" on and switching forbidden, whatever the row says, so G1 is checked every
// time. AOS times 40 s apart end "r" and 2 minutes apart keep it, but two zeros or two 1.0 values
// also keep it, as those are marks and not times. Two cut-off slots end "r", one does not.
TEST_P(Guards, Table) {
    const GuardCase& c = GetParam();
    Values in = c.in;
    in.param2 = "r";
    in.flags.switchAllowed = false;
    Bench b(in);
    shell::checkPassGuards(b.state);
    EXPECT_TRUE(b.flags.switchAllowed) << "G1";
    EXPECT_EQ(b.param2, c.rKept ? "r" : "");
    // Exact comparison of doubles holds because the rows build input and expected value with the
    // same expression.
    EXPECT_EQ(b.aos2(), c.aos2);
    EXPECT_EQ(b.elevation, c.elevation);
    EXPECT_EQ(b.flags.forceSearch, c.forceSearch);
    // No guard may touch satellite 1's time.
    EXPECT_EQ(b.aos1(), in.aos1);
}

// Both helpers set the flag explicitly, so the rows do not depend on its default.
AlternationFlags forced() {
    AlternationFlags f;
    f.forceSearch = true;
    return f;
}
AlternationFlags unforced() {
    AlternationFlags f;
    f.forceSearch = false;
    return f;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Alternation, Guards,
    ::testing::Values(
        GuardCase{"AosTimes40sApartEndR",
                  {.aos1 = t0 + 0.2, .aos2 = t0 + 0.2 + 40.0 / 86400, .flags = unforced()},
                  false, t0 + 0.2 + 40.0 / 86400, -10, false},
        GuardCase{"AosTimes2MinApartKeepR",
                  {.aos1 = t0 + 0.2, .aos2 = t0 + 0.2 + 2 * minute, .flags = unforced()},
                  true, t0 + 0.2 + 2 * minute, -10, false},
        GuardCase{"EqualButSat2InViewKeepsR",
                  {.aos1 = 0, .aos2 = 0, .flags = unforced()}, true, 0, -10, false},
        GuardCase{"BothCutOffEndR",
                  {.hhmm1 = -1, .hhmm2 = -1, .flags = unforced()}, false, t0 + 0.5, -10, false},
        GuardCase{"OneCutOffKeepsR",
                  {.hhmm1 = -1, .hhmm2 = 1234, .flags = unforced()}, true, t0 + 0.5, -10, false},
        GuardCase{"SingleModeMarksNoSat2",
                  {.twoSatMode = false, .aos2 = 1.0, .flags = unforced()}, true, 2.0, -10, false},
        GuardCase{"ForcedAndUpSearchesThisPass",
                  {.elevation = 12, .flags = forced()}, true, t0 + 0.5, -0.1, false},
        GuardCase{"ForcedAtZeroWaits",
                  {.elevation = 0, .flags = forced()}, true, t0 + 0.5, 0, true},
        GuardCase{"ForcedButDownWaits",
                  {.elevation = -3, .flags = forced()}, true, t0 + 0.5, -3, true},
        GuardCase{"UnforcedAndUpIsLeft",
                  {.elevation = 12, .flags = unforced()}, true, t0 + 0.5, 12, false},
        GuardCase{"Sat2NotPredictedForcesEveryPass",
                  {.elevation = 30, .aos1 = 1.0, .aos2 = 1.0, .flags = unforced()}, true, 1.0,
                  -0.1, false},
        GuardCase{"SingleModeNotPredictedIsNotForced",
                  {.twoSatMode = false, .elevation = 30, .aos2 = 1.0, .flags = unforced()}, true,
                  2.0, 30, false}),
    caseName<GuardCase>);
// clang-format on

// --- S ---

struct SearchStartCase {
    const char* name;
    double elevation;
    // Before the call; a search that starts uses it up.
    bool armed;
    bool starts;
};
void PrintTo(const SearchStartCase& c, std::ostream* os) {
    *os << c.name;
}

class SearchStart : public ::testing::TestWithParam<SearchStartCase> {};

// Only an elevation strictly below zero starts the search: -0.1, the value the guards force, does,
// while 0 counts as risen. An armed search that finds the satellite up stays armed and starts in a
// later pass, once it has set.
TEST_P(SearchStart, Table) {
    const SearchStartCase& c = GetParam();
    Values in;
    in.elevation = c.elevation;
    in.flags.searchArmed = c.armed;
    Bench b(in);
    AlternationEffects e = shell::startSearchIfDue(b.state);
    EXPECT_EQ(e.startSearch, c.starts);
    EXPECT_EQ(e.panelRedraw, c.starts);
    EXPECT_FALSE(e.switches());
    // Clearing the flag on the start keeps the next pass from starting the same search again.
    EXPECT_EQ(b.flags.searchArmed, c.armed && !c.starts);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Alternation, SearchStart,
                         ::testing::Values(SearchStartCase{"ArmedAndDown", -1, true, true},
                                           SearchStartCase{"ArmedAndForced", -0.1, true, true},
                                           SearchStartCase{"ArmedAtZero", 0, true, false},
                                           SearchStartCase{"ArmedAndUp", 20, true, false},
                                           SearchStartCase{"NotArmed", -1, false, false}),
                         caseName<SearchStartCase>);
// clang-format on

// --- R1, R2 ---

struct CutOffCase {
    const char* name;
    Values in;
    // The satellite to go to, which is the other one than the satellite whose search is cut; None
    // means the search goes on.
    SwitchTo switchTo;
};
void PrintTo(const CutOffCase& c, std::ostream* os) {
    *os << c.name;
}

class CutOff : public ::testing::TestWithParam<CutOffCase> {};

// A cut needs all of these together: two-satellite mode, param2 equal to "r", a search in its AOS
// phase, more than one orbit gone since its start, and a current name equal to one of the pair.
// Each None row takes away one of them.
TEST_P(CutOff, Table) {
    const CutOffCase& c = GetParam();
    Values in = c.in;
    // Both flags start set so that the clearing on a cut can be seen.
    in.flags.searchArmed = true;
    in.flags.passHeaderShown = true;
    Bench b(in);
    AlternationEffects e = shell::checkCutOff(b.state);
    EXPECT_EQ(e.switchTo, c.switchTo);
    EXPECT_FALSE(e.keepRunningTime) << "the set-up starts the time from the clock";
    const bool cut = c.switchTo != SwitchTo::None;
    EXPECT_EQ(e.restoreSearchTime, cut);
    EXPECT_EQ(e.keepTrack, cut);
    EXPECT_EQ(e.endsSearch(), cut);
    // Counted from the start of the search and not from the current time, which in the cutting
    // rows is already 0.0001 days further on.
    const double placeholder = t0 + 1 / n;
    // The slot marked is that of the satellite left behind: a switch to satellite 2 means
    // satellite 1's search was cut, so slot 1 gets the placeholder and -1 while slot 2 keeps its
    // values.
    EXPECT_EQ(b.aos1(), c.switchTo == SwitchTo::Sat2 ? placeholder : in.aos1);
    EXPECT_EQ(b.hhmm1(), c.switchTo == SwitchTo::Sat2 ? -1 : in.hhmm1);
    EXPECT_EQ(b.aos2(), c.switchTo == SwitchTo::Sat1 ? placeholder : in.aos2);
    EXPECT_EQ(b.hhmm2(), c.switchTo == SwitchTo::Sat1 ? -1 : in.hhmm2);
    if (cut) {
        EXPECT_FALSE(b.flags.searchArmed);
        EXPECT_FALSE(b.flags.passHeaderShown);
        // True here means that no search is running, unlike after the ten-day limit, where it
        // stays false.
        EXPECT_TRUE(b.search.marksEnabled);
        EXPECT_TRUE(b.search.aosFound);
        EXPECT_TRUE(b.search.losFound);
    } else {
        // A search that goes on must keep its flag and marks, or the following passes would lose
        // its phase.
        EXPECT_TRUE(b.flags.searchArmed);
        EXPECT_EQ(b.search.marksEnabled, in.marksEnabled);
        EXPECT_EQ(b.search.aosFound, in.aosFound);
    }
}

// About 9 s past one orbit. The comparison is strict, so the row at exactly t0 + 1 / n goes on.
constexpr double pastOneOrbit = t0 + 1 / n + 0.0001;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Alternation, CutOff,
    ::testing::Values(
        CutOffCase{"Sat2PastOneOrbitGoesToSat1",
                   searching({.current = "SAT-2", .param2 = "r", .currentTime = pastOneOrbit}),
                   SwitchTo::Sat1},
        CutOffCase{"Sat1PastOneOrbitGoesToSat2",
                   searching({.current = "SAT-1", .param2 = "r", .currentTime = pastOneOrbit}),
                   SwitchTo::Sat2},
        CutOffCase{"AtOneOrbitGoesOn",
                   searching({.current = "SAT-2", .param2 = "r", .currentTime = t0 + 1 / n}),
                   SwitchTo::None},
        CutOffCase{"WithoutRGoesOn",
                   searching({.current = "SAT-2", .param2 = "x", .currentTime = pastOneOrbit}),
                   SwitchTo::None},
        CutOffCase{"SingleModeGoesOn",
                   searching({.twoSatMode = false,
                              .param2 = "r",
                              .currentTime = pastOneOrbit}),
                   SwitchTo::None},
        CutOffCase{"LosPhaseGoesOn",
                   searching({.current = "SAT-2", .param2 = "r", .currentTime = pastOneOrbit},
                             true),
                   SwitchTo::None},
        CutOffCase{"NoSearchRunning",
                   {.current = "SAT-2", .param2 = "r", .currentTime = pastOneOrbit},
                   SwitchTo::None},
        CutOffCase{"RenamedPairMatchesNeither",
                   searching({.current = "SAT", .param2 = "r", .currentTime = pastOneOrbit}),
                   SwitchTo::None}),
    caseName<CutOffCase>);
// clang-format on

// --- the ten-day search limit ---

struct LimitCase {
    const char* name;
    Values in;
    bool cutAos;  // the AOS phase ends with the slot marked cut off
    // Set when the limit passes in the LOS phase. The AOS is already known then, so the slot is
    // left as it is and the search is closed as if the LOS were now.
    bool finishAtLos;
    // Rows that mark nothing give 0; the test reads it only together with cutAos.
    int slot;  // 1 or 2: the slot marked
};
void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class SearchLimit : public ::testing::TestWithParam<LimitCase> {};

// The outcome depends on the phase. Without an AOS after ten days the slot of the current
// satellite is marked cut off at t0 + 10, and the search time is restored. With an AOS but no LOS
// only finishAtLos is set. Neither depends on "r" or on two-satellite mode, and neither changes
// the satellite.
TEST_P(SearchLimit, Table) {
    const LimitCase& c = GetParam();
    Bench b(c.in);
    AlternationEffects e = shell::checkSearchLimit(b.state);
    EXPECT_FALSE(e.switches()) << "tracking goes on with the same satellite";
    EXPECT_EQ(e.finishAtLos, c.finishAtLos);
    EXPECT_EQ(e.restoreSearchTime, c.cutAos);
    EXPECT_EQ(e.endsSearch(), c.cutAos || c.finishAtLos);
    // Start of the search plus the limit, not the slightly later time at which the limit was
    // noticed.
    const double limit = t0 + shell::searchLimitDays;
    EXPECT_EQ(b.aos1(), c.cutAos && c.slot == 1 ? limit : c.in.aos1);
    EXPECT_EQ(b.hhmm1(), c.cutAos && c.slot == 1 ? -1 : c.in.hhmm1);
    EXPECT_EQ(b.aos2(), c.cutAos && c.slot == 2 ? limit : c.in.aos2);
    EXPECT_EQ(b.hhmm2(), c.cutAos && c.slot == 2 ? -1 : c.in.hhmm2);
    if (c.cutAos) {
        // Over as after a LOS: the next pass is the first one after the search.
        EXPECT_FALSE(b.search.marksEnabled);
        // These are the marks of the SearchFinished row, which the check leaves alone, so the
        // limit is not applied a second time to the same search.
        EXPECT_TRUE(b.search.aosFound);
        EXPECT_TRUE(b.search.losFound);
    } else {
        EXPECT_EQ(b.search.aosFound, c.in.aosFound);
        EXPECT_EQ(b.search.losFound, c.in.losFound);
    }
}

// 86 s past the limit. The rows have the ten days written out, so they must be changed along with
// searchLimitDays.
constexpr double pastLimit = t0 + 10 + 0.001;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Alternation, SearchLimit,
    ::testing::Values(
        LimitCase{"NeverRisesSat1", searching({.current = "SAT-1", .currentTime = pastLimit}),
                  true, false, 1},
        LimitCase{"NeverRisesSat2", searching({.current = "SAT-2", .currentTime = pastLimit}),
                  true, false, 2},
        LimitCase{"NeverRisesSingleMode",
                  searching({.twoSatMode = false, .current = "SAT-1", .currentTime = pastLimit}),
                  true, false, 1},
        LimitCase{"NeverSets",
                  searching({.current = "SAT-1", .currentTime = pastLimit}, true), false, true,
                  0},
        LimitCase{"AtTheLimitGoesOn", searching({.currentTime = t0 + 10}), false, false, 0},
        LimitCase{"NoSearchRunning", {.currentTime = pastLimit}, false, false, 0},
        LimitCase{"SearchFinished",
                  {.currentTime = pastLimit, .marksEnabled = false, .aosFound = true,
                   .losFound = true},
                  false, false, 0}),
    caseName<LimitCase>);
// clang-format on

// --- D1, D2 ---

struct AfterSearchCase {
    const char* name;
    Values in;
    // The satellite whose search is to be made next, or None to go on with the current one.
    SwitchTo switchTo;
};
void PrintTo(const AfterSearchCase& c, std::ostream* os) {
    *os << c.name;
}

class AfterSearch : public ::testing::TestWithParam<AfterSearchCase> {};

// A cut-off satellite is searched again when "r" is on and its placeholder comes before the other
// AOS: satellite 1 marked at t0 + 0.1 against t0 + 0.2 is taken, at t0 + 0.3 it is not. With both
// cut off the earlier placeholder wins. A satellite 2 at 1.0 is taken even without "r", because it
// has no prediction yet.
TEST_P(AfterSearch, Table) {
    const AfterSearchCase& c = GetParam();
    Values in = c.in;
    in.flags.searchArmed = false;
    Bench b(in);
    AlternationEffects e = shell::decideAfterSearch(b.state);
    EXPECT_EQ(e.switchTo, c.switchTo);
    // Unlike the switches in a tracking pass, these do not carry the running time over.
    EXPECT_FALSE(e.keepRunningTime);
    EXPECT_FALSE(e.forceRotators);
    // A switch made here arms the search, as the new satellite needs one; without a switch the
    // flag stays clear.
    EXPECT_EQ(b.flags.searchArmed, c.switchTo != SwitchTo::None);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Alternation, AfterSearch,
    ::testing::Values(
        AfterSearchCase{"Sat1CutOffAndEarlier",
                        {.param2 = "r", .aos1 = t0 + 0.1, .aos2 = t0 + 0.2, .hhmm1 = -1},
                        SwitchTo::Sat1},
        AfterSearchCase{"Sat1CutOffButLater",
                        {.param2 = "r", .aos1 = t0 + 0.3, .aos2 = t0 + 0.2, .hhmm1 = -1},
                        SwitchTo::None},
        AfterSearchCase{"Sat2CutOffAndEarlier",
                        {.current = "SAT-1", .param2 = "r", .aos1 = t0 + 0.3, .aos2 = t0 + 0.07,
                         .hhmm2 = -1},
                        SwitchTo::Sat2},
        AfterSearchCase{"Sat2CutOffButLater",
                        {.param2 = "r", .aos1 = t0 + 0.1, .aos2 = t0 + 0.2, .hhmm2 = -1},
                        SwitchTo::None},
        AfterSearchCase{"BothCutOffSat1First",
                        {.param2 = "r", .aos1 = t0 + 0.1, .aos2 = t0 + 0.2, .hhmm1 = -1,
                         .hhmm2 = -1},
                        SwitchTo::Sat1},
        AfterSearchCase{"CutOffWithoutR",
                        {.aos1 = t0 + 0.1, .aos2 = t0 + 0.2, .hhmm1 = -1}, SwitchTo::None},
        AfterSearchCase{"CutOffInSingleMode",
                        {.twoSatMode = false, .param2 = "r", .aos1 = t0 + 0.1, .aos2 = 2.0,
                         .hhmm1 = -1},
                        SwitchTo::None},
        AfterSearchCase{"Sat2NotPredicted", {.aos1 = t0 + 0.2, .aos2 = 1.0}, SwitchTo::Sat2},
        AfterSearchCase{"BothPredicted", {}, SwitchTo::None}),
    caseName<AfterSearchCase>);
// clang-format on

// --- H ---

struct HeaderCase {
    const char* name;
    double elevation;
    // Before the call; true means that this pass already has its header.
    bool shown;
    bool writes;
};
void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class PassHeader : public ::testing::TestWithParam<HeaderCase> {};

// The header is due at elevation 0 or above, once: writing it sets passHeaderShown, which blocks
// it for the rest of the pass. It also arms the search, which then waits until the satellite is
// below zero.
TEST_P(PassHeader, Table) {
    const HeaderCase& c = GetParam();
    Values in;
    in.elevation = c.elevation;
    in.flags.passHeaderShown = c.shown;
    in.flags.searchArmed = false;
    Bench b(in);
    AlternationEffects e = shell::passHeaderDue(b.state);
    EXPECT_EQ(e.writeHeader, c.writes);
    EXPECT_EQ(b.flags.passHeaderShown, c.shown || c.writes);
    EXPECT_EQ(b.flags.searchArmed, c.writes) << "the header arms the next search";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Alternation, PassHeader,
                         ::testing::Values(HeaderCase{"RisenAtZero", 0, false, true},
                                           HeaderCase{"Up", 35, false, true},
                                           HeaderCase{"AlreadyShown", 35, true, false},
                                           HeaderCase{"Down", -1, false, false}),
                         caseName<HeaderCase>);
// clang-format on

// --- A1-A4 ---

struct TrackingCase {
    const char* name;
    Values in;
    SwitchTo switchTo;
    // True in each row that switches, for A1 and A4 alike.
    bool keepRunningTime;
    // Only the A4 switches ask for this; the interruption by A1 does not.
    bool forceRotators;
    // Cleared when A4 goes to a satellite that has yet to rise, but left set when it returns to
    // satellite 2 still in view, whose AOS is 0.
    bool passSeen;       // after
    // False only where A3 holds satellite 1; the guards set it again at the start of the next
    // pass.
    bool switchAllowed;  // after
    double aos1;         // after
    double aos2;         // after
};
void PrintTo(const TrackingCase& c, std::ostream* os) {
    *os << c.name;
}

class TrackingPass : public ::testing::TestWithParam<TrackingCase> {};

// The AOS values decide. A1 lets satellite 1 take over at 40 degrees if its AOS is under two
// minutes away and its hhmm is positive. A2 marks a satellite first seen at 0 degrees or higher.
// A3 holds satellite 1 when it is below the horizon with its AOS close or past. A4 picks the
// earlier AOS once a pass has been seen and is over; equal times go to satellite 2.
TEST_P(TrackingPass, Table) {
    const TrackingCase& c = GetParam();
    Bench b(c.in);
    AlternationEffects e = shell::decideInTrackingPass(b.state);
    EXPECT_EQ(e.switchTo, c.switchTo);
    EXPECT_EQ(e.keepRunningTime, c.keepRunningTime);
    EXPECT_EQ(e.forceRotators, c.forceRotators);
    EXPECT_EQ(b.flags.passSeen, c.passSeen);
    EXPECT_EQ(b.flags.switchAllowed, c.switchAllowed);
    // A2 writes 0 over the AOS of the current satellite. In A4 that 0 is earlier than any real
    // time, so a satellite 2 left in view is the first to be taken up again.
    EXPECT_EQ(b.aos1(), c.aos1);
    EXPECT_EQ(b.aos2(), c.aos2);
}

// The state after a switch to a satellite that has not risen yet. The default flags have passSeen
// set.
AlternationFlags notSeen() {
    AlternationFlags f;
    f.passSeen = false;
    return f;
}

// 0.0013 days are 112 s and 0.0015 days are 130 s, on either side of the 120 s limit.
constexpr double soon = t0 + 0.0013;   // inside the two minutes before satellite 1's AOS
constexpr double later = t0 + 0.0015;  // just outside them

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Alternation, TrackingPass,
    ::testing::Values(
        // A1
        TrackingCase{"Sat1InterruptsSat2At40Deg",
                     {.current = "SAT-2", .elevation = 40, .aos1 = soon, .aos2 = 0},
                     SwitchTo::Sat1, true, false, true, true, soon, 0},
        TrackingCase{"Sat1NotYetDue",
                     {.current = "SAT-2", .elevation = 40, .aos1 = later, .aos2 = 0},
                     SwitchTo::None, false, false, true, true, later, 0},
        TrackingCase{"Sat1CutOffDoesNotInterrupt",
                     {.current = "SAT-2", .elevation = 40, .aos1 = soon, .aos2 = 0, .hhmm1 = -1},
                     SwitchTo::None, false, false, true, true, soon, 0},
        TrackingCase{"Sat1WithoutAosDoesNotInterrupt",
                     {.current = "SAT-2", .elevation = 40, .aos1 = soon, .aos2 = 0, .hhmm1 = 0},
                     SwitchTo::None, false, false, true, true, soon, 0},
        // A2
        TrackingCase{"Sat1FirstSeenInView",
                     {.current = "SAT-1", .elevation = 0, .flags = notSeen()}, SwitchTo::None,
                     false, false, true, true, 0, t0 + 0.5},
        TrackingCase{"Sat2FirstSeenInView",
                     {.current = "SAT-2", .elevation = 7, .flags = notSeen()}, SwitchTo::None,
                     false, false, true, true, t0 + 0.3, 0},
        TrackingCase{"NotYetRisenWaits",
                     {.current = "SAT-2", .elevation = -1, .flags = notSeen()}, SwitchTo::None,
                     false, false, false, true, t0 + 0.3, t0 + 0.5},
        // A3
        TrackingCase{"Sat1AboutToRiseIsHeld",
                     {.current = "SAT-1", .elevation = -2, .aos1 = soon}, SwitchTo::None, false,
                     false, true, false, soon, t0 + 0.5},
        TrackingCase{"Sat1PastItsAosBelowIsHeld",
                     {.current = "SAT-1", .elevation = -2, .aos1 = t0 - 0.01}, SwitchTo::None,
                     false, false, true, false, t0 - 0.01, t0 + 0.5},
        // A4
        TrackingCase{"AfterPassSat1First",
                     {.current = "SAT-1", .aos1 = t0 + 0.1, .aos2 = t0 + 0.2}, SwitchTo::Sat1,
                     true, true, false, true, t0 + 0.1, t0 + 0.2},
        TrackingCase{"AfterPassSat2First",
                     {.current = "SAT-1", .aos1 = t0 + 0.3, .aos2 = t0 + 0.2}, SwitchTo::Sat2,
                     true, true, false, true, t0 + 0.3, t0 + 0.2},
        TrackingCase{"EqualAosTimesGiveSat2",
                     {.current = "SAT-1", .aos1 = t0 + 0.2, .aos2 = t0 + 0.2}, SwitchTo::Sat2,
                     true, true, false, true, t0 + 0.2, t0 + 0.2},
        TrackingCase{"BackToSat2LeftInView",
                     {.current = "SAT-1", .aos1 = t0 + 0.3, .aos2 = 0}, SwitchTo::Sat2, true,
                     true, true, true, t0 + 0.3, 0},
        TrackingCase{"StillUpStays", {.current = "SAT-1", .elevation = 3}, SwitchTo::None, false,
                     false, true, true, t0 + 0.3, t0 + 0.5},
        TrackingCase{"SingleModeStays",
                     {.twoSatMode = false, .current = "SAT-1", .aos2 = 2.0}, SwitchTo::None,
                     false, false, true, true, t0 + 0.3, 2.0},
        TrackingCase{"NotSeenSinceSwitchWaits",
                     {.current = "SAT-2", .flags = notSeen()}, SwitchTo::None, false, false,
                     false, true, t0 + 0.3, t0 + 0.5}),
    caseName<TrackingCase>);
// clang-format on

// --- runs of several passes ---

// "r" with satellite 2 not rising within an orbit: its search is cut off, satellite
// 1 is tracked, and satellite 2 is searched again once its placeholder comes first.
TEST(AlternationRuns, CutOffSat2IsSearchedAgainWhenItsPlaceholderComesFirst) {
    // Satellite 2 still has 1.0, not predicted, because its search has found nothing; the cut
    // replaces it with t0 + 0.0667.
    Bench b(searching({.current = "SAT-2",
                       .param2 = "r",
                       .currentTime = pastOneOrbit,
                       .aos1 = t0 + 0.03,
                       .aos2 = 1.0}));
    AlternationEffects cut = shell::checkCutOff(b.state);
    ASSERT_EQ(cut.switchTo, SwitchTo::Sat1);
    EXPECT_EQ(b.hhmm2(), -1);

    // Tracking satellite 1 from the clock: its AOS in 43 minutes comes before the
    // placeholder one orbit (96 minutes) after the cut search's start.
    b.current = b.sat1;
    // The rules only return effects, so the test does the tracker's part: it changes the satellite
    // and puts the time back from the end of the cut search to the clock.
    b.state.currentTime = t0;
    b.elevation = -5;
    // "r" survives because only one slot is cut off and the two times, 0.03 and 0.0667, are 53
    // minutes apart.
    shell::checkPassGuards(b.state);
    EXPECT_EQ(b.param2, "r");
    EXPECT_EQ(shell::decideAfterSearch(b.state).switchTo, SwitchTo::None);

    // After satellite 1's pass its next AOS is later: the placeholder comes first.
    b.search.slots[0].aosTime = t0 + 0.5;
    shell::checkPassGuards(b.state);
    // Now 0.0667 comes before 0.5, so the marked satellite 2 is the next one to search.
    EXPECT_EQ(shell::decideAfterSearch(b.state).switchTo, SwitchTo::Sat2);
    EXPECT_TRUE(b.flags.searchArmed);
}

// Both searches cut off: G3 ends "r", and the next search runs to the end.
TEST(AlternationRuns, BothCutOffEndTheRRule) {
    // Satellite 2 was cut off earlier, so this cut of satellite 1 leaves both slots at -1.
    Bench b(
        searching({.current = "SAT-1", .param2 = "r", .currentTime = pastOneOrbit, .hhmm2 = -1}));
    ASSERT_EQ(shell::checkCutOff(b.state).switchTo, SwitchTo::Sat2);
    ASSERT_EQ(b.hhmm1(), -1);

    b.current = b.sat2;
    // Puts the marks back to a search in its AOS phase. Its start is still t0, so more than an
    // orbit has gone and only the missing "r" can prevent another cut.
    b.search.marksEnabled = false;
    b.search.aosFound = false;
    b.search.losFound = false;
    shell::checkPassGuards(b.state);
    EXPECT_EQ(b.param2, "");
    EXPECT_FALSE(shell::checkCutOff(b.state).switches());
}

// Two AOS times 40 s apart: G2 ends "r", so a long search is no longer cut short.
TEST(AlternationRuns, AosTimes40sApartNoLongerCutShort) {
    Bench b(searching({.current = "SAT-2",
                       .param2 = "r",
                       .currentTime = pastOneOrbit,
                       .aos1 = t0 + 0.2,
                       .aos2 = t0 + 0.2 + 40.0 / 86400}));
    // Runs before the cut-off check, as the order matters: with "r" still on, this search would be
    // cut at once.
    shell::checkPassGuards(b.state);
    EXPECT_FALSE(shell::checkCutOff(b.state).switches());
    // F5, F6 or F7 put "r" back; until then it stays off even when the times part.
    b.search.slots[1].aosTime = t0 + 0.4;
    // The times are now 0.2 days apart, yet the guards only take "r" away and do not restore it.
    shell::checkPassGuards(b.state);
    EXPECT_EQ(b.param2, "");
}

// A1 takes satellite 1 from satellite 2 at 40 degrees; satellite 2 is not taken
// up again while satellite 1 is about to rise or up.
TEST(AlternationRuns, Sat1KeepsThePriorityUntilItHasSet) {
    // The 0 in aos2 says that satellite 2 is in view; it has to survive the interruption for the
    // return at the end.
    Bench b({.current = "SAT-2", .elevation = 40, .aos1 = soon, .aos2 = 0});
    shell::checkPassGuards(b.state);
    ASSERT_EQ(shell::decideInTrackingPass(b.state).switchTo, SwitchTo::Sat1);

    // On satellite 1, keeping the running time; its new search found the same AOS.
    b.current = b.sat1;
    // One pass of satellite 1: about to rise, on the horizon, high, and low again.
    for (double elevation : {-1.0, 0.0, 25.0, 3.0}) {
        b.elevation = elevation;
        // Needed before each decision, because A3 may have forbidden switching in the pass before.
        shell::checkPassGuards(b.state);
        AlternationEffects e = shell::decideInTrackingPass(b.state);
        EXPECT_FALSE(e.switches()) << elevation;
    }
    // Set, and its next pass searched: back to satellite 2, still in view.
    b.elevation = -1;
    b.search.slots[0].aosTime = t0 + 0.07;
    // The next AOS at t0 + 0.07 is now 86 minutes away, so A3 no longer holds satellite 1 and A4
    // can compare the times.
    b.state.currentTime = t0 + 0.01;
    shell::checkPassGuards(b.state);
    EXPECT_EQ(shell::decideInTrackingPass(b.state).switchTo, SwitchTo::Sat2);
}

// The new search of satellite 1 after A1 starts later and may put its AOS up to a
// search step later, beyond the two minutes of A3: satellite 1 is kept all the
// same until it has risen and set.
TEST(AlternationRuns, Sat1KeptWhenItsNewSearchPutsTheAosLater) {
    Bench b({.current = "SAT-2", .elevation = 40, .aos1 = soon, .aos2 = 0});
    shell::checkPassGuards(b.state);
    ASSERT_EQ(shell::decideInTrackingPass(b.state).switchTo, SwitchTo::Sat1);

    b.current = b.sat1;
    // Moves the AOS to 3.9 minutes after t0, out of reach of the two-minute rule that holds
    // satellite 1 in the run above.
    b.search.slots[0].aosTime = soon + 2 * minute;
    // The first two elevations are the critical ones: satellite 1 is down, its AOS is not close,
    // and satellite 2 in view would otherwise come first.
    for (double elevation : {-3.0, -1.0, 0.0, 25.0}) {
        b.elevation = elevation;
        shell::checkPassGuards(b.state);
        EXPECT_FALSE(shell::decideInTrackingPass(b.state).switches()) << elevation;
    }
    b.elevation = -1;
    b.search.slots[0].aosTime = t0 + 0.07;
    b.state.currentTime = t0 + 0.01;
    shell::checkPassGuards(b.state);
    // The hold must end with the pass, or satellite 2 would never be taken up again.
    EXPECT_EQ(shell::decideInTrackingPass(b.state).switchTo, SwitchTo::Sat2);
}

}  // namespace
