/*
 * Checks how satellites are chosen, by typed answers or from stored pairs, by running the whole
 * tracker on scripted keys. Each test first writes a station with numbered satellites and prepares
 * its keys and hooks, because run() returns only when the program has ended. F10 at the search
 * ends a run with 0, while a run left at a question with no more keys ends with 124. Texts that
 * later output replaces are saved by the hooks during the run; the rest is read from the screen
 * and the tracker's state afterwards.
 */
#include <gtest/gtest.h>

#include "shell/CycleFixture.hpp"

namespace {

using testing_shell::CycleTest;
namespace scan = pc::scan;

class SatelliteChoiceTest : public CycleTest {
  protected:
    // n made-up satellites named S1..Sn.
    void writeSatellites(int n) {
        std::vector<datafiles::ElementRecord> sats;
        // Counting from 1 makes the number in each name equal to its number in the list, so an
        // answer of 3 must give S3.
        for (int i = 1; i <= n; ++i)
            sats.push_back(
                testing_shell::circularElements("S" + std::to_string(i), 14.5, i * 15.0, 60));
        writeStation(sats);
    }
    // Stops the run at the first search after the choice.
    void stopAtSearch() {
        whenKey([](shell::Tracker& t) { return searching(t); }, scan::F10);
    }
};

TEST_F(SatelliteChoiceTest, FirstChoiceOfTwoSatellites) {
    writeSatellites(6);
    std::vector<std::string> question;
    int receiverColour = 0;
    when([&](shell::Tracker& t) { return t.machine.display.screenContains("k/e ? "); }, "");
    // when() has just added the last step, and its action is replaced here so that the screen is
    // copied before the answers change it.
    frontEnd.steps.back().act = [&](pc::Machine& m) {
        for (int r = 1; r <= 12; ++r) question.push_back(row(r));
        // The low four bits of the attribute are the foreground colour.
        receiverColour = m.display.cell(1, 10).attr & 0x0F;
        // "k" asks for two satellites, and the numbers 3 and 5 follow, each with Enter.
        for (char c : std::string("k3\r5\r")) m.keyboard.push(static_cast<std::uint8_t>(c));
    };
    stopAtSearch();
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(question.size(), 12u);
    // Rows count from 1 and the vector from 0, so this is screen row 3.
    EXPECT_EQ(question[2], "Tiedostossa \"RADAT.SAT\" on seuraavien satelliittien ratatiedot:");
    EXPECT_EQ(question[4],
              "            S1 *  1            S2 *  2            S3 *  3            S4 *  4");
    EXPECT_EQ(question[5], "            S5 *  5            S6 *  6");
    EXPECT_EQ(question[7], "Kahden satelliitin vuorottelu seurannassa k/e ?");
    EXPECT_EQ(question[9], "Pulssiohjauksessa Rx-alkuviritys  435.1500 MHz");
    EXPECT_EQ(receiverColour, 12);
    const auto& s = tracked->state;
    EXPECT_TRUE(s.twoSatMode);
    EXPECT_EQ(s.sat1Name.str(), "S3");
    EXPECT_EQ(s.currentSat.str(), "S3");
    EXPECT_EQ(s.sat2Name.str(), "S5");
}

TEST_F(SatelliteChoiceTest, FirstChoiceOfOneSatellite) {
    writeSatellites(6);
    keys("e2\r");
    stopAtSearch();
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(tracked->state.twoSatMode);
    EXPECT_EQ(tracked->state.currentSat.str(), "S2");
    EXPECT_TRUE(tracked->state.sat2Name.empty());
}

TEST_F(SatelliteChoiceTest, NumberBeyondTheListInTextModeAsksAgainFromSatelliteOne) {
    writeSatellites(6);
    // The first number is good and the second is beyond the six in the list, which drops both and
    // the two-satellite mode with them.
    keys("k1\r9\r");
    std::string message;
    // The message is caught while it is on the screen, and only the first time; its row is not
    // fixed here, so all 25 are searched.
    frontEnd.observe = [&](shell::Tracker& t, pc::Pump) {
        if (message.empty() && t.machine.display.screenContains("ratatiedot puuttuvat")) {
            for (int r = 1; r <= 25; ++r)
                if (row(r).find("puuttuvat") != std::string::npos) message = row(r);
        }
    };
    EXPECT_EQ(run(), 124);  // the question again, waiting for its answer
    EXPECT_EQ(message, "no  9  ratatiedot puuttuvat !");
    EXPECT_FALSE(tracked->state.twoSatMode);
    EXPECT_EQ(tracked->state.chooseIndex, 1);
    EXPECT_NE(machine().display.screenContains("Kahden satelliitin vuorottelu seurannassa k/e ? "),
              false);
    const auto& log = machine().speaker.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().frequencyHz, 0);  // the bell
}

TEST_F(SatelliteChoiceTest, MapScreenListPagesEightAtATime) {
    writeSatellites(20);
    keys("e1\r");
    std::vector<std::string> pages;
    whenKey([&](shell::Tracker& t) { return atPoll2(t); }, scan::F5);
    // An empty keyboard shows that the last answer has been read. Without this, the same prompt
    // still in view could set off the next step too early.
    auto prompt = [](shell::Tracker& t) {
        return t.machine.keyboard.empty() && t.machine.display.screenContains("kierratys 0");
    };
    // Each 0 turns a page. Twenty satellites make pages of 8, 8 and 4, and the fourth reading
    // shows the first page again.
    for (int page = 0; page < 4; ++page) {
        frontEnd.steps.push_back({prompt, [&](pc::Machine& m) {
                                      pages.push_back(row(1) + "|" + row(2));
                                      for (char c : std::string("0\r"))
                                          m.keyboard.push(static_cast<std::uint8_t>(c));
                                  }});
    }
    EXPECT_EQ(run(), 124);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0],
              "            S1 *  1            S2 *  2            S3 *  3            S4 *  4|"
              "            S5 *  5            S6 *  6            S7 *  7            S8 *  8");
    EXPECT_EQ(pages[1].substr(0, 19), "            S9 *  9");
    EXPECT_NE(pages[1].find("S16 * 16"), std::string::npos);
    // The four satellites left fill one row, so nothing follows the bar.
    EXPECT_EQ(pages[2],
              "           S17 * 17           S18 * 18           S19 * 19           S20 * 20|");
    EXPECT_EQ(pages[3], pages[0]);
}

TEST_F(SatelliteChoiceTest, NumberBeyondTheListOnTheMapScreen) {
    writeSatellites(3);
    keys("e1\r");
    whenKey([&](shell::Tracker& t) { return atPoll2(t); }, scan::F5);
    when([](shell::Tracker& t) { return t.machine.display.screenContains("kierratys 0"); }, "7\r");
    std::string message;
    frontEnd.observe = [&](shell::Tracker& t, pc::Pump) {
        if (message.empty() && t.machine.display.screenContains("ratatiedot puuttuvat"))
            message = row(3);
    };
    EXPECT_EQ(run(), 124);
    EXPECT_EQ(message, "no  7  ratatiedot puuttuvat !");
    // The question has taken the row of the message again, which is why the message had to be
    // saved during the run.
    EXPECT_EQ(row(3), "Valitaan satelliitti * no (tai kierratys 0) ?");
}

TEST_F(SatelliteChoiceTest, StartPairIsTakenWithoutQuestions) {
    writeSatellites(4);
    // Pairs are numbered from 0, so the argument "2" takes the third, S4 with S2.
    writePairs({{"", ""}, {"", ""}, {"S4", "S2"}});
    stopAtSearch();
    EXPECT_EQ(run({"s", "", "2"}), 0);
    EXPECT_TRUE(tracked->state.twoSatMode);
    EXPECT_EQ(tracked->state.currentSat.str(), "S4");
    EXPECT_EQ(tracked->state.sat2Name.str(), "S2");
    EXPECT_FALSE(machine().display.screenContains("Tiedostossa"));
}

TEST_F(SatelliteChoiceTest, HalfPairIsTrackedAlone) {
    writeSatellites(4);
    // Pair 1 has no second name, so S3 is tracked with the two-satellite mode off.
    writePairs({{"", ""}, {"S3", ""}});
    stopAtSearch();
    EXPECT_EQ(run({"s", "", "1"}), 0);
    EXPECT_FALSE(tracked->state.twoSatMode);
    EXPECT_EQ(tracked->state.currentSat.str(), "S3");
}

}  // namespace
