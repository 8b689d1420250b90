// The attitude question on the message rows, as the satellite set-up asks it,
// and the squint angle on the panel.

#include <gtest/gtest.h>

#include <string>

#include "base/Cp437.hpp"
#include "pc/Machine.hpp"
#include "shell/AttitudeDialogue.hpp"
#include "support/NullFrontEnd.hpp"
#include "support/ScriptedKeys.hpp"

namespace {

class AttitudeDialogueTest : public ::testing::Test {
  protected:
    // Keys are queued before the set-up runs, because the question is asked inside that call and
    // nothing can be typed during it.
    void keys(const std::string& text) {
        for (char c : text) machine.keyboard.push(static_cast<std::uint8_t>(c));
    }
    // For a blank row the search gives npos, and npos + 1 wraps to 0, so the result is an empty
    // string.
    std::string row(int r) {
        std::string s(machine.display.rowText(r));
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    void setUp(const std::string& current, const std::string& sat1, const std::string& sat2 = "",
               double eccentricity = 0.73) {
        // The callback joins the two halves under test: the attitude code decides when to ask, and
        // the dialogue does the asking on this machine.
        attitude.setUpAttitude(eccentricity, datafiles::PString<13>(current),
                               datafiles::PString<13>(sat1), datafiles::PString<13>(sat2),
                               [this](const datafiles::PString<13>& name) {
                                   return shell::askAttitude(machine, messages, name);
                               });
    }

    // The machine is built from the clock and the front end, so both must be declared before it.
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00"), 0};
    testsupport::ScriptedKeys frontEnd;
    pc::Machine machine{clock, frontEnd};
    datafiles::MessageLines messages;
    orbit::Attitude attitude;
};

TEST_F(AttitudeDialogueTest, AnswerNoPointsAtTheEarthsCentre) {
    messages.setRows(1, 2, 3);
    keys("xE");
    setUp("MOLNIYA", "MOLNIYA");
    EXPECT_TRUE(attitude.attitudeKnown);
    EXPECT_EQ(attitude.alon1, 0);
    EXPECT_EQ(attitude.alat1, 0);
    EXPECT_EQ(attitude.attitudeName1.str(), "MOLNIYA");
    EXPECT_EQ(row(1), "");  // rows cleared after the note
    EXPECT_EQ(clock.elapsedMs(), 2000);
}

TEST_F(AttitudeDialogueTest, AnswersInDegreesAndNonNumbersAskedAgain) {
    messages.setRows(1, 2, 3);
    keys("k");
    keys("abc\r200\r");
    keys("x\r10\r");
    setUp("MOLNIYA", "MOLNIYA");
    // Alon is kept relative to 180 degrees, the direction of the earth's centre: 200 typed gives
    // 20 degrees, stored in radians. Alat is stored as typed, 10 degrees.
    EXPECT_NEAR(attitude.alon1, 20 / 57.295779, 1e-12);
    EXPECT_NEAR(attitude.alat1, 10 / 57.295779, 1e-12);
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(row(3), "");
}

TEST_F(AttitudeDialogueTest, QuestionShowsTheName) {
    messages.setRows(1, 2, 3);
    // Only the first answer is queued, so the dialogue stops at the Alon question. The exit is
    // caught to read the rows as they stood then.
    keys("K");
    try {
        setUp("MOLNIYA 1-53", "MOLNIYA 1-53");
    } catch (const pc::ProgramExit&) {
    }
    using namespace base::literals;
    EXPECT_EQ(row(1),
              std::string("   Kun antennit ovat apogeessa suunnattuina maapallon keskipis-"_cp));
    EXPECT_EQ(row(2), "   teeseen, Alon = 180 astetta ja Alat = 0 astetta.");
    EXPECT_EQ(row(3), "   Alon asteissa ?");
}

TEST(Squint, ShownAtColumn66) {
    pc::VirtualClock clock{*pc::parseDateTime("2018-01-21 12:00:00"), 0};
    testsupport::NullFrontEnd fe;
    pc::Machine m(clock, fe);
    orbit::Attitude a;
    shell::showSquintAngle(m.display, a);
    // Offset 65 counts from zero and is column 66. The field is blank until the attitude is known,
    // then holds the angle as a whole number, three wide.
    EXPECT_EQ(m.display.rowText(2).substr(65, 3), "   ");
    a.attitudeKnown = true;
    a.squintAngle = 42.4;
    shell::showSquintAngle(m.display, a);
    EXPECT_EQ(m.display.rowText(2).substr(65, 3), " 42");
}

}  // namespace
